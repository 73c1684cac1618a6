// The Tracking page's streams and their packets.

#include "packetstream.h"

#include "camerasession.h"
#include "camerasettings.h"
#include "commandrunner.h"
#include "globals.h"
#include "historyplot.h"
#include "streamdisplay.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QtAlgorithms>
#include <qcustomplot.h>

namespace {
// How long one turn of the event loop shows packets before the window's other events come.
constexpr qint64 takeBudgetNs = 2000000;
constexpr int packetsBetweenClockReads = 16;
} // namespace

PacketStream::PacketStream(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings,
                           StreamDisplay *streamDisplay, HistoryPlot *historyPlot, QObject *parent)
    : QObject(parent), ui(form), runner(commandRunner), settings(cameraSettings), display(streamDisplay),
      history(historyPlot)
{
    // Each value label is wide enough for its widest value from the start, so the page's first
    // layout (and the window's first size) already holds what a stream will show.
    for (const ValueLabel &value : valueLabels())
        value.label->setMinimumWidth(valueWidth(value));
}

PacketStream::~PacketStream()
{
    // The window has closed the port and waited for every operation by now; a stream that was
    // running leaves its busy lock to nobody else.
    if (holdsBusyLock)
        busyMutex.unlock();
}

void PacketStream::resetControls()
{
    ui->TCStopPushButton->setEnabled(false);
    ui->TWStopPushButton->setEnabled(false);
    ui->TWRedRangeSpinBox->setValue(30);
    ui->TWGreenRangeSpinBox->setValue(30);
    ui->TWBlueRangeSpinBox->setValue(30);
    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        label->setNum(0);
    ui->GMStopPushButton->setEnabled(false);
    ui->GHStopPushButton->setEnabled(false);
    ui->GHChannelComboBox->setCurrentIndex(0);
    ui->GHBinsComboBox->setCurrentIndex(0);
    for (QLabel *label : {ui->redMeanValue, ui->redMedianValue, ui->redModeValue, ui->redStdevValue,
                          ui->greenMeanValue, ui->greenMedianValue, ui->greenModeValue, ui->greenStdevValue,
                          ui->blueMeanValue, ui->blueMedianValue, ui->blueModeValue, ui->blueStdevValue})
        label->setNum(0);
    histogramChannel = 0;
    histogramBinsIndex = 0;
    statisticsAxesWaiting = true;
    histogramAxesWaiting = true;
}

void PacketStream::start(Stream stream)
{
    switch (stream) {
    case Stream::TrackColor: {
        const QString title = tr("Track Color Error");
        if (enterStream(title))
            beginStream(runner->start(cameraTrackColor), title, TrackingPacket, ui->TCStopPushButton, stream);
        return;
    }
    case Stream::TrackWindow: {
        const QString title = tr("Track Window Error");
        if (enterStream(title))
            beginStream(runner->start(cameraTrackWindow, ui->TWRedRangeSpinBox->value(), ui->TWGreenRangeSpinBox->value(),
                                      ui->TWBlueRangeSpinBox->value()),
                        title, TrackingPacket, ui->TWStopPushButton, stream);
        return;
    }
    case Stream::GetMean: {
        const QString title = tr("Get Mean Error");
        if (enterStream(title))
            beginStream(runner->start(cameraGetMean), title, StatisticsPacket, ui->GMStopPushButton, stream);
        return;
    }
    case Stream::GetHistogram: {
        const QString title = tr("Get Histogram Error");
        if (!enterStream(title))
            return;
        histogramChannel = ui->GHChannelComboBox->currentIndex();
        histogramBinsIndex = std::clamp(ui->GHBinsComboBox->currentIndex(), 0, 6);
        beginStream(runner->start(cameraGetHistogram, histogramChannel, histogramBinsIndex), title, HistogramPacket,
                    ui->GHStopPushButton, stream);
        return;
    }
    case Stream::None:
        return;
    }
}
// A stream claims the busy lock and stops the background loops (the status poll, Live View),
// whose exchanges would end the stream.
bool PacketStream::enterStream(const QString &title)
{
    if (!runner->tryEnterBusy(title))
        return false;
    runner->stopBackgroundLoops();
    return true;
}

