// The streaming displays: colour and window tracking, colour statistics and histograms.
//
// A start slot sends its stream command as any action does and then, keeping the busy lock,
// starts the first packet read on a worker. Each read's end runs getTypeDataPacket(), which shows
// the packet and starts the next read: in line mode the bitmap packet that follows, in switching
// mode the other kind, otherwise the same kind again. A stop (the stop button, poll mode's single
// packet or a failed read) idles the camera and releases the lock. The labels show every packet;
// the tracking view and the plot are drawn by StreamDisplay, at most once per display refresh.

#include "mainwindow.h"

#include "globals.h"
#include "streamdisplay.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent>
#include <qcustomplot.h>

namespace {
// What a packet read reads, as pendingPacket and activeStream hold it.
enum PacketKind { BitmapPacket = 0, HistogramPacket = 1, StatisticsPacket = 2, TrackingPacket = 3 };
} // namespace

void MainWindow::trackColor()
{
    const QString title = tr("Track Color Error");
    if (!enterStream(title))
        return;
    commandFuture = QtConcurrent::run(cameraTrackColor);
    beginStream(title, TrackingPacket, ui->TCStopPushButton);
}

void MainWindow::trackWindow()
{
    const QString title = tr("Track Window Error");
    if (!enterStream(title))
        return;
    commandFuture = QtConcurrent::run(cameraTrackWindow, ui->TWRedRangeSpinBox->value(),
                                      ui->TWGreenRangeSpinBox->value(), ui->TWBlueRangeSpinBox->value());
    beginStream(title, TrackingPacket, ui->TWStopPushButton);
}

void MainWindow::getMean()
{
    const QString title = tr("Get Mean Error");
    if (!enterStream(title))
        return;
    commandFuture = QtConcurrent::run(cameraGetMean);
    beginStream(title, StatisticsPacket, ui->GMStopPushButton);
}

void MainWindow::getHistogram()
{
    const QString title = tr("Get Histogram Error");
    if (!enterStream(title))
        return;
    histogramChannel = ui->GHChannelComboBox->currentIndex();
    histogramBinsIndex = std::clamp(ui->GHBinsComboBox->currentIndex(), 0, 6);
    commandFuture = QtConcurrent::run(cameraGetHistogram, histogramChannel, histogramBinsIndex);
    beginStream(title, HistogramPacket, ui->GHStopPushButton);
}

// A stream claims the busy lock and stops the status poll, whose queries would end the stream.
bool MainWindow::enterStream(const QString &title)
{
    if (!tryEnterBusy(title))
        return false;
    stopStatusPoll();
    return true;
}

// Waits for the stream command in commandFuture; on success the first read starts and the
// stream keeps the busy lock.
void MainWindow::beginStream(const QString &title, int kind, QPushButton *stopButton)
{
    if (!waitForCommand(title)) {
        returnToReady();
        return;
    }
    streamHoldsBusyLock = true;
    holdValueLabelSizes(true);
    streamDisplay->streamStarted();
    startPacketRead(kind);
    activeStream = kind;
    stopButton->setEnabled(!lastPollMode);
    if (kind == TrackingPacket)
        ui->mfCheckBox->setChecked(false); // only the box: no monitor command is sent
}

void MainWindow::startPacketRead(int kind)
{
    switch (kind) {
    case TrackingPacket:
        packetFuture = QtConcurrent::run(cameraGetTypeTDataPacket, &trackingData);
        break;
    case StatisticsPacket:
        packetFuture = QtConcurrent::run(cameraGetTypeSDataPacket, &statisticsData);
        break;
    case HistogramPacket:
        switch (histogramBinsIndex) {
        case 0:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket1, &histogramData1);
            break;
        case 1:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket2, &histogramData2);
            break;
        case 2:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket4, &histogramData4);
            break;
        case 3:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket8, &histogramData8);
            break;
        case 4:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket16, &histogramData16);
            break;
        case 5:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket32, &histogramData32);
            break;
        default:
            packetFuture = QtConcurrent::run(cameraGetTypeHDataPacket64, &histogramData64);
            break;
        }
        break;
    default:
        packetFuture = QtConcurrent::run(cameraGetTypeFDataPacket, &bitmapData);
        break;
    }
    pendingPacket = kind;
    packetWatcher.setFuture(packetFuture);
}

void MainWindow::getTypeDataPacket()
{
    // A read that ends after its stream was torn down (the window closing) is not shown.
    if (!streamHoldsBusyLock)
        return;
    const int result = packetFuture.result();
    packetResult = result;
    if (result < 0) {
        QMessageBox::critical(this, tr("Get Data Packet Error"), errorText(result), QMessageBox::Ok);
    } else {
        switch (pendingPacket) {
        case TrackingPacket:
            showTrackingPacket();
            break;
        case StatisticsPacket:
            showStatisticsPacket();
            break;
        case HistogramPacket:
            showHistogramPacket();
            break;
        default:
            drawTrackingView();
            break;
        }
        streamDisplay->packetShown();
    }

    // In line mode every T, S or H packet is followed by its bitmap packet.
    if (pendingPacket != BitmapPacket && lastLineMode && result >= 0) {
        startPacketRead(BitmapPacket);
        return;
    }
    if (activeStream != 0 && (lastPollMode || result < 0)) {
        stopStream();
        return;
    }
    if (lastSwitchingMode && (activeStream == StatisticsPacket || activeStream == TrackingPacket)) {
        activeStream = activeStream == StatisticsPacket ? TrackingPacket : StatisticsPacket;
        startPacketRead(activeStream);
        return;
    }
    if (activeStream == 0) {
        packetLoop.exit(0); // idleCamera() waits for this read
        return;
    }
    startPacketRead(activeStream);
}

