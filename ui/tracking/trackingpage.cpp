// The Tracking page: the four streams and their displays.

#include "trackingpage.h"

#include "camerasettings.h"
#include "commandrunner.h"
#include "gainpresetbar.h"
#include "gainsearch.h"
#include "globals.h"
#include "historyplot.h"
#include "recordcontrols.h"
#include "replaybar.h"
#include "replaycontroller.h"
#include "resulttext.h"
#include "statisticsdisplay.h"
#include "steptest.h"
#include "steptestlink.h"
#include "streamdisplay.h"
#include "tuningview.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QApplication>
#include <QtAlgorithms>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

TrackingPage::TrackingPage(QWidget *parent) : QWidget(parent)
{
}

TrackingPage::~TrackingPage()
{
    // The window has closed the port and waited for every operation by now; a stream that was
    // running leaves its busy lock to nobody else.
    if (holdsBusyLock)
        busyMutex.unlock();
    delete trackingScene;
    delete stepLink;
}

void TrackingPage::setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings, QLabel *rateLabel)
{
    ui = form;
    runner = commandRunner;
    settings = cameraSettings;
    connect(&readWatcher, &QFutureWatcher<int>::finished, this, &TrackingPage::getTypeDataPacket);

    trackingScene = new QGraphicsScene;
    trackingItem = trackingScene->addPixmap(QPixmap());
    trackingPixmap = QPixmap(160, 120);
    ui->colorTrackingView->setScene(trackingScene);
    // The plots below take the page's spare height: the live view keeps at least the tracking
    // image's own 120 rows (and the statistics plot beside it the same), and a small screen scrolls.
    const int viewHeight = 120 + 4 + 2 * ui->colorTrackingView->frameWidth();
    ui->colorTrackingView->setMinimumHeight(viewHeight);
    setUpPlot();
    // The box plots and the histogram keep 120 rows of plot besides their axes: below, the bins'
    // labels written upwards ("248 to 255" at its widest), and half a tick label above.
    const QFontMetrics ticks(ui->colorStatisticsView->xAxis->tickLabelFont());
    const int axesHeight =
        ticks.horizontalAdvance(QCoreApplication::translate("MainWindow", "%1 to %2").arg(248).arg(255)) + 2 * ticks.height() + 16;
    ui->colorStatisticsView->setMinimumHeight(std::max(viewHeight, 120 + axesHeight));
    display = new StreamDisplay(window(), {ui->colorTrackingView, trackingScene, trackingItem, &trackingPixmap},
                                {ui->colorStatisticsView, redBox, greenBox, blueBox, bars},
                                rateLabel);
    makePlots();
    makePlotConnections();
    setUpRecording();
}

// The history and tuning tabs, made in code so the form stays as it is.
void TrackingPage::makePlots()
{
    plotsTabs = new QTabWidget(this);
    plotsTabs->setObjectName(QStringLiteral("trackingPlotsTabWidget"));
    history = new HistoryPlot(plotsTabs);
    plotsTabs->addTab(history, tr("History"));
    auto *tuningTab = new QWidget(plotsTabs);
    tuningTab->setObjectName(QStringLiteral("servoTuningTab"));
    auto *tuningLayout = new QVBoxLayout(tuningTab);
    tuning = new TuningView(tuningTab);
    presets = new GainPresetBar(
        [this] {
            const std::array<int, 2> pan = settings->editedGains(0), tilt = settings->editedGains(1);
            return ServoGains{pan[0], pan[1], tilt[0], tilt[1]};
        },
        tuningTab);
    tuningLayout->addWidget(tuning, 1);
    tuningLayout->addWidget(presets);
    plotsTabs->addTab(tuningTab, tr("Servo Tuning"));
    stepLink = new PageStepLink(window(), runner, settings, this);
    stepRun = new StepTest(stepLink, this);
    gainSearch = new GainSearch(stepRun, this);
    gainSearch->setObjectName(QStringLiteral("gainSearch"));
}

