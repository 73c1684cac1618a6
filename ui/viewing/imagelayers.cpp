#include "imagelayers.h"

#include "frameimage.h"
#include "liveframe.h"
#include "myqgraphicsscene.h"
#include "ui_mainwindow.h"
#include "viewnavigator.h"

#include <QBitmap>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QPen>

#include <cmath>

ImageLayers::ImageLayers(Ui_MainWindow *form, MyQGraphicsScene *imageScene, QGraphicsPixmapItem *frameLayer,
                         QGraphicsPixmapItem *bitmapLayer, QGraphicsRectItem *selectionLayer,
                         QPainterPath *lastSelectionArea, QObject *parent)
    : QObject(parent), ui(form), scene(imageScene), frameItem(frameLayer), bitmapItem(bitmapLayer),
      selectionItem(selectionLayer), lastArea(lastSelectionArea), live(new LiveFrame(this)),
      navigation(new ViewNavigator(form->imageView, this))
{
    // The selection's outline stays one screen pixel wide however far a small frame is enlarged,
    // so it never hides the pixels at the selection's edge.
    QPen outline = selectionItem->pen();
    outline.setCosmetic(true);
    selectionItem->setPen(outline);
}

ImageLayers::~ImageLayers() = default;

void ImageLayers::fitTo(const QRectF &rectangle)
{
    navigation->showSceneRect(rectangle);
}

// The bitmap's transform becomes a pure scale from its own size to the frame's.
void ImageLayers::scaleBitmapTo(const QSizeF &frameSize)
{
    // An 80 x 60 bitmap under a 640 x 480 frame is scaled by 8 both ways. An empty bitmap has no
    // size to divide by and keeps its transform.
    const QRectF bitmap = bitmapItem->boundingRect();
    if (bitmap.isEmpty())
        return;
    bitmapItem->setTransform(QTransform::fromScale(frameSize.width() / bitmap.width(),
                                                   frameSize.height() / bitmap.height()));
}

void ImageLayers::setSelection(const QRect &rectangle, bool enabled)
{
    selectionItem->setRect(rectangle);
    selectionEnabled = enabled;
    ui->trackSelectionButton->setEnabled(enabled && cameraAvailable);
    ui->clearSelectionButton->setEnabled(enabled);
    emit selectionChanged(selectedRegion());
}

void ImageLayers::showFrame(const QPixmap &picture)
{
    // Tells finishLiveFrame() that the view saved by startLiveFrame() no longer fits the layers.
    if (live->isRunning())
        layersChangedDuringLive = true;
    frameItem->setPixmap(picture);
    frame = picture.toImage();
    frameShown = QDateTime::currentDateTime();
    ui->actionSave_Frame->setEnabled(true);
    ui->actionClear_Frame->setEnabled(true);
    ui->sentFrameOpacitySpinBox->setEnabled(true);
    setSelection(QRect(0, 0, 0, 0), false);
    ui->imageView->setDragMode(QGraphicsView::RubberBandDrag);
    if (!bitmapItem->pixmap().isNull())
        scaleBitmapTo(frameItem->boundingRect().size());
    fitTo(frameItem->sceneBoundingRect());
}

void ImageLayers::showLiveFrame(const QImage &picture)
{
    // The first frame, or one of another size, takes the full path, because the old selection and
    // fit refer to the former size.
    if (frame.isNull() || frame.size() != picture.size()) {
        showFrame(QPixmap::fromImage(picture));
        return;
    }
    frameItem->setPixmap(QPixmap::fromImage(picture));
    frame = picture;
}

void ImageLayers::showBitmap(const QPixmap &bitmap)
{
    bitmapItem->setPixmap(bitmap);
    bitmapShown = QDateTime::currentDateTime();
    ui->actionSave_Bitmap->setEnabled(true);
    ui->actionClear_Bitmap->setEnabled(true);
    ui->sentBitmapOpacitySpinBox->setEnabled(true);
    // With no frame the bitmap is shown at its own size, so a scale left from an earlier frame has
    // to be removed.
    if (frameItem->pixmap().isNull())
        bitmapItem->setTransform(QTransform());
    else
        scaleBitmapTo(frameItem->boundingRect().size());
    fitTo(bitmapItem->sceneBoundingRect());
}

void ImageLayers::clearFrame()
{
    if (live->isRunning())
        layersChangedDuringLive = true;
    frameItem->setPixmap(QPixmap());
    frame = QImage();
    ui->actionSave_Frame->setEnabled(false);
    ui->actionClear_Frame->setEnabled(false);
    ui->sentFrameOpacitySpinBox->setEnabled(false);
    setSelection(QRect(0, 0, 0, 0), false);
    // Without a frame there are no pixels to select, so the rubber band is off until showFrame()
    // enables it again.
    ui->imageView->setDragMode(QGraphicsView::NoDrag);
    // The bitmap was scaled to the frame that is now gone; it returns to its own size before the
    // view is fitted to it.
    if (!bitmapItem->pixmap().isNull()) {
        bitmapItem->setTransform(QTransform());
        fitTo(bitmapItem->sceneBoundingRect());
    }
}

