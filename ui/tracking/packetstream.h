#pragma once
// PacketStream: the Tracking page's four streams (Track Color, Track Window, Get Mean, Get
// Histogram) and their packets. A start sends its stream command as any action does and then,
// keeping the busy lock, starts the packet reads on a worker (PacketStreamReader: in line mode
// each packet's bitmap packet after it, in switching mode the two kinds in turn). Whenever packets
// have arrived, getTypeDataPacket() shows them all in order. A stop (a Stop button, poll mode's
// single packet or a failed read) ends the reads, shows what they brought, idles the camera and
// releases the lock. The labels show every packet; the tracking view and the plot are drawn by StreamDisplay,
// at most once a display refresh; the history gets every packet at its time. A replay's packets
// come through showRecordedPacket() and are shown the same way.

#include "packetrecording.h"
#include "packetstreamreader.h"
#include "trakeye_records.h"

#include <QEventLoop>
#include <QFuture>
#include <QObject>

class CameraSettings;
class CommandRunner;
class HistoryPlot;
class QLabel;
class QPushButton;
class StreamDisplay;
class Ui_MainWindow;

class PacketStream : public QObject
{
    Q_OBJECT

public:
    // What a packet read reads, as pendingPacket and activeStream hold it.
    enum PacketKind { NoStream = 0, BitmapPacket = 0, HistogramPacket = 1, StatisticsPacket = 2, TrackingPacket = 3 };
    enum class Stream { None, TrackColor, TrackWindow, GetMean, GetHistogram };

    PacketStream(Ui_MainWindow *form, CommandRunner *runner, CameraSettings *settings, StreamDisplay *display,
                 HistoryPlot *history, QObject *parent);
    ~PacketStream() override;

    void start(Stream stream);
    void idleCamera();
    void getTypeDataPacket();

    Stream running() const { return holdsBusyLock ? streamStart : Stream::None; }
    // Waits, without running events, until the running stream's worker has read `count` packets
    // or has ended, at most `timeoutMs`; true when it has read them.
    bool waitForPacketsRead(quint64 count, int timeoutMs) const { return reader.waitForPacketsRead(count, timeoutMs); }

    // The values, the Stop buttons and the histogram's choices at their defaults.
    void resetControls();
    // A packet of a recording, shown as a stream's packet would be: its values, the tracking view
    // (drawn by the bitmap packets when the recording has them) and the plot.
    void showRecordedPacket(const RecordedPacket &packet, bool withBitmaps);
    // The start and the end of a stream or a replay.
    void startDisplays();
    void stopDisplays();
    RecordedPacket shownPacket() const; // the packet getTypeDataPacket() has just shown
    // The title under which a lost port is told while the stream runs for something else (a
    // step test); empty for the stream's own.
    void setFailureTitle(const QString &title) { failureTitle = title; }

signals:
    // Each tracking packet shown, at its time on the history's clock (the step test and the
    // tuning view follow them).
    void trackingPacket(double seconds, const Trakeye_tracking_data_t &data);
    // A live packet has been shown (the recorder writes it).
    void packetShown();
    // A stream started; `tracking` when its packets are tracking packets.
    void streamStarted(bool tracking);
    void displaysStopped();

private:
    bool enterStream(const QString &title);
    void beginStream(const QFuture<int> &command, const QString &title, int kind, QPushButton *stopButton,
                     Stream stream);
    void startReads(int kind);
    void showPacket(const StreamPacket &packet);
    void readsEnded();
    void stopStream();
    void disableStopButtons();
    void finishStream();
    QString streamName(Stream stream) const;
    QString lostTitle() const;
    struct ValueLabel {
        QLabel *label;
        int digits;
    };
    QList<ValueLabel> valueLabels() const;
    static int valueWidth(const ValueLabel &value);
    void holdValueLabelSizes(bool hold);
    void showTrackingPacket(bool bitmapFollows);
    void drawTrackingView(bool withBitmap);
    void showStatisticsPacket();
    void drawHistogram(const unsigned char *bins);
    double packetSeconds() const;               // the history's time of the packet being shown

    Ui_MainWindow *ui;
    CommandRunner *runner;
    CameraSettings *settings;
    StreamDisplay *display;
    HistoryPlot *history;

    int histogramChannel = 0;
    int histogramBinsIndex = 0;
    int streamKind = NoStream; // 0 none (or stop requested), 1 histogram, 2 statistics, 3 tracking
    int pendingPacket = 0;     // 0 bitmap, 1 histogram, 2 statistics, 3 tracking
    bool statisticsAxesWaiting = true, histogramAxesWaiting = true;
    bool trackingPending = false;
    bool holdsBusyLock = false; // from a stream's start to its idle command
    bool readsPending = false;  // the worker's reads started and their end not yet handled
    bool takingPackets = false; // getTypeDataPacket() is showing packets
    int notStartedResult = 0;   // why the reads did not start (the port given up), else 0
    QString failureTitle;
    Stream streamStart = Stream::None;
    double replaySeconds = -1; // while a replayed packet is shown, its recorded time

    // The packet being shown
    Trakeye_tracking_data_t trackingData = {};
    Trakeye_statistics_data_t statisticsData = {};
    unsigned char histogramValues[64] = {}; // the histogram's bins, as many as it has
    Trakeye_image_data_t bitmapData = {};

    PacketStreamReader reader{[this] {
        QMetaObject::invokeMethod(this, &PacketStream::getTypeDataPacket, Qt::QueuedConnection);
    }};
    QEventLoop readLoop; // idleCamera() waits in it for the reads to end
    QFuture<int> readFuture;
};