// Waits for the stream command; on success the first read starts and the
// stream keeps the busy lock.
void PacketStream::beginStream(const QFuture<int> &command, const QString &title, int kind, QPushButton *stopButton,
                               Stream stream)
{
    if (!runner->wait(command, title)) {
        runner->returnToReady();
        return;
    }
    holdsBusyLock = true;
    streamStart = stream;
    // Whoever is refused meanwhile learns what runs and how to end it.
    runner->setBusyActivity(tr("%1 is running: press its Stop button on the Tracking page to end it.")
                                .arg(streamName(stream)));
    startDisplays();
    emit streamStarted(kind == TrackingPacket || (kind == StatisticsPacket && settings->accepted().lastSwitchingMode));
    streamKind = kind;
    startReads(kind);
    stopButton->setEnabled(!settings->accepted().lastPollMode);
    if (kind == TrackingPacket)
        settings->monitorUnfrozen(); // the camera unfreezes the monitor itself: no command is sent
}

// The reads run on a worker until the stream stops; their packets come to getTypeDataPacket().
void PacketStream::startReads(int kind)
{
    readFuture.waitForFinished(); // the last stream's worker, ended with its reads
    const RememberedSettings &modes = settings->accepted();
    reader.prepare(kind, {modes.lastLineMode, modes.lastSwitchingMode, modes.lastPollMode, histogramBinsIndex});
    readsPending = true;
    readFuture = runner->start([this] { return reader.run(); });
    if (readFuture.isFinished() && reader.running()) {
        // The port was given up before the worker could start: the reads end with that result.
        notStartedResult = readFuture.result();
        QMetaObject::invokeMethod(this, &PacketStream::getTypeDataPacket, Qt::QueuedConnection);
    }
}

// Shows the packets that have arrived, in order, for a few milliseconds at a time so that the
// window paints and answers in between; once the reads have ended and every packet is shown,
// the stream ends as its last read asks.
void PacketStream::getTypeDataPacket()
{
    // Packets that come after the stream was torn down (the window closing) are not shown; a
    // call from inside a packet's handler (a nested event loop) leaves the packets to the
    // call that runs already.
    if (!holdsBusyLock || !readsPending || takingPackets)
        return;
    takingPackets = true;
    QElapsedTimer spent;
    spent.start();
    StreamPacket packet;
    for (int taken = 1; reader.take(&packet); ++taken) {
        showPacket(packet);
        if (!holdsBusyLock) {
            takingPackets = false;
            return;
        }
        if (taken % packetsBetweenClockReads == 0 && spent.nsecsElapsed() >= takeBudgetNs) {
            // More wait: the rest after the events that came meanwhile.
            takingPackets = false;
            QMetaObject::invokeMethod(this, &PacketStream::getTypeDataPacket, Qt::QueuedConnection);
            return;
        }
    }
    takingPackets = false;
    if (notStartedResult != 0 || reader.finished())
        readsEnded();
}

void PacketStream::showPacket(const StreamPacket &packet)
{
    pendingPacket = packet.kind;
    switch (packet.kind) {
    case TrackingPacket:
        trackingData = packet.tracking;
        showTrackingPacket(settings->accepted().lastLineMode);
        break;
    case StatisticsPacket:
        statisticsData = packet.statistics;
        showStatisticsPacket();
        break;
    case HistogramPacket:
        std::copy_n(packet.histogram64.bins, 1 << histogramBinsIndex, histogramValues);
        drawHistogram(histogramValues);
        break;
    default:
        bitmapData = packet.bitmap;
        drawTrackingView(settings->accepted().lastLineMode);
        break;
    }
    emit packetShown();
    display->packetShown();
}

// The worker has ended and every packet it read has been shown.
void PacketStream::readsEnded()
{
    readsPending = false;
    const int result = notStartedResult != 0 ? notStartedResult : reader.finishedResult();
    notStartedResult = 0;
    if (result < 0) {
        // A port that went away is told under the name of what the user started; the status bar
        // shows the lost port already.
        if (runner->backgroundFailureIsNews(result)) {
            const bool lost = runner->session()->linkState() == CameraSession::State::Lost;
            QMessageBox::critical(qobject_cast<QWidget *>(parent())->window(),
                                  lost ? lostTitle() : tr("Get Data Packet Error"), runner->failureText(result),
                                  QMessageBox::Ok);
        }
    }
    if (streamKind == 0) {
        readLoop.exit(0); // idleCamera() waits for the reads to end
        return;
    }
    // The reads end by themselves after poll mode's packet and after a failure.
    stopStream();
}