void MainWindow::idleCamera()
{
    if (activeStream == 0)
        return;
    activeStream = 0;
    disableStopButtons();
    // getTypeDataPacket() ends the loop once the read in flight (and in line mode its bitmap
    // packet) has been shown.
    runNestedLoop(packetLoop);
    finishStream();
}

void MainWindow::stopStream()
{
    activeStream = 0;
    disableStopButtons();
    finishStream();
}

void MainWindow::disableStopButtons()
{
    for (QPushButton *button : {ui->TCStopPushButton, ui->TWStopPushButton, ui->GMStopPushButton, ui->GHStopPushButton})
        button->setEnabled(false);
}

// The end of every stop: the last packet drawn, the plot free to drag and zoom if the stream drew
// it, the camera idle and the window ready.
void MainWindow::finishStream()
{
    trackingPending = false;
    streamDisplay->flush();
    if (!statisticsAxesPending || !histogramAxesPending) {
        ui->colorStatisticsView->setInteraction(QCP::iRangeDrag, true);
        ui->colorStatisticsView->setInteraction(QCP::iRangeZoom, true);
    }
    statisticsAxesPending = true;
    histogramAxesPending = true;
    commandFuture = QtConcurrent::run(cameraIdle);
    waitForCommand(tr("Idle Camera Error"));
    streamDisplay->streamStopped();
    holdValueLabelSizes(false);
    streamHoldsBusyLock = false;
    returnToReady();
}

// A label whose text changes asks its page to lay itself out again, which costs far more than the
// packet itself; a label of fixed size does not. So during a stream each value label keeps its
// size, at least wide enough for six digits.
void MainWindow::holdValueLabelSizes(bool hold)
{
    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue,
                          ui->redMeanValue, ui->greenMeanValue, ui->blueMeanValue, ui->redMedianValue,
                          ui->greenMedianValue, ui->blueMedianValue, ui->redModeValue, ui->greenModeValue,
                          ui->blueModeValue, ui->redStdevValue, ui->greenStdevValue, ui->blueStdevValue}) {
        if (hold) {
            const int digits = label->fontMetrics().horizontalAdvance(QStringLiteral("000000"));
            label->setFixedSize(std::max(label->width(), digits), label->height());
        } else {
            label->setMinimumSize(0, 0);
            label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
}

void MainWindow::showTrackingPacket()
{
    ui->centroidMXValue->setNum(trackingData.mx);
    ui->centroidMYValue->setNum(trackingData.my);
    ui->boundingBoxX1Value->setNum(trackingData.x1);
    ui->boundingBoxY1Value->setNum(trackingData.y1);
    ui->boundingBoxX2Value->setNum(trackingData.x2);
    ui->boundingBoxY2Value->setNum(trackingData.y2);
    ui->pixelsValue->setNum(trackingData.pixels);
    ui->confidenceValue->setNum(trackingData.confidence);
    trackingPending = true;
    // In line mode the view is drawn when the bitmap packet has arrived.
    if (!lastLineMode)
        drawTrackingView();
}

// The tracking view: the bitmap in line mode, and the overlay of a tracking packet not yet drawn.
void MainWindow::drawTrackingView()
{
    const bool overlay = trackingPending;
    trackingPending = false;
    streamDisplay->drawTracking(lastLineMode ? &bitmapData : nullptr, overlay ? &trackingData : nullptr);
}

void MainWindow::showStatisticsPacket()
{
    ui->redMeanValue->setNum(statisticsData.redMean);
    ui->greenMeanValue->setNum(statisticsData.greenMean);
    ui->blueMeanValue->setNum(statisticsData.blueMean);
    ui->redMedianValue->setNum(statisticsData.redMedian);
    ui->greenMedianValue->setNum(statisticsData.greenMedian);
    ui->blueMedianValue->setNum(statisticsData.blueMedian);
    ui->redModeValue->setNum(statisticsData.redMode);
    ui->greenModeValue->setNum(statisticsData.greenMode);
    ui->blueModeValue->setNum(statisticsData.blueMode);
    ui->redStdevValue->setNum(statisticsData.redStdev);
    ui->greenStdevValue->setNum(statisticsData.greenStdev);
    ui->blueStdevValue->setNum(statisticsData.blueStdev);
    const bool setUp = statisticsAxesPending;
    if (setUp) {
        statisticsAxesPending = false;
        histogramAxesPending = true;
    }
    streamDisplay->drawStatistics(statisticsData, setUp);
    // The next drawing of the tracking view shows the last tracking packet again.
    if (lastSwitchingMode)
        trackingPending = true;
}

void MainWindow::showHistogramPacket()
{
    const unsigned char *bins[7] = {histogramData1.bins,  histogramData2.bins,  histogramData4.bins,
                                    histogramData8.bins,  histogramData16.bins, histogramData32.bins,
                                    histogramData64.bins};
    const bool setUp = histogramAxesPending;
    if (setUp) {
        histogramAxesPending = false;
        statisticsAxesPending = true;
    }
    streamDisplay->drawHistogram(histogramChannel, histogramBinsIndex, bins[histogramBinsIndex], setUp);
}
