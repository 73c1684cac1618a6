#pragma once
// OptionsPage: the "Options" tab. Every camera setting there is a slot that runs one row of the
// settings table (optionspage_table.cpp) with the routine of its shape (optionspage.cpp); the
// page remembers what the camera last accepted and puts the controls back when a command is
// refused or fails. The remembered values are the window's CameraSettings, whose editor this page
// is. The status monitor's continuous poll lives here too (statuspoll.cpp), a background loop of
// the runner.

#include "camerasettings.h"
#include "settingsprofile.h"
#include "settingstable.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QWidget>

#include "backgroundloop.h"

#include <functional>
#include <memory>
#include <optional>

class CommandRunner;
class PendingEdits;
class Ui_MainWindow;

class OptionsPage : public QWidget, public CameraSettingsEditor, public BackgroundLoop
{
    Q_OBJECT

public:
    explicit OptionsPage(QWidget *parent = nullptr);
    ~OptionsPage() override;
    // Called once the form is set up: the page's controls, the runner its commands go through and
    // the settings it shows and edits.
    void setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings);

    // Every remembered value, radio pair and switch at its initial state, the poll's display cleared.
    void resetControls();
    // A camera that wakes from sleep: only its camera module settings and the poll's display go back.
    void resetAfterSleep();
    // Marks the poll off and waits for the query in flight; the box is unticked.
    void stopStatusPoll();
    // Whether the status poll runs (Status Control is ticked and no query has failed).
    bool statusPollActive() const { return pollActive; }

    // The status poll as a background loop of the runner.
    void stopAndWait() override { stopStatusPoll(); }
    bool exchangeInFlight() const override { return queryPending; }
    void waitForExchange() override;

    // The editor of the camera settings: a setting applied through its controls' own routine.
    bool applySetting(CameraSetting setting, const std::vector<int> &values) override;
    std::vector<int> editedValues(CameraSetting setting) const override;
    void showMonitorUnfrozen() override;

    // The page's settings as a profile: what the camera last accepted, and the switches
    // (optionspage_profile.cpp).
    SettingsProfile profile() const;
    // Applies `profile` in the profile's order, each step through the slot a click would run;
    // `progress` hears of each step done. The step the camera refused, or none when every one
    // was applied; nothing after a refused step is sent.
    std::optional<ProfileStep> applyProfile(const SettingsProfile &profile,
                                            const std::function<void(int done, int total)> &progress = {});

public slots:
    void automaticGainControl();
    void automaticWhiteBalance();
    void horizontalMirror();
    void verticalFlip();
    void blackAndWhiteMode();
    void negativeMode();
    void testMode();
    void colorTracking();
    void brightnessApply();
    void brightnessReset();
    void contrastApply();
    void contrastReset();
    void panDialEnable();
    void panDialApply();
    void panDialReset();
    void tiltDialEnable();
    void tiltDialApply();
    void tiltDialReset();
    void setTrackingParametersApply();
    void setTrackingParametersReset();
    void getTrackingParameters();
    void setTrackingWindowApply();
    void setTrackingWindowReset();
    void getTrackingWindow();
    void monitorOff();
    void monitorOn();
    void monitorFreeze();
    void monitorSignal();
    void automaticPan();
    void automaticPanReversed();
    void automaticPanApply();
    void automaticPanReset();
    void automaticTilt();
    void automaticTiltReversed();
    void automaticTiltApply();
    void automaticTiltReset();
    void panPinOutput();
    void panPinLow();
    void panPinHigh();
    void tiltPinOutput();
    void tiltPinLow();
    void tiltPinHigh();
    void LEDPower();
    void LEDFrequencyApply();
    void LEDFrequencyReset();
    void invertedFilter();
    void noiseFilterApply();
    void noiseFilterReset();
    void pollMode();
    void switchingMode();
    void lineMode();
    void histogramTracking();
    void registerRead();
    void registerWrite();

    // Status monitor (statuspoll.cpp)
    void statusEnable();
    void statusUpdate();

private:
    void buildSettingsTable(RememberedSettings &m); // the controls bound to what the camera accepted
    void resetSettingsPanel(bool wakeOnly);
    bool runSetting(SettingSlot slot);
    bool runRow(const SettingRow &row);
    bool applyProfileStep(const SettingsProfile &profile, ProfileStep step);
    bool runValueSetting(const SettingRow &row, const QString &title);
    bool runSwitchSetting(const SettingRow &row, const QString &title);
    bool runPairSetting(const SettingRow &row, const QString &title);
    bool runReadBackSetting(const SettingRow &row, const QString &title);
    void startStatusQuery();
    void resumeStatusPoll(); // a query broken off for an action is asked again after it
    void waitForStatusQuery();
    void resetStatusDisplay();

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    CameraSettings *accepted = nullptr; // what the camera last accepted; the table binds to it
    std::unique_ptr<SettingsTable> settings;
    PendingEdits *pendingEdits = nullptr;

    // The status poll: one query in flight at a time, each started from the handler of the last.
    bool pollActive = false;
    bool queryPending = false; // a query has been started and its result not yet handled
    bool pollResumes = false;  // a query broken off for the action that holds the busy lock
    int pollStep = 0;
    QEventLoop pollLoop;
    QFutureWatcher<int> pollWatcher;
    QFuture<int> pollFuture;
};
