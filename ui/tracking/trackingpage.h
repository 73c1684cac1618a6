#pragma once
// TrackingPage: the "Tracking" tab. Its four streams (Track Color, Track Window, Get Mean, Get
// Histogram) are the page's slots; the page is the frame that holds the parts doing the work:
//   - PacketStream: the streams and their packets (the reads, the values, the records);
//   - StreamViews: the tracking view and the statistics plot that StreamDisplay draws into;
//   - HistoryPlot: the History tab, every packet over time;
//   - TuningTab: the Servo Tuning tab (tuning view, step test, Suggest Gains, gain presets);
//   - RecordAndReplay: the Record toggle and the replay of a recording through the displays.

#include "packetrecording.h"

#include <QFuture>
#include <QPixmap>
#include <QWidget>

class CameraSettings;
class CommandRunner;
class GainPresetBar;
class HistoryPlot;
class PacketStream;
class QLabel;
class QTabWidget;
class RecordAndReplay;
class RecordControls;
class ReplayController;
class StepTest;
class StreamDisplay;
class StreamViews;
class TuningTab;
class TuningView;
class Ui_MainWindow;

class TrackingPage : public QWidget
{
    Q_OBJECT

public:
    explicit TrackingPage(QWidget *parent = nullptr);
    ~TrackingPage() override;
    // Called once the form is set up; `rateLabel` is the status bar's packet rate.
    void setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings, QLabel *rateLabel);
    // Puts Record and the replay bar above the live displays and the history and tuning tabs below
    // them, once the window has moved the displays into the page's scroll area.
    void addPlotsBelow();

    void resetControls();
    // The plot's axis background: the palette's Base colour, Active while connected, else Disabled.
    void setAxisBackground(bool active);
    void fitView(); // the tracking view fitted to its scene

    PacketStream *stream() const { return packets; }
    bool streamRunning() const;
    // Waits, without running events, until the running stream has read `count` packets.
    bool waitForPacketsRead(quint64 count, int timeoutMs) const;
    RecordControls *recordControls() const;
    ReplayController *replay() const;

    // A packet of a recording, shown as a stream's packet would be.
    void showRecordedPacket(const RecordedPacket &packet, bool withBitmaps);
    void replayStarted(); // the displays start afresh, as for a stream
    void replayMoved();   // the replay jumped: the history starts again from there
    void replayStopped();
    // The start slot of the stream that runs (null when none does).
    using StartSlot = void (TrackingPage::*)();
    StartSlot runningStart() const;

public slots:
    void trackColor();
    void trackWindow();
    void getMean();
    void getHistogram();
    void idleCamera();
    void getTypeDataPacket();

private:
    void makeConnections();

    Ui_MainWindow *ui = nullptr;
    StreamViews *liveViews = nullptr;
    PacketStream *packets = nullptr;
    QTabWidget *plotsTabs = nullptr;
    QWidget *recordBar = nullptr; // the replay bar and Record, above the page's scrolling part
    HistoryPlot *history = nullptr;
    TuningTab *tuning = nullptr;
    RecordAndReplay *recording = nullptr;
};
