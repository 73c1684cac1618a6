#pragma once
// StreamDisplay: the drawing side of a running stream. A stream can deliver packets far faster
// than a screen shows them, so the window hands every packet's display here and StreamDisplay
// keeps a copy of the latest one of each kind and draws at most once per display refresh
// (RefreshThrottle): a packet that comes a refresh or more after the last drawing is drawn at
// once, later ones when that refresh has passed, together and only the latest. flush() draws what
// still waits (the last packet before a stop). While a stream runs, the status bar shows its packet rate, once a
// second.

#include "refreshthrottle.h"
#include "statisticsdisplay.h"
#include "trakeye_records.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPixmap;

class StreamDisplay : public QObject
{
    Q_OBJECT

public:
    struct TrackingView {
        QGraphicsView *view;
        QGraphicsScene *scene;
        QGraphicsPixmapItem *item;
        QPixmap *pixmap; // 160 x 120, painted in place
    };

    StreamDisplay(QWidget *window, const TrackingView &tracking, const StatisticsDisplay::Parts &statistics,
                  QLabel *rateLabel);

    // The tracking view with this bitmap and this tracking result (either may be null).
    void drawTracking(const Trakeye_image_data_t *bitmap, const Trakeye_tracking_data_t *tracking);
    // The plot: statistics boxes or histogram bars; `setUp` sets the plot's axes up first.
    void drawStatistics(const Trakeye_statistics_data_t &data, bool setUp);
    void drawHistogram(int channel, int binsIndex, const unsigned char *bins, bool setUp);
    void flush();

    // The packet rate: counting starts with the stream and its text goes when the stream ends.
    void streamStarted();
    void packetShown();
    void streamStopped();
    quint64 packetsShown() const { return totalPackets; }
    int drawings() const { return throttle.drawings(); }

private:
    void draw();
    void showRate();

    TrackingView tracking;
    StatisticsDisplay statistics;
    QLabel *rateLabel;

    // What waits to be drawn: copies, since the next read may already be filling the records.
    bool trackingWaiting = false, hasBitmap = false, hasTracking = false;
    Trakeye_image_data_t bitmap = {};
    Trakeye_tracking_data_t trackingData = {};
    enum class Plot { None, Statistics, Histogram } plotWaiting = Plot::None;
    bool statisticsSetUp = false, histogramSetUp = false; // axes to set up before that plot
    Trakeye_statistics_data_t statisticsData = {};
    int histogramChannel = 0, histogramBinsIndex = 0;
    unsigned char histogramBins[64] = {};

    RefreshThrottle throttle;

    QTimer rateTimer;
    QElapsedTimer rateClock;
    quint64 ratePackets = 0;
    quint64 totalPackets = 0;
};
