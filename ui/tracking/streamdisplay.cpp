#include "streamdisplay.h"

#include "trackingdisplay.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {
constexpr int rateIntervalMs = 1000;
} // namespace

StreamDisplay::StreamDisplay(QWidget *window, const TrackingView &tracking,
                             const StatisticsDisplay::Parts &statistics, QLabel *rateLabel)
    : QObject(window), tracking(tracking), statistics(statistics), rateLabel(rateLabel),
      throttle(tracking.view, [this] { draw(); })
{
    rateTimer.setInterval(rateIntervalMs);
    connect(&rateTimer, &QTimer::timeout, this, &StreamDisplay::showRate);
}

void StreamDisplay::drawTracking(const Trakeye_image_data_t *newBitmap, const Trakeye_tracking_data_t *newTracking)
{
    trackingWaiting = true;
    hasBitmap = newBitmap != nullptr;
    if (hasBitmap)
        bitmap = *newBitmap;
    hasTracking = newTracking != nullptr;
    if (hasTracking)
        trackingData = *newTracking;
    throttle.request();
}

void StreamDisplay::drawStatistics(const Trakeye_statistics_data_t &data, bool setUp)
{
    plotWaiting = Plot::Statistics;
    statisticsData = data;
    // A request for axes stays set until draw() meets it, even if later packets without setUp
    // replace the waiting data first. Asking for one kind's axes cancels the other's.
    if (setUp) {
        statisticsSetUp = true;
        histogramSetUp = false;
    }
    throttle.request();
}

void StreamDisplay::drawHistogram(int channel, int binsIndex, const unsigned char *bins, bool setUp)
{
    plotWaiting = Plot::Histogram;
    histogramChannel = channel;
    histogramBinsIndex = std::clamp(binsIndex, 0, 6);
    // The index is the bin count's power of two: 3 copies 8 bytes, and the clamp's limit of 6
    // copies 64, all that histogramBins holds.
    std::memcpy(histogramBins, bins, size_t(1) << histogramBinsIndex);
    if (setUp) {
        histogramSetUp = true;
        statisticsSetUp = false;
    }
    throttle.request();
}

void StreamDisplay::flush()
{
    throttle.flush();
}

void StreamDisplay::draw()
{
    if (trackingWaiting) {
        trackingWaiting = false;
        // The item lets go of its copy first, so the pixmap is painted in place, not copied.
        tracking.item->setPixmap(QPixmap());
        TrackingDisplay::paint(tracking.pixmap, hasBitmap ? &bitmap : nullptr, hasTracking ? &trackingData : nullptr);
        tracking.item->setPixmap(*tracking.pixmap);
        tracking.scene->setSceneRect(tracking.item->sceneBoundingRect());
        tracking.view->fitInView(tracking.scene->sceneRect(), Qt::KeepAspectRatio);
    }
    if (plotWaiting == Plot::Statistics) {
        if (statisticsSetUp)
            statistics.setUpStatistics();
        statisticsSetUp = false;
        statistics.showStatistics(statisticsData);
    } else if (plotWaiting == Plot::Histogram) {
        if (histogramSetUp)
            statistics.setUpHistogram(histogramBinsIndex);
        histogramSetUp = false;
        statistics.showHistogram(histogramChannel, histogramBinsIndex, histogramBins);
    }
    plotWaiting = Plot::None;
}

void StreamDisplay::streamStarted()
{
    ratePackets = 0;
    rateClock.start();
    rateTimer.start();
}

void StreamDisplay::packetShown()
{
    ++ratePackets;
    ++totalPackets;
}

void StreamDisplay::showRate()
{
    // Ticks can come late, so the count is scaled by the time really elapsed: 300 packets in 1200
    // ms give 250 packets/s. The minimum of 1 ms prevents a division by zero.
    const qint64 elapsed = std::max<qint64>(rateClock.restart(), 1);
    const qint64 rate = qRound64(double(ratePackets) * 1000.0 / double(elapsed));
    ratePackets = 0;
    rateLabel->setText(QCoreApplication::translate("MainWindow", "%1 packets/s").arg(QLocale().toString(rate)));
}

void StreamDisplay::streamStopped()
{
    flush();
    // A later tick would fill the cleared label again.
    rateTimer.stop();
    rateLabel->clear();
}
