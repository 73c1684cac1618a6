#include "lablink.h"

#include "camerasettings.h"
#include "imagelayers.h"
#include "laboverlays.h"
#include "myqgraphicsscene.h"
#include "picturecapture.h"
#include "thresholdlab.h"
#include "ui_mainwindow.h"

#include <QGraphicsPixmapItem>
#include <QPushButton>

#include <cmath>

LabLink::LabLink(Ui_MainWindow *ui, QWidget *page, CameraSettings *settings, ImageLayers *layers,
                 MyQGraphicsScene *scene, QGraphicsPixmapItem *frameItem, LabOverlays *overlays,
                 PictureCapture *capture)
    : QObject(page), ui(ui), settings(settings), layers(layers), frameItem(frameItem), capture(capture),
      labOverlays(overlays)
{
    labPanel = new ThresholdLab(page);
    labPanel->hide();
    ui->viewingTabLayout->addWidget(labPanel);
    button = new QPushButton(tr("Threshold Lab"), page);
    button->setObjectName(QStringLiteral("thresholdLabButton"));
    button->setCheckable(true);
    button->setToolTip(tr("Show the threshold lab: see at once which pixels a colour range tracks"));
    ui->trackingControlLayout->addWidget(button);
    labOverlays->setVisible(false);

    connect(button, &QPushButton::toggled, this, &LabLink::setShown);
    connect(labPanel, &ThresholdLab::overlaysChanged, this, [this] {
        labOverlays->show(labPanel->maskOverlay(), labPanel->diffOverlay(), this->frameItem->boundingRect().size());
    });
    connect(labPanel, &ThresholdLab::applyRequested, this, &LabLink::apply);
    connect(labPanel, &ThresholdLab::pickingChanged, this, &LabLink::setPicking);
    connect(scene, &MyQGraphicsScene::pressed, this, &LabLink::pickAt);
    connect(settings, &CameraSettings::acceptedChanged, labPanel, [this] {
        if (labPanel->colourSpace() != cameraColourSpace())
            labPanel->setColourSpace(cameraColourSpace());
    });
    // The tracking window may have changed on the Options page.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this] {
        if (isShown())
            syncWithCamera();
    });
}

bool LabLink::isShown() const
{
    return button->isChecked();
}

bool LabLink::picking() const
{
    return labPanel->picking();
}

// The lab works on the frame only while it is shown: it gets the frame as it is now when switched
// on, and each new frame, selection and bitmap while on.
void LabLink::setShown(bool on)
{
    labPanel->setVisible(on);
    labOverlays->setVisible(on);
    if (on) {
        startAtCamera();
        showFrame(frameSpace);
    } else {
        labPanel->stopPicking();
    }
}

void LabLink::showFrame(ColourSpace space)
{
    frameSpace = space;
    if (isShown()) {
        syncWithCamera();
        labPanel->setFrame(layers->frameImage(), space, layers->selectedRegion());
    }
    setPicking(labPanel->picking());
}

void LabLink::showCameraFrame()
{
    showFrame(cameraColourSpace());
}

void LabLink::compareCameraBitmap(const Trakeye_image_data_t &bitmap)
{
    if (isShown() && matchesCamera())
        labPanel->showCameraBitmap(bitmap);
}

void LabLink::setSelection(const QRect &region)
{
    if (isShown())
        labPanel->setSelection(region);
}

ColourSpace LabLink::cameraColourSpace() const
{
    return settings->accepted().lastColorTracking ? ColourSpace::YCbCr : ColourSpace::Rgb;
}

// The lab opens where the camera is: its thresholds, filters, window and colour space.
void LabLink::startAtCamera()
{
    const RememberedSettings &last = settings->accepted();
    TrackingRule rule;
    for (int i = 0; i < 6; ++i)
        rule.thresholds[size_t(i)] = last.lastTrackingParameters[i];
    rule.noiseFilter = last.lastNoiseFilter;
    rule.inverted = last.lastInvertedFilterOn;
    const int *w = last.lastTrackingWindow;
    rule.window = {w[0], w[1], w[2], w[3]};
    labPanel->startAt(rule, cameraColourSpace());
}

void LabLink::syncWithCamera()
{
    const int *w = settings->accepted().lastTrackingWindow;
    labPanel->setTrackingWindow({w[0], w[1], w[2], w[3]});
}

bool LabLink::matchesCamera() const
{
    const RememberedSettings &last = settings->accepted();
    const TrackingRule rule = labPanel->rule();
    for (int i = 0; i < 6; ++i)
        if (rule.thresholds[size_t(i)] != last.lastTrackingParameters[i])
            return false;
    return rule.noiseFilter == last.lastNoiseFilter && rule.inverted == last.lastInvertedFilterOn
           && labPanel->colourSpace() == cameraColourSpace();
}

// Each setting goes through the camera settings, so the Options page's controls and remembered
// values follow; one the camera refuses (or a busy window) ends the apply, its box having said
// why. The filters and the colour space are sent only where they differ from what the camera
// holds.
void LabLink::apply()
{
    syncWithCamera();
    const TrackingRule rule = labPanel->rule();
    const RememberedSettings &last = settings->accepted();
    const bool yCbCr = labPanel->colourSpace() == ColourSpace::YCbCr;
    if (last.lastColorTracking != yCbCr && !settings->applyColourTracking(yCbCr))
        return;
    if (!settings->applyThresholds(rule.thresholds))
        return;
    if (last.lastNoiseFilter != rule.noiseFilter && !settings->applyNoiseFilter(rule.noiseFilter))
        return;
    if (last.lastInvertedFilterOn != rule.inverted && !settings->applyInvertedFilter(rule.inverted))
        return;
    Trakeye_image_data_t bitmap = {};
    if (capture->sendBitmap(&bitmap))
        labPanel->showCameraBitmap(bitmap);
}

void LabLink::setPicking(bool on)
{
    const bool hasFrame = !layers->frameImage().isNull();
    ui->imageView->setDragMode(on || !hasFrame ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
    if (on)
        ui->imageView->viewport()->setCursor(Qt::CrossCursor);
    else
        ui->imageView->viewport()->unsetCursor();
}

void LabLink::pickAt(const QPointF &scenePosition)
{
    if (!labPanel->picking())
        return;
    const QPointF position = frameItem->mapFromScene(scenePosition);
    labPanel->pick(QPoint(int(std::floor(position.x())), int(std::floor(position.y()))));
}
