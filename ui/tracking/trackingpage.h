#pragma once
// TrackingPage: the "Tracking" tab. Its four streams (Track Color, Track Window, Get Mean, Get
// Histogram) and their displays: the values, the 160 x 120 tracking view and the statistics plot.
//
// A start slot sends its stream command as any action does and then, keeping the busy lock,
// starts the first packet read on a worker. Each read's end runs getTypeDataPacket(), which shows
// the packet and starts the next read: in line mode the bitmap packet that follows, in switching
// mode the other kind, otherwise the same kind again. A stop (the stop button, poll mode's single
// packet or a failed read) idles the camera and releases the lock. The labels show every packet;
// the tracking view and the plot are drawn by StreamDisplay, at most once per display refresh.
//
// Below the live displays, the History tab plots every packet over time (HistoryPlot) and the
// Servo Tuning tab holds the tuning workbench: the live tracking error while automatic pan or
// tilt is on and a tracking stream runs, the step test (StepTest, whose camera side is
// PageStepLink) with its runs and figures (TuningView), the gain search (GainSearch), and the gain
// presets (GainPresetBar).
// Below the stream buttons, the Record toggle (RecordControls) writes every packet shown to a
// packet recording; a recording opened with File > Open Recording... plays back through the same
// displays (ReplayController), with no camera.

#include "packetrecording.h"
#include "trakeye_records.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QPixmap>
#include <QWidget>

class CameraSettings;
class CommandRunner;
class GainPresetBar;
class GainSearch;
struct PdGains;
class HistoryPlot;
class PageStepLink;
class QCPBars;
class QCPStatisticalBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QPushButton;
class QTabWidget;
struct ServoGains;
class StepTest;
class RecordControls;
class ReplayController;
class StreamDisplay;
class TuningView;
class Ui_MainWindow;

class TrackingPage : public QWidget
{
    Q_OBJECT

public:
    // What a packet read reads, as pendingPacket and activeStream hold it.
    enum PacketKind { NoStream = 0, BitmapPacket = 0, HistogramPacket = 1, StatisticsPacket = 2, TrackingPacket = 3 };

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

    int activeStream() const { return streamKind; }
    bool streamRunning() const { return holdsBusyLock; }
    QFuture<int> packetFuture() const { return readFuture; }
    StreamDisplay *streamDisplay() const { return display; }
    QPixmap trackingPicture() const;
    QCPStatisticalBox *box(int channel) const;
    QCPBars *histogramBars() const { return bars; }
    RecordControls *recordControls() const { return recorder; }
    ReplayController *replay() const { return replayer; }

    // A packet of a recording, shown as a stream's packet would be: its values, the tracking view
    // (drawn by the bitmap packets when the recording has them) and the plot.
    void showRecordedPacket(const RecordedPacket &packet, bool withBitmaps);
    void replayStarted(); // the displays start afresh, as for a stream
    void replayMoved();   // the replay jumped: the history starts again from there
    void replayStopped();
    bool statisticsAxesPending() const { return statisticsAxesWaiting; }
    bool histogramAxesPending() const { return histogramAxesWaiting; }
    HistoryPlot *historyPlot() const { return history; }
    TuningView *tuningView() const { return tuning; }
    StepTest *stepTest() const { return stepRun; }
    GainPresetBar *gainPresets() const { return presets; }
    QTabWidget *plotTabs() const { return plotsTabs; }
    // The start slot of the stream that runs (null when none does).
    using StartSlot = void (TrackingPage::*)();
    StartSlot runningStart() const { return holdsBusyLock ? streamStart : nullptr; }

public slots:
    void trackColor();
    void trackWindow();
    void getMean();
    void getHistogram();
    void idleCamera();
    void getTypeDataPacket();

private:
    void setUpPlot();
    bool enterStream(const QString &title);
    void beginStream(const QFuture<int> &command, const QString &title, int kind, QPushButton *stopButton,
                     StartSlot start);
    void makePlots();
    void makePlotConnections();
    void stepTestClicked();
    void applyGainPreset(const ServoGains &gains);
    void suggestGainsClicked();
    void applySuggestedGains(int axis, const PdGains &gains);
    void startPacketRead(int kind);
    void stopStream();
    void disableStopButtons();
    void finishStream();
    void startDisplays();
    void stopDisplays();
    QString streamName(StartSlot start) const;
    void holdValueLabelSizes(bool hold);
    void setUpRecording();
    void showTrackingPacket(bool bitmapFollows);
    void drawTrackingView(bool withBitmap);
    void showStatisticsPacket();
    void showHistogramPacket();
    void drawHistogram(const unsigned char *bins);
    const unsigned char *histogramBins() const; // the bins the last histogram read filled
    RecordedPacket shownPacket() const; // the packet getTypeDataPacket() has just shown
    double packetSeconds() const;       // the history's time of the packet being shown

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    CameraSettings *settings = nullptr;

    int histogramChannel = 0;
    int histogramBinsIndex = 0;
    int streamKind = NoStream; // 0 none (or stop requested), 1 histogram, 2 statistics, 3 tracking
    int pendingPacket = 0;     // 0 bitmap, 1 histogram, 2 statistics, 3 tracking
    bool statisticsAxesWaiting = true, histogramAxesWaiting = true;
    bool trackingPending = false;
    bool holdsBusyLock = false; // from a stream's start to its idle command

    QGraphicsScene *trackingScene = nullptr;
    QGraphicsPixmapItem *trackingItem = nullptr;
    QPixmap trackingPixmap;
    QCPStatisticalBox *redBox = nullptr; // the plottables belong to the plot
    QCPStatisticalBox *greenBox = nullptr;
    QCPStatisticalBox *blueBox = nullptr;
    QCPBars *bars = nullptr;
    StreamDisplay *display = nullptr;
    StartSlot streamStart = nullptr;

    QTabWidget *plotsTabs = nullptr;
    QWidget *recordBar = nullptr; // the replay bar and Record, above the page's scrolling part
    HistoryPlot *history = nullptr;
    TuningView *tuning = nullptr;
    GainPresetBar *presets = nullptr;
    PageStepLink *stepLink = nullptr; // owned by the page
    StepTest *stepRun = nullptr;
    GainSearch *gainSearch = nullptr;
    RecordControls *recorder = nullptr;
    ReplayController *replayer = nullptr;
    double replaySeconds = -1; // while a replayed packet is shown, its recorded time

    // Records the camera fills
    Trakeye_tracking_data_t trackingData = {};
    Trakeye_statistics_data_t statisticsData = {};
    Trakeye_histogram_data_1_t histogramData1 = {};
    Trakeye_histogram_data_2_t histogramData2 = {};
    Trakeye_histogram_data_4_t histogramData4 = {};
    Trakeye_histogram_data_8_t histogramData8 = {};
    Trakeye_histogram_data_16_t histogramData16 = {};
    Trakeye_histogram_data_32_t histogramData32 = {};
    Trakeye_histogram_data_64_t histogramData64 = {};
    Trakeye_image_data_t bitmapData = {};

    QEventLoop readLoop;
    QFutureWatcher<int> readWatcher;
    QFuture<int> readFuture;
};
