#pragma once
// MainWindow: the program's only window.
//
// How it works: every user action is a slot. A slot that talks to the camera claims the busy lock
// (tryEnterBusy), starts one operation wrapper of camera/wrappers.h on Qt's global thread pool
// with QtConcurrent::run, and waits for its future in a nested event loop (waitForCommand), so
// the window keeps painting while the worker holds cameraMutex for the serial exchange. A
// negative result is shown in one critical box titled after the action; then the slot updates or
// puts back its controls and returns to ready. Two further loop/watcher/future groups carry the
// data-packet loop of a running stream and the status poll: each step is started from the
// handler of the previous one, never from a timer.
//
// The implementation is split by concern: mainwindow.cpp (shell: construction, plot, reset,
// connection display, help, events), mainwindow_execution.cpp (the busy lock and the wait),
// mainwindow_connection.cpp (begin, reset, end, sleep), and one file for each page's slots.

#include "trakeye_records.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

#include <memory>

class MyQGraphicsScene;
class QCPBars;
class QCPStatisticalBox;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QKeyEvent;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QCloseEvent;
class QShowEvent;
class ImageLayers;
class QTreeWidgetItem;
class TransferProgress;
class StreamDisplay;
class Ui_MainWindow;
struct SettingRow;
struct SettingsTable;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public slots:
    // Connection (mainwindow_connection.cpp)
    void begin();
    void end();
    void sleepLightly();
    void sleepDeeply();

    // Image view and image files (mainwindow_image.cpp)
    void dumpBitmap();
    void dumpFrame();
    void sendBitmap();
    void sendFrame();
    void open();
    void clearBitmap();
    void clearFrame();
    void saveBitmap();
    void saveFrame();
    void sentBitmapOpacity(double opacity);
    void sentFrameOpacity(double opacity);

    // Track selection (mainwindow_image.cpp)
    void trackSelection();
    void clearSelection();
    void changedSelection();

    // Camera settings panel (mainwindow_settings.cpp)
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

    // Status monitor (mainwindow_status.cpp)
    void statusEnable();
    void statusUpdate();

    // Streaming display (mainwindow_streaming.cpp)
    void trackColor();
    void trackWindow();
    void getMean();
    void getHistogram();
    void idleCamera();
    void getTypeDataPacket();

    // Disk explorer and file transfers (mainwindow_disk.cpp)
    void diskInformation();
    void diskSpace();
    void formatDisk();
    void unmountDisk();
    void itemActivated();
    void itemActivated(QTreeWidgetItem *item, int column);
    void currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void removeEntry();
    void moveEntry();
    void changeAttributes();
    void listDirectory();
    void changeDirectory(QTreeWidgetItem *item);
    void filePrint(QTreeWidgetItem *item);
    void removeEntry(QTreeWidgetItem *item);
    void moveEntry(QTreeWidgetItem *item);
    void changeAttributes(QTreeWidgetItem *item);
    void printLine();
    void makeDirectory();

    // Help and About (mainwindow.cpp)
    void documentsHelp();
    void wikiHelp();
    void forumsHelp();
    void filesHelp();
    void aboutTrakeyeGUI();
    void aboutQt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void resetControls();
    void showDisconnected();
    void showConnected();
    void showAsleep();
    void showConnectionState(bool connected);
    void scrollPagesOnSmallScreens();
    void addKeyboardShortcuts();
    void showShortcutInToolTip(QAction *action);
    void connectCamera(const QString &title, int (*wrapper)());
    QString choosePort(const QStringList &ports);
    QString openFailureText(const QString &port);
    void sleepCamera(const QString &title, int (*wrapper)());
    void stopStatusPoll();
    void startStatusQuery();
    void resetStatusDisplay();
    void setAxisBackground(bool active);
    void openHelpPage(const char *path, const char *title, const char *text);
    void showPixelUnderMouse(const QPointF &scenePosition);
    // Disk page helpers (mainwindow_disk.cpp)
    void clearDiskPage();
    void showRowAttributes(const QTreeWidgetItem *row);
    void runCardCommand(const QString &title, const QFuture<int> &future);
    void showTransferError(const QString &text, const QString &reason);

    // The camera settings panel (mainwindow_settings.cpp, mainwindow_settingstable.cpp)
    void buildSettingsTable();
    void resetSettingsPanel(bool wakeOnly);
    void runSetting(const char *slot);
    void runValueSetting(const SettingRow &row, const QString &title);
    void runSwitchSetting(const SettingRow &row, const QString &title);
    void runPairSetting(const SettingRow &row, const QString &title);
    void runReadBackSetting(const SettingRow &row, const QString &title);

    // Streams (mainwindow_streaming.cpp)
    bool enterStream(const QString &title);
    void beginStream(const QString &title, int kind, QPushButton *stopButton);
    void startPacketRead(int kind);
    void stopStream();
    void disableStopButtons();
    void finishStream();
    void holdValueLabelSizes(bool hold);
    void showTrackingPacket();
    void drawTrackingView();
    void showStatisticsPacket();
    void showHistogramPacket();

    // Cancelling a long operation and noticing a lost port (mainwindow_portloss.cpp)
    void cancelOperation();
    void watchPort();
    void showPortLossAfterAction();
    void showPortLost(const QString &notice, int milliseconds = 0);
    QString portLostNotice() const;
    bool portLossExplainsFailure() const;
    void setUpCancelAndNotices();
    void showNotice(const QString &text, int milliseconds = 0);
    bool isBusy() const;

    // The command execution model (mainwindow_execution.cpp)
    bool tryEnterBusy(const QString &title);
    bool waitForCommand(const QString &title);
    void returnToReady();
    void runNestedLoop(QEventLoop &loop);
    void waitForStatusQuery();
    // The user-visible text of a failed result code; empty outside -1..-27.
    static QString errorText(int code);

    // Streamed display state
    int histogramChannel = 0;
    int histogramBinsIndex = 0;

    // The settings the camera last accepted (their initial values are the settings table's, set by
    // the control reset). The streaming display reads the mode flags.
    int lastBrightness = 0, lastContrast = 0;
    int lastPanServoPosition = 0, lastTiltServoPosition = 0;
    int lastTrackingParameters[6] = {}; // red min/max, green min/max, blue min/max
    int lastTrackingWindow[4] = {};     // x min, y min, x max, y max
    bool lastMonitorOff = false, lastMonitorOn = false;
    int lastPanGains[2] = {}; // proportional, derivative
    int lastTiltGains[2] = {};
    bool lastPanPinLow = false, lastPanPinHigh = false, lastTiltPinLow = false, lastTiltPinHigh = false;
    int lastLEDFrequency = 0;
    bool lastInvertedFilterOff = false, lastInvertedFilterOn = false;
    int lastNoiseFilter = 0;
    bool lastPollMode = false, lastSwitchingMode = false, lastLineMode = false, lastHistogramTracking = false;
    int lastRegisterAddress = 0, lastRegisterValue = 0;
    std::unique_ptr<SettingsTable> settings;

    // Status poll and streams
    bool statusPollActive = false;
    bool statusQueryPending = false; // a query has been started and its result not yet handled
    int statusStep = 0;
    int activeStream = 0;  // 0 none (or stop requested), 1 histogram, 2 statistics, 3 tracking
    int pendingPacket = 0; // 0 bitmap, 1 histogram, 2 statistics, 3 tracking
    bool statisticsAxesPending = true, histogramAxesPending = true;
    bool trackingPending = false;

    // Cancel and the status bar's notices (mainwindow_portloss.cpp)
    QPushButton *cancelButton = nullptr;
    QTimer cancelDelay;   // shows Cancel once a command has run for a while
    QTimer portWatch;     // notices a lost port while no operation runs
    QTimer noticeTimer;   // clears a passing notice
    QLabel *noticeLabel = nullptr;
    bool cancelRequested = false;
    bool commandInFlight = false;

    Ui_MainWindow *ui = nullptr;
    QLabel *connectionLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *cameraVersionLabel = nullptr;
    QLabel *programVersionLabel = nullptr;
    // The progress of a long transfer (frame columns, card file bytes); hidden while none runs.
    TransferProgress *transferProgress = nullptr;
    // The frame pixel under the mouse and its colour, while the mouse is over the picture.
    QLabel *pixelLabel = nullptr;

    // Image view
    MyQGraphicsScene *imageScene = nullptr;
    QGraphicsPixmapItem *bitmapItem = nullptr;
    QGraphicsPixmapItem *frameItem = nullptr;
    QGraphicsRectItem *selectionItem = nullptr;
    QPainterPath lastSelectionArea;
    ImageLayers *imageLayers = nullptr; // the layers' state and logic (mainwindow_image.cpp)

    // Tracking view
    QGraphicsScene *trackingScene = nullptr;
    QGraphicsPixmapItem *trackingItem = nullptr;
    QPixmap trackingPixmap;

    // Statistics plot (the plottables belong to the plot)
    QCPStatisticalBox *redBox = nullptr;
    QCPStatisticalBox *greenBox = nullptr;
    QCPStatisticalBox *blueBox = nullptr;
    QCPBars *histogramBars = nullptr;

    // A stream's drawing and packet rate (owned by the window as its child), the status bar's
    // rate text, and whether a stream holds the busy lock (from its start to its idle command).
    StreamDisplay *streamDisplay = nullptr;
    QLabel *packetRateLabel = nullptr;
    bool streamHoldsBusyLock = false;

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

    // The three loop/watcher/future groups: status poll, data packets, commands
    QEventLoop statusLoop;
    QFutureWatcher<int> statusWatcher;
    QFuture<int> statusFuture;
    int statusResult = 0;
    QEventLoop packetLoop;
    QFutureWatcher<int> packetWatcher;
    QFuture<int> packetFuture;
    int packetResult = 0;
    QEventLoop commandLoop;
    QFutureWatcher<int> commandWatcher;
    QFuture<int> commandFuture;
    int commandResult = 0;

    // The scroll area of each page, and whether the first show has sized the window to them.
    QList<QScrollArea *> pageScrollAreas;
    bool fittedToScreen = false;

    friend class MainWindowTest; // the window's tests look at its private state
};
