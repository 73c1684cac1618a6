// The Viewing page's threshold lab and Live View: building them into the page, what the lab is
// given (the frame, the selection, the camera's tracking window and colour space), Apply to
// Camera through the Options page, and the Live View toggle with its frames a second.

#include "viewingpage.h"

#include "bitmapregion.h"
#include "commandrunner.h"
#include "imagelayers.h"
#include "laboverlays.h"
#include "liveview.h"
#include "myqgraphicsscene.h"
#include "camerasettings.h"
#include "picturereplay.h"
#include "thresholdlab.h"
#include "ui_mainwindow.h"

#include <QGraphicsPixmapItem>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

void ViewingPage::setUpLabAndLiveView()
{
    // The lab beside the page's controls, shown by its button under Track Selection (hidden, the
    // image view keeps the page's width); the Live View toggle at the foot of Send Frame Control,
    // whose resolution it uses.
    lab = new ThresholdLab(this);
    lab->hide();
    ui->viewingTabLayout->addWidget(lab);
    labButton = new QPushButton(tr("Threshold Lab"), this);
    labButton->setObjectName(QStringLiteral("thresholdLabButton"));
    labButton->setCheckable(true);
    labButton->setToolTip(tr("Show the threshold lab: see at once which pixels a colour range tracks"));
    ui->trackingControlLayout->addWidget(labButton);
    auto *liveRow = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(liveRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    liveButton = new QPushButton(tr("Live View"), liveRow);
    liveButton->setObjectName(QStringLiteral("liveViewButton"));
    liveButton->setCheckable(true);
    liveButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    liveButton->setToolTip(tr("Fetch frames and the tracking bitmap again and again (%1)")
                               .arg(liveButton->shortcut().toString(QKeySequence::NativeText)));
    liveRate = new QLabel(liveRow);
    liveRate->setObjectName(QStringLiteral("liveViewRateLabel"));
    rowLayout->addWidget(liveButton);
    rowLayout->addWidget(liveRate, 1);
    ui->sendFrameControlLayout->addWidget(liveRow);
    liveStatus = new QLabel;
    liveStatus->setObjectName(QStringLiteral("liveViewStatusLabel"));
    liveStatus->hide();

    overlays = std::make_unique<LabOverlays>(scene, selectionLayer);
    overlays->setVisible(false);
    marker = std::make_unique<RegionMarker>(bitmapLayer, selectionLayer);
    live = new LiveView(runner, layers, marker.get(), this);
    pictures = new PictureReplay(layers, marker.get(), ui->imageView);

    // The lab works on the frame only while it is shown: it gets the frame as it is now when
    // switched on, and each new frame, selection and bitmap while on.
    connect(labButton, &QPushButton::toggled, this, [this](bool on) {
        lab->setVisible(on);
        overlays->setVisible(on);
        if (on) {
            startLabAtCamera();
            showFrameInLab(labFrameSpace);
        } else {
            lab->stopPicking();
        }
    });
    connect(liveButton, &QPushButton::toggled, this, &ViewingPage::toggleLiveView);
    connect(ui->sfHResComboBox, &QComboBox::currentIndexChanged, live,
            [this] { live->setResolution(ui->sfHResComboBox->currentIndex(), ui->sfVResComboBox->currentIndex()); });
    connect(ui->sfVResComboBox, &QComboBox::currentIndexChanged, live,
            [this] { live->setResolution(ui->sfHResComboBox->currentIndex(), ui->sfVResComboBox->currentIndex()); });
    connect(live, &LiveView::runningChanged, this, &ViewingPage::showLiveRunning);
    // A session's pictures give way to the camera's own.
    connect(live, &LiveView::runningChanged, pictures, [this](bool running) {
        if (running)
            pictures->close();
    });
    connect(pictures, &PictureReplay::frameShown, this, [this] { showFrameInLab(ColourSpace::Rgb); });
    connect(live, &LiveView::rateChanged, this, &ViewingPage::showLiveRate);
    connect(live, &LiveView::frameReceived, this, [this] {
        showFrameInLab(cameraColourSpace());
    });
    connect(live, &LiveView::bitmapReceived, this, [this](const Trakeye_image_data_t &bitmap) {
        // Compared only while the lab is shown and holds what the camera tracks with.
        if (labButton->isChecked() && labMatchesCamera())
            lab->showCameraBitmap(bitmap);
    });
    connect(lab, &ThresholdLab::overlaysChanged, this, [this] {
        overlays->show(lab->maskOverlay(), lab->diffOverlay(), frameLayer->boundingRect().size());
    });
    connect(lab, &ThresholdLab::applyRequested, this, &ViewingPage::applyLab);
    connect(lab, &ThresholdLab::pickingChanged, this, &ViewingPage::setPicking);
    connect(scene, &MyQGraphicsScene::pressed, this, &ViewingPage::pickAt);
    connect(cameraSettings, &CameraSettings::acceptedChanged, lab, [this] {
        if (lab->colourSpace() != cameraColourSpace())
            lab->setColourSpace(cameraColourSpace());
    });
    // The tracking window may have changed on the Options page.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this] {
        if (labButton->isChecked())
            syncLabWithCamera();
    });
}