void PacketStream::idleCamera()
{
    if (streamKind == 0)
        return;
    streamKind = 0;
    disableStopButtons();
    // The reads end once the read in flight (and in line mode its bitmap packet) is done, and
    // getTypeDataPacket() ends the loop when every packet read is shown. Reads that have ended
    // already (their failure's box open now, the stop coming from that box's loop) are not
    // waited for: their handler goes on only once this stop has returned.
    reader.stop();
    if (readsPending && !takingPackets)
        CommandRunner::runNestedLoop(readLoop);
    finishStream();
}

void PacketStream::stopStream()
{
    streamKind = 0;
    disableStopButtons();
    finishStream();
}

void PacketStream::disableStopButtons()
{
    for (QPushButton *button : {ui->TCStopPushButton, ui->TWStopPushButton, ui->GMStopPushButton, ui->GHStopPushButton})
        button->setEnabled(false);
}

// The end of every stop: the displays released, the camera idle and the window ready.
void PacketStream::finishStream()
{
    stopDisplays();
    const bool derivedThresholds = streamStart == Stream::TrackWindow;
    const bool idle = runner->wait(runner->start(cameraIdle), tr("Idle Camera Error"));
    holdsBusyLock = false;
    failureTitle.clear();
    runner->setBusyActivity(QString());
    runner->returnToReady();
    // Track Window chose thresholds of its own: the Options page reads them back, as its Refresh
    // does, so that it shows what the camera now tracks.
    if (derivedThresholds && idle)
        settings->readThresholds();
}

// The title of a failure that lost the port: what the user started.
QString PacketStream::lostTitle() const
{
    if (!failureTitle.isEmpty())
        return failureTitle;
    switch (streamStart) {
    case Stream::TrackWindow:
        return tr("Track Window Error");
    case Stream::GetMean:
        return tr("Get Mean Error");
    case Stream::GetHistogram:
        return tr("Get Histogram Error");
    default:
        return tr("Track Color Error");
    }
}

// A stream's name, as its start button reads.
QString PacketStream::streamName(Stream stream) const
{
    switch (stream) {
    case Stream::TrackWindow:
        return ui->TWStartPushButton->text();
    case Stream::GetMean:
        return ui->GMStartPushButton->text();
    case Stream::GetHistogram:
        return ui->GHStartPushButton->text();
    default:
        return ui->TCStartPushButton->text();
    }
}

// The value labels and the digits of their widest values: a tracking packet's coordinates and
// pixel count (up to six digits for the largest frame), a statistics packet's channel values 0..255.
QList<PacketStream::ValueLabel> PacketStream::valueLabels() const
{
    QList<ValueLabel> labels;
    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        labels.append({label, 6});
    for (QLabel *label : {ui->redMeanValue, ui->greenMeanValue, ui->blueMeanValue, ui->redMedianValue,
                          ui->greenMedianValue, ui->blueMedianValue, ui->redModeValue, ui->greenModeValue,
                          ui->blueModeValue, ui->redStdevValue, ui->greenStdevValue, ui->blueStdevValue})
        labels.append({label, 3});
    return labels;
}

int PacketStream::valueWidth(const ValueLabel &value)
{
    return value.label->fontMetrics().horizontalAdvance(QString(value.digits, QLatin1Char('0')));
}