void ImageLayers::clearBitmap()
{
    bitmapItem->setPixmap(QPixmap());
    ui->actionSave_Bitmap->setEnabled(false);
    ui->actionClear_Bitmap->setEnabled(false);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
}

void ImageLayers::clearSelection()
{
    clearBitmap();
    setSelection(QRect(0, 0, 0, 0), false);
}

void ImageLayers::updateSelection()
{
    const QPainterPath area = scene->selectionArea();
    // The scene keeps its selection area until a new band is drawn, so an area equal to the last
    // one means that no band was drawn since.
    if (area == *lastArea) {
        setSelection(QRect(0, 0, 0, 0), false);
        return;
    }
    *lastArea = area;
    const QRect picture = frameItem->boundingRect().normalized().toAlignedRect();
    // toAlignedRect() rounds outward, so partly covered pixels count. On a 640 x 480 frame, a band
    // from (-10.5, 20.2) to (100.3, 50.7) becomes columns -11 to 100 and rows 20 to 50, and
    // clipping leaves 101 x 31 pixels at (0, 20).
    const QRect selected = frameItem->mapRectFromScene(area.boundingRect()).normalized().toAlignedRect();
    const QRect clipped = selected.intersected(picture);
    setSelection(clipped.isEmpty() ? QRect(0, 0, 0, 0) : QRect(clipped.left(), clipped.top(), clipped.width(), clipped.height()),
                 true);
}

void ImageLayers::setCameraAvailable(bool available)
{
    cameraAvailable = available;
    ui->trackSelectionButton->setEnabled(selectionEnabled && cameraAvailable);
}

void ImageLayers::reset()
{
    selectionEnabled = false;
    finishLiveFrame(false);
    bitmapItem->setPixmap(QPixmap());
    frameItem->setPixmap(QPixmap());
    frame = QImage();
}

QRect ImageLayers::selectedRegion() const
{
    // rect() is the bare rectangle; boundingRect() could include the outline's width and enlarge
    // the region.
    const QRectF rectangle = selectionItem->rect();
    return QRect(qRound(rectangle.left()), qRound(rectangle.top()), qRound(rectangle.width()), qRound(rectangle.height()));
}

void ImageLayers::startLiveFrame(const uint16_t *buffer, int width, int height, const std::atomic<uint64_t> *columns,
                                 const std::atomic<uint64_t> *total)
{
    sceneRectBeforeLive = scene->sceneRect();
    bitmapTransformBeforeLive = bitmapItem->transform();
    layersChangedDuringLive = false;
    live->start(frameItem, buffer, width, height, columns, total, frame);
    if (!bitmapItem->pixmap().isNull())
        scaleBitmapTo(QSizeF(width, height));
    fitTo(QRectF(0, 0, width, height));
}

void ImageLayers::finishLiveFrame(bool keep)
{
    // Makes a second call harmless: once stopped, the saved view is not applied again over later
    // changes.
    if (!live->isRunning())
        return;
    live->stop();
    // When kept, the view and the bitmap's scale stay as startLiveFrame() set them for the new
    // frame's size.
    if (keep)
        return;
    // If no frame was opened or cleared meanwhile, the saved view still applies. Otherwise the
    // view is fitted to the frame if there is one, else to the bitmap; with both layers empty it
    // stays as it is.
    if (!layersChangedDuringLive) {
        bitmapItem->setTransform(bitmapTransformBeforeLive);
        fitTo(sceneRectBeforeLive);
    } else if (!frameItem->pixmap().isNull()) {
        // The frame layer opened meanwhile: the bitmap over it at its size.
        scaleBitmapTo(frameItem->boundingRect().size());
        fitTo(frameItem->sceneBoundingRect());
    } else if (!bitmapItem->pixmap().isNull()) {
        bitmapItem->setTransform(QTransform());
        fitTo(bitmapItem->sceneBoundingRect());
    }
}

QString ImageLayers::pixelText(const QPointF &scenePosition) const
{
    const QImage &picture = live->isRunning() ? live->image() : frame;
    const QPointF position = frameItem->mapFromScene(scenePosition);
    // Rounding down keeps positions just outside the picture out: -0.4 becomes -1, where a plain
    // conversion to int would give column 0.
    const int x = int(std::floor(position.x())), y = int(std::floor(position.y()));
    if (picture.isNull() || !picture.rect().contains(x, y))
        return QString();
    // Columns not yet drawn hold only the placeholder grey, so the position is given without a
    // colour.
    if (live->isRunning() && x >= live->drawnColumns())
        return tr("x %1, y %2").arg(x).arg(y);
    const QRgb pixel = picture.pixel(x, y);
    return tr("x %1, y %2: R %3 G %4 B %5").arg(x).arg(y).arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

QPixmap ImageLayers::bitmapOverlay(const Trakeye_image_data_t &bitmap)
{
    QPixmap overlay = QPixmap::fromImage(bitmapToImage(bitmap, qRgb(0, 0, 255), qRgb(0, 0, 0)));
    // Black pixels become transparent in the mask, which is why the bitmap is first rendered with
    // black as its second colour.
    overlay.setMask(overlay.createMaskFromColor(Qt::black, Qt::MaskInColor));
    return overlay;
}