void TrackingPage::makePlotConnections()
{
    // A double-click fits the statistics plot to its boxes or bars again.
    QCustomPlot *plot = ui->colorStatisticsView;
    connect(plot, &QCustomPlot::mouseDoubleClick, this, [plot] {
        plot->rescaleAxes();
        plot->replot();
    });
    connect(tuning, &TuningView::stepTestClicked, this, &TrackingPage::stepTestClicked);
    connect(stepRun, &StepTest::runningChanged, tuning, &TuningView::setStepRunning);
    connect(stepRun, &StepTest::finished, this, [this](const StepTest::Result &result) { tuning->addRun(result); });
    connect(presets, &GainPresetBar::applyRequested, this, &TrackingPage::applyGainPreset);
    connect(tuning, &TuningView::suggestGainsClicked, this, &TrackingPage::suggestGainsClicked);
    connect(gainSearch, &GainSearch::runningChanged, tuning, &TuningView::setSearchRunning);
    connect(gainSearch, &GainSearch::progressed, tuning, &TuningView::showSearchProgress);
    connect(gainSearch, &GainSearch::finished, tuning, &TuningView::showSearchOutcome);
    connect(tuning, &TuningView::applySuggestionClicked, this, &TrackingPage::applySuggestedGains);
    connect(tuning, &TuningView::saveSuggestionClicked, this, [this](int axis, const PdGains &gains) {
        const std::array<int, 2> pan = settings->editedGains(0), tilt = settings->editedGains(1);
        ServoGains kept{pan[0], pan[1], tilt[0], tilt[1]};
        (axis == 0 ? kept.panProportional : kept.tiltProportional) = gains.proportional;
        (axis == 0 ? kept.panDerivative : kept.tiltDerivative) = gains.derivative;
        presets->saveAs(kept, tr("%1 %2").arg(axis == 0 ? tr("Pan") : tr("Tilt"), TuningView::gainsText(gains)));
    });
}

void TrackingPage::addPlotsBelow()
{
    // Record and the replay bar above the part that scrolls, so that a small screen keeps them in
    // view; the live displays take the room the tabs' own size leaves.
    if (auto *pageLayout = qobject_cast<QBoxLayout *>(layout())) {
        pageLayout->insertWidget(0, recordBar);
        pageLayout->setStretch(1, 1);
        pageLayout->addWidget(plotsTabs, 0);
    }
}

void TrackingPage::stepTestClicked()
{
    if (stepRun->isRunning())
        stepRun->cancel();
    else
        stepRun->start(tuning->stepAxis(), tuning->stepOffset());
}

// The search starts from the gains the camera last accepted for the axis, which it puts back.
void TrackingPage::suggestGainsClicked()
{
    if (gainSearch->isRunning()) {
        gainSearch->cancel();
        return;
    }
    const int axis = tuning->stepAxis();
    const RememberedSettings &last = settings->accepted();
    const int *gains = axis == 0 ? last.lastPanGains : last.lastTiltGains;
    gainSearch->start(axis, tuning->stepOffset(), {gains[0], gains[1]}, tuning->searchSeconds());
}

// The suggested gains are applied as if typed on the Options page and applied there.
void TrackingPage::applySuggestedGains(int axis, const PdGains &gains)
{
    settings->applyGains(axis, gains.proportional, gains.derivative);
}

// A preset's gains are applied as if typed on the Options page and applied there.
void TrackingPage::applyGainPreset(const ServoGains &gains)
{
    settings->applyGains(0, gains.panProportional, gains.panDerivative);
    settings->applyGains(1, gains.tiltProportional, gains.tiltDerivative);
}

// The Record toggle and the replay bar, in a bar of their own at the top of the page.
void TrackingPage::setUpRecording()
{
    recordBar = new QWidget(this);
    recordBar->setObjectName(QStringLiteral("trackingRecordBar"));
    auto *barLayout = new QVBoxLayout(recordBar);
    barLayout->setContentsMargins(9, 4, 9, 0);
    recorder = new RecordControls(recordBar);
    replayer = new ReplayController(this, runner);
    replayer->bar()->setParent(recordBar);
    barLayout->addWidget(replayer->bar());
    barLayout->addWidget(recorder);
    replayer->bar()->hide();
}

// The statistics plot: three boxes for the colour statistics, bars for the histograms.
void TrackingPage::setUpPlot()
{
    QCustomPlot *plot = ui->colorStatisticsView;
    redBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    greenBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    blueBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    bars = new QCPBars(plot->xAxis, plot->yAxis);

    plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText));
    plot->xAxis->setTickLabelRotation(-90);
    plot->xAxis->setTickLength(0, 0);
    plot->xAxis->setSubTickLength(0, 0);
    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    plot->yAxis->setTickLabelRotation(0);
    for (QCPAxis *axis : {plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);

    QPen shadowPen(QApplication::palette().brush(QPalette::Current, QPalette::Shadow).color());
    shadowPen.setCosmetic(true);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2})
        axis->setBasePen(shadowPen);
    plot->yAxis->setTickPen(shadowPen);
    plot->yAxis->setSubTickPen(shadowPen);

    const struct {
        QCPStatisticalBox *box;
        Qt::GlobalColor brush, pen;
    } boxes[] = {{redBox, Qt::red, Qt::darkRed}, {greenBox, Qt::green, Qt::darkGreen}, {blueBox, Qt::blue, Qt::darkBlue}};
    for (const auto &b : boxes) {
        b.box->setBrush(QBrush(b.brush, Qt::SolidPattern));
        QPen pen(b.pen);
        pen.setCosmetic(true);
        b.box->setPen(pen);
        b.box->setMedianPen(pen);
        b.box->setWhiskerPen(pen);
        b.box->setWhiskerBarPen(pen);
        b.box->setOutlierStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, pen, QBrush(b.pen), 6));
    }
}

