#pragma once
// TuningTab: the Servo Tuning tab below the Tracking page's live displays and its wiring. The
// tuning view shows the live tracking error while automatic pan or tilt steers a tracking stream;
// the step test (StepTest, whose camera side is PageStepLink) adds its runs and figures to it;
// Suggest Gains searches gains with a series of step tests (GainSearch); the gain presets
// (GainPresetBar) keep and apply the gains typed on the Options page. Gains are read and applied
// through the camera settings.

#include "trakeye_records.h"

#include <QObject>

class CameraSettings;
class CommandRunner;
class GainPresetBar;
class GainSearch;
class PageStepLink;
struct PdGains;
struct ServoGains;
class StepTest;
class QTabWidget;
class TrackingPage;
class TuningView;

class TuningTab : public QObject
{
    Q_OBJECT

public:
    // The tab goes into `tabs`; the step test drives `page`'s Track Color.
    TuningTab(QTabWidget *tabs, CommandRunner *runner, CameraSettings *settings, TrackingPage *page);
    ~TuningTab() override;

    // The page's stream: each tracking packet, its start and the end of its displays.
    void trackingPacket(double seconds, const Trakeye_tracking_data_t &data);
    void streamStarted(bool tracking);
    void streamStopped();

private:
    void makeConnections();
    void stepTestClicked();
    void suggestGainsClicked();
    void applySuggestedGains(int axis, const PdGains &gains);
    void saveSuggestedGains(int axis, const PdGains &gains);
    void applyGainPreset(const ServoGains &gains);
    ServoGains typedGains() const;

    QTabWidget *tabs;
    CameraSettings *settings;
    TuningView *tuning = nullptr;
    GainPresetBar *presets = nullptr;
    PageStepLink *stepLink = nullptr; // owned here
    StepTest *stepRun = nullptr;
    GainSearch *gainSearch = nullptr;
};