// The frame layer's picture (or none) becomes the lab's frame, with the selection and the camera's
// tracking window, while the lab is shown. `space` is what the picture's channels carry.
void ViewingPage::showFrameInLab(ColourSpace space)
{
    labFrameSpace = space;
    if (labButton->isChecked()) {
        syncLabWithCamera();
        lab->setFrame(layers->frameImage(), space, layers->selectedRegion());
    }
    setPicking(lab->picking());
}

// The lab opens where the camera is: its thresholds, filters, window and colour space.
void ViewingPage::startLabAtCamera()
{
    const RememberedSettings &last = cameraSettings->accepted();
    TrackingRule rule;
    for (int i = 0; i < 6; ++i)
        rule.thresholds[size_t(i)] = last.lastTrackingParameters[i];
    rule.noiseFilter = last.lastNoiseFilter;
    rule.inverted = last.lastInvertedFilterOn;
    const int *w = last.lastTrackingWindow;
    rule.window = {w[0], w[1], w[2], w[3]};
    lab->startAt(rule, cameraColourSpace());
}

void ViewingPage::syncLabWithCamera()
{
    const int *w = cameraSettings->accepted().lastTrackingWindow;
    lab->setTrackingWindow({w[0], w[1], w[2], w[3]});
}

bool ViewingPage::labMatchesCamera() const
{
    const RememberedSettings &last = cameraSettings->accepted();
    const TrackingRule rule = lab->rule();
    for (int i = 0; i < 6; ++i)
        if (rule.thresholds[size_t(i)] != last.lastTrackingParameters[i])
            return false;
    return rule.noiseFilter == last.lastNoiseFilter && rule.inverted == last.lastInvertedFilterOn
           && lab->colourSpace() == cameraColourSpace();
}

// Each setting goes through its Options page slot, so the page's controls and remembered values
// follow; one the camera refuses (or a busy window) ends the apply, its slot having said why. The
// filters and the colour space are sent only where they differ from what the camera holds.
void ViewingPage::applyLab()
{
    syncLabWithCamera();
    const TrackingRule rule = lab->rule();
    const RememberedSettings &last = cameraSettings->accepted();
    const bool yCbCr = lab->colourSpace() == ColourSpace::YCbCr;
    if (last.lastColorTracking != yCbCr && !cameraSettings->applyColourTracking(yCbCr))
        return;
    if (!cameraSettings->applyThresholds(rule.thresholds))
        return;
    if (last.lastNoiseFilter != rule.noiseFilter && !cameraSettings->applyNoiseFilter(rule.noiseFilter))
        return;
    if (last.lastInvertedFilterOn != rule.inverted && !cameraSettings->applyInvertedFilter(rule.inverted))
        return;
    Trakeye_image_data_t bitmap = {};
    if (fetchBitmap(&bitmap))
        lab->showCameraBitmap(bitmap);
}

bool ViewingPage::openSessionPictures(const QString &path)
{
    stopLiveView();
    QString error;
    if (!pictures->open(path, &error)) {
        QMessageBox::warning(window(), tr("Open Recording"),
                             tr("Cannot show the pictures of %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    return true;
}

void ViewingPage::toggleLiveView(bool on)
{
    if (on) {
        live->setResolution(ui->sfHResComboBox->currentIndex(), ui->sfVResComboBox->currentIndex());
        live->start();
    } else if (live->transferInFlight() && runner->tryEnterBusy(tr("Live View Error"))) {
        // The frame in flight is broken off: the camera is free at once.
        runner->stopBackgroundLoop(live);
        runner->returnToReady();
    } else {
        live->stop();
    }
}

void ViewingPage::stopLiveView()
{
    live->stopAndWait();
}

void ViewingPage::showLiveRunning(bool running)
{
    const QSignalBlocker block(liveButton);
    liveButton->setChecked(running);
    liveStatus->setVisible(running);
    if (running)
        showLiveRate(0);
    else
        liveRate->clear();
}

void ViewingPage::showLiveRate(double framesPerSecond)
{
    // A large frame takes many seconds on the line: its rate reads as seconds a frame.
    QString rate;
    if (framesPerSecond >= 1)
        rate = tr("%1 frames/s").arg(QLocale().toString(framesPerSecond, 'f', 1));
    else if (framesPerSecond > 0)
        rate = tr("%1 s per frame").arg(QLocale().toString(1 / framesPerSecond, 'f', 0));
    liveRate->setText(live->isRunning() ? rate : QString());
    liveStatus->setText(rate.isEmpty() ? tr("Live View") : tr("Live View %1").arg(rate));
}

// While Pick is held a click in the view picks the pixel's colour instead of starting a selection.
void ViewingPage::setPicking(bool on)
{
    const bool hasFrame = !layers->frameImage().isNull();
    ui->imageView->setDragMode(on || !hasFrame ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
    if (on)
        ui->imageView->viewport()->setCursor(Qt::CrossCursor);
    else
        ui->imageView->viewport()->unsetCursor();
}

void ViewingPage::pickAt(const QPointF &scenePosition)
{
    if (!lab->picking())
        return;
    const QPointF position = frameLayer->mapFromScene(scenePosition);
    lab->pick(QPoint(int(std::floor(position.x())), int(std::floor(position.y()))));
}