void TrackingPage::resetControls()
{
    QCustomPlot *plot = ui->colorStatisticsView;
    trackingItem->setPixmap(QPixmap());
    ui->TCStopPushButton->setEnabled(false);
    ui->TWStopPushButton->setEnabled(false);
    ui->TWRedRangeSpinBox->setValue(30);
    ui->TWGreenRangeSpinBox->setValue(30);
    ui->TWBlueRangeSpinBox->setValue(30);

    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        label->setNum(0);

    redBox->rescaleAxes(false);
    greenBox->rescaleAxes(false);
    blueBox->rescaleAxes(false);
    bars->rescaleAxes(false);
    redBox->data()->clear();
    greenBox->data()->clear();
    blueBox->data()->clear();
    bars->data()->clear();

    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabel(QString());
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);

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

void TrackingPage::setAxisBackground(bool active)
{
    QCustomPlot *plot = ui->colorStatisticsView;
    QPixmap background(plot->size());
    background.fill(QApplication::palette().color(active ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    plot->axisRect()->setBackground(background);
    plot->replot();
}

void TrackingPage::fitView()
{
    ui->colorTrackingView->fitInView(trackingScene->sceneRect(), Qt::KeepAspectRatio);
}

QPixmap TrackingPage::trackingPicture() const
{
    return trackingItem->pixmap();
}

QCPStatisticalBox *TrackingPage::box(int channel) const
{
    return channel == 0 ? redBox : channel == 1 ? greenBox : blueBox;
}

void TrackingPage::trackColor()
{
    const QString title = tr("Track Color Error");
    if (!enterStream(title))
        return;
    beginStream(runner->start(cameraTrackColor), title, TrackingPacket, ui->TCStopPushButton, &TrackingPage::trackColor);
}

void TrackingPage::trackWindow()
{
    const QString title = tr("Track Window Error");
    if (!enterStream(title))
        return;
    beginStream(runner->start(cameraTrackWindow, ui->TWRedRangeSpinBox->value(),
                                      ui->TWGreenRangeSpinBox->value(), ui->TWBlueRangeSpinBox->value()), title, TrackingPacket, ui->TWStopPushButton,
                &TrackingPage::trackWindow);
}

void TrackingPage::getMean()
{
    const QString title = tr("Get Mean Error");
    if (!enterStream(title))
        return;
    beginStream(runner->start(cameraGetMean), title, StatisticsPacket, ui->GMStopPushButton, &TrackingPage::getMean);
}

void TrackingPage::getHistogram()
{
    const QString title = tr("Get Histogram Error");
    if (!enterStream(title))
        return;
    histogramChannel = ui->GHChannelComboBox->currentIndex();
    histogramBinsIndex = std::clamp(ui->GHBinsComboBox->currentIndex(), 0, 6);
    beginStream(runner->start(cameraGetHistogram, histogramChannel, histogramBinsIndex), title, HistogramPacket, ui->GHStopPushButton,
                &TrackingPage::getHistogram);
}

// A stream claims the busy lock and stops the background loops (the status poll, Live View),
// whose exchanges would end the stream.
bool TrackingPage::enterStream(const QString &title)
{
    if (!runner->tryEnterBusy(title))
        return false;
    runner->stopBackgroundLoops();
    return true;
}

// Waits for the stream command; on success the first read starts and the
// stream keeps the busy lock.
void TrackingPage::beginStream(const QFuture<int> &command, const QString &title, int kind, QPushButton *stopButton,
                               StartSlot start)
{
    if (!runner->wait(command, title)) {
        runner->returnToReady();
        return;
    }
    holdsBusyLock = true;
    streamStart = start;
    // Whoever is refused meanwhile learns what runs and how to end it.
    runner->setBusyActivity(tr("%1 is running: press its Stop button on the Tracking page to end it.")
                                .arg(streamName(start)));
    startDisplays();
    // The tuning view shows the error while automatic tracking steers on tracking packets.
    const bool tracking = kind == TrackingPacket || (kind == StatisticsPacket && settings->accepted().lastSwitchingMode);
    const bool steering = settings->automatic(0) || settings->automatic(1);
    tuning->clearLive();
    tuning->setLive(tracking && steering);
    if (tracking && steering)
        plotsTabs->setCurrentWidget(tuning->parentWidget());
    startPacketRead(kind);
    streamKind = kind;
    stopButton->setEnabled(!settings->accepted().lastPollMode);
    if (kind == TrackingPacket)
        settings->monitorUnfrozen(); // the camera unfreezes the monitor itself: no command is sent
}

void TrackingPage::startPacketRead(int kind)
{
    switch (kind) {
    case TrackingPacket:
        readFuture = runner->start(cameraGetTypeTDataPacket, &trackingData);
        break;
    case StatisticsPacket:
        readFuture = runner->start(cameraGetTypeSDataPacket, &statisticsData);
        break;
    case HistogramPacket:
        switch (histogramBinsIndex) {
        case 0:
            readFuture = runner->start(cameraGetTypeHDataPacket1, &histogramData1);
            break;
        case 1:
            readFuture = runner->start(cameraGetTypeHDataPacket2, &histogramData2);
            break;
        case 2:
            readFuture = runner->start(cameraGetTypeHDataPacket4, &histogramData4);
            break;
        case 3:
            readFuture = runner->start(cameraGetTypeHDataPacket8, &histogramData8);
            break;
        case 4:
            readFuture = runner->start(cameraGetTypeHDataPacket16, &histogramData16);
            break;
        case 5:
            readFuture = runner->start(cameraGetTypeHDataPacket32, &histogramData32);
            break;
        default:
            readFuture = runner->start(cameraGetTypeHDataPacket64, &histogramData64);
            break;
        }
        break;
    default:
        readFuture = runner->start(cameraGetTypeFDataPacket, &bitmapData);
        break;
    }
    pendingPacket = kind;
    readWatcher.setFuture(readFuture);
}

void TrackingPage::getTypeDataPacket()
{
    // A read that ends after its stream was torn down (the window closing) is not shown.
    if (!holdsBusyLock)
        return;
    const int result = readFuture.result();
    if (result < 0) {
        if (runner->backgroundFailureIsNews(result))
            QMessageBox::critical(window(), tr("Get Data Packet Error"), trakeyeResultText(result), QMessageBox::Ok);
    } else {
        switch (pendingPacket) {
        case TrackingPacket:
            showTrackingPacket(settings->accepted().lastLineMode);
            break;
        case StatisticsPacket:
            showStatisticsPacket();
            break;
        case HistogramPacket:
            showHistogramPacket();
            break;
        default:
            drawTrackingView(settings->accepted().lastLineMode);
            break;
        }
        if (recorder->isRecording())
            recorder->record(shownPacket());
        display->packetShown();
    }

    // In line mode every T, S or H packet is followed by its bitmap packet.
    if (pendingPacket != BitmapPacket && settings->accepted().lastLineMode && result >= 0) {
        startPacketRead(BitmapPacket);
        return;
    }
    if (streamKind != 0 && (settings->accepted().lastPollMode || result < 0)) {
        stopStream();
        return;
    }
    if (settings->accepted().lastSwitchingMode && (streamKind == StatisticsPacket || streamKind == TrackingPacket)) {
        streamKind = streamKind == StatisticsPacket ? TrackingPacket : StatisticsPacket;
        startPacketRead(streamKind);
        return;
    }
    if (streamKind == 0) {
        readLoop.exit(0); // idleCamera() waits for this read
        return;
    }
    startPacketRead(streamKind);
}

void TrackingPage::idleCamera()
{
    if (streamKind == 0)
        return;
    streamKind = 0;
    disableStopButtons();
    // getTypeDataPacket() ends the loop once the read in flight (and in line mode its bitmap
    // packet) has been shown.
    CommandRunner::runNestedLoop(readLoop);
    finishStream();
}

void TrackingPage::stopStream()
{
    streamKind = 0;
    disableStopButtons();
    finishStream();
}

void TrackingPage::disableStopButtons()
{
    for (QPushButton *button : {ui->TCStopPushButton, ui->TWStopPushButton, ui->GMStopPushButton, ui->GHStopPushButton})
        button->setEnabled(false);
}

// The end of every stop: the displays released, the camera idle and the window ready.
void TrackingPage::finishStream()
{
    stopDisplays();
    const bool derivedThresholds = streamStart == &TrackingPage::trackWindow;
    const bool idle = runner->wait(runner->start(cameraIdle), tr("Idle Camera Error"));
    holdsBusyLock = false;
    runner->setBusyActivity(QString());
    runner->returnToReady();
    // Track Window chose thresholds of its own: the Options page reads them back, as its Refresh
    // does, so that it shows what the camera now tracks.
    if (derivedThresholds && idle)
        settings->readThresholds();
}

// A stream's name, as its start button reads.
QString TrackingPage::streamName(StartSlot start) const
{
    if (start == &TrackingPage::trackWindow)
        return ui->TWStartPushButton->text();
    if (start == &TrackingPage::getMean)
        return ui->GMStartPushButton->text();
    if (start == &TrackingPage::getHistogram)
        return ui->GHStartPushButton->text();
    return ui->TCStartPushButton->text();
}

// A label whose text changes asks its page to lay itself out again, which costs far more than the
// packet itself; a label of fixed size does not. So during a stream each value label keeps its
// size, at least wide enough for six digits.
void TrackingPage::holdValueLabelSizes(bool hold)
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

void TrackingPage::showTrackingPacket(bool bitmapFollows)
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
    if (tuning->isLive())
        tuning->addTrackingPacket(seconds, trackingData);
    stepRun->trackingPacket(seconds, trackingData);
    trackingPending = true;
    // In line mode the view is drawn when the bitmap packet has arrived.
    if (!bitmapFollows)
        drawTrackingView(false);
}

// The tracking view: the bitmap in line mode, and the overlay of a tracking packet not yet drawn.
void TrackingPage::drawTrackingView(bool withBitmap)
{
    const bool overlay = trackingPending;
    trackingPending = false;
    display->drawTracking(withBitmap ? &bitmapData : nullptr, overlay ? &trackingData : nullptr);
}

void TrackingPage::showStatisticsPacket()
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

void TrackingPage::showHistogramPacket()
{
    drawHistogram(histogramBins());
}

const unsigned char *TrackingPage::histogramBins() const
{
    const unsigned char *bins[7] = {histogramData1.bins,  histogramData2.bins,  histogramData4.bins,
                                    histogramData8.bins,  histogramData16.bins, histogramData32.bins,
                                    histogramData64.bins};
    return bins[histogramBinsIndex];
}

void TrackingPage::drawHistogram(const unsigned char *bins)
{
    const bool setUp = histogramAxesWaiting;
    if (setUp) {
        histogramAxesWaiting = false;
        statisticsAxesWaiting = true;
    }
    display->drawHistogram(histogramChannel, histogramBinsIndex, bins, setUp);
}

RecordedPacket TrackingPage::shownPacket() const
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
        packet.setBins(histogramBins(), 1 << histogramBinsIndex);
        break;
    default:
        packet.type = RecordedPacket::Bitmap;
        packet.setBitmap(bitmapData);
        break;
    }
    return packet;
}