// A label whose text changes asks its page to lay itself out again, which costs far more than the
// packet itself; a label of fixed size does not. So during a stream each value label keeps the
// size the page's layout gave it, which already holds its widest value: a stream never changes the
// page's layout. A label the layout has not placed yet (its page never shown) keeps the size it
// asks for.
void PacketStream::holdValueLabelSizes(bool hold)
{
    for (const ValueLabel &value : valueLabels()) {
        QLabel *label = value.label;
        if (hold) {
            label->setFixedSize(label->testAttribute(Qt::WA_Resized)
                                    ? label->size()
                                    : label->sizeHint().expandedTo(label->minimumSize()));
        } else {
            label->setMinimumSize(valueWidth(value), 0);
            label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
}

void PacketStream::showTrackingPacket(bool bitmapFollows)
{
    ui->centroidMXValue->setNum(trackingData.mx);
    ui->centroidMYValue->setNum(trackingData.my);
    ui->boundingBoxX1Value->setNum(trackingData.x1);
    ui->boundingBoxY1Value->setNum(trackingData.y1);
    ui->boundingBoxX2Value->setNum(trackingData.x2);
    ui->boundingBoxY2Value->setNum(trackingData.y2);
    ui->pixelsValue->setNum(trackingData.pixels);
    ui->confidenceValue->setNum(trackingData.confidence);
    const double seconds = packetSeconds();
    history->addTrackingPacket(seconds, trackingData);
    emit trackingPacket(seconds, trackingData);
    trackingPending = true;
    // In line mode the view is drawn when the bitmap packet has arrived.
    if (!bitmapFollows)
        drawTrackingView(false);
}

// The tracking view: the bitmap in line mode, and the overlay of a tracking packet not yet drawn.
void PacketStream::drawTrackingView(bool withBitmap)
{
    const bool overlay = trackingPending;
    trackingPending = false;
    display->drawTracking(withBitmap ? &bitmapData : nullptr, overlay ? &trackingData : nullptr);
}

void PacketStream::showStatisticsPacket()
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
    history->addStatisticsPacket(packetSeconds(), statisticsData);
    const bool setUp = statisticsAxesWaiting;
    if (setUp) {
        statisticsAxesWaiting = false;
        histogramAxesWaiting = true;
    }
    display->drawStatistics(statisticsData, setUp);
    // The next drawing of the tracking view shows the last tracking packet again.
    if (settings->accepted().lastSwitchingMode)
        trackingPending = true;
}

void PacketStream::drawHistogram(const unsigned char *bins)
{
    const bool setUp = histogramAxesWaiting;
    if (setUp) {
        histogramAxesWaiting = false;
        statisticsAxesWaiting = true;
    }
    display->drawHistogram(histogramChannel, histogramBinsIndex, bins, setUp);
}

RecordedPacket PacketStream::shownPacket() const
{
    RecordedPacket packet;
    switch (pendingPacket) {
    case TrackingPacket:
        packet.type = RecordedPacket::Tracking;
        packet.tracking = trackingData;
        break;
    case StatisticsPacket:
        packet.type = RecordedPacket::Statistics;
        packet.statistics = statisticsData;
        break;
    case HistogramPacket:
        packet.type = RecordedPacket::Histogram;
        packet.channel = histogramChannel;
        packet.setBins(histogramValues, 1 << histogramBinsIndex);
        break;
    default:
        packet.type = RecordedPacket::Bitmap;
        packet.setBitmap(bitmapData);
        break;
    }
    return packet;
}

double PacketStream::packetSeconds() const
{
    return replaySeconds >= 0 ? replaySeconds : history->streamSeconds();
}

void PacketStream::showRecordedPacket(const RecordedPacket &packet, bool withBitmaps)
{
    // The history plots a replayed packet at its recorded time.
    replaySeconds = double(packet.elapsedUs) / 1e6;
    switch (packet.type) {
    case RecordedPacket::Tracking:
        trackingData = packet.tracking;
        showTrackingPacket(withBitmaps);
        break;
    case RecordedPacket::Statistics:
        statisticsData = packet.statistics;
        showStatisticsPacket();
        break;
    case RecordedPacket::Histogram:
        histogramChannel = packet.channel;
        // A recording's reader takes only 1, 2, 4 ... 64 bins: the index is the power of two.
        histogramBinsIndex = int(qCountTrailingZeroBits(quint32(packet.binCount)));
        drawHistogram(packet.bins());
        break;
    case RecordedPacket::Bitmap:
        bitmapData = packet.bitmap();
        drawTrackingView(true);
        break;
    }
    display->packetShown();
    replaySeconds = -1;
}

// The start of a stream or a replay: the packet rate and the history start afresh, and the value
// labels keep their sizes.
void PacketStream::startDisplays()
{
    holdValueLabelSizes(true);
    display->streamStarted();
    history->streamStarted();
}

// The end of a stream or a replay: the last packet drawn, the packet rate gone, the plot free to
// drag and zoom if the stream or replay drew it, and the value labels free to size themselves.
void PacketStream::stopDisplays()
{
    trackingPending = false;
    display->flush();
    history->flush();
    emit displaysStopped();
    if (!statisticsAxesWaiting || !histogramAxesWaiting) {
        ui->colorStatisticsView->setInteraction(QCP::iRangeDrag, true);
        ui->colorStatisticsView->setInteraction(QCP::iRangeZoom, true);
    }
    statisticsAxesWaiting = true;
    histogramAxesWaiting = true;
    display->streamStopped();
    holdValueLabelSizes(false);
}