double TrackingPage::packetSeconds() const
{
    return replaySeconds >= 0 ? replaySeconds : history->streamSeconds();
}

void TrackingPage::showRecordedPacket(const RecordedPacket &packet, bool withBitmaps)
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

// A replay needs no camera: the session's Replaying state keeps the page usable while
// disconnected too, its camera actions refused. No stream or replay runs before it, so the
// displays are as the last stop left them.
void TrackingPage::replayStarted()
{
    startDisplays();
}

void TrackingPage::replayMoved()
{
    history->clearHistory();
}

// The start of a stream or a replay: the packet rate and the history start afresh, and the value
// labels keep their sizes.
void TrackingPage::startDisplays()
{
    holdValueLabelSizes(true);
    display->streamStarted();
    history->streamStarted();
}

// The end of a stream or a replay: the last packet drawn, the packet rate gone, the plot free to
// drag and zoom if the stream or replay drew it, and the value labels free to size themselves.
void TrackingPage::stopDisplays()
{
    trackingPending = false;
    display->flush();
    history->flush();
    tuning->flush();
    tuning->setLive(false);
    if (!statisticsAxesWaiting || !histogramAxesWaiting) {
        ui->colorStatisticsView->setInteraction(QCP::iRangeDrag, true);
        ui->colorStatisticsView->setInteraction(QCP::iRangeZoom, true);
    }
    statisticsAxesWaiting = true;
    histogramAxesWaiting = true;
    display->streamStopped();
    holdValueLabelSizes(false);
}

void TrackingPage::replayStopped()
{
    stopDisplays();
}
