/*
 * Shows either the mask or the diff, each stretched over the frame. Whether the diff item holds a
 * picture decides which one appears, and the visible flag can hide both. show() and setVisible()
 * apply the same rule, so they can be called in either order.
 */
#include "laboverlays.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPixmap>

namespace {

void place(QGraphicsPixmapItem *item, const QImage &picture, const QSizeF &frameSize)
{
    item->setPixmap(QPixmap::fromImage(picture));
    // Over a 640 x 480 frame, a 160 x 120 mask is scaled by 4 and an 80 x 60 diff by 8. A null
    // picture empties the item and has no size to divide by.
    if (!picture.isNull())
        item->setTransform(QTransform::fromScale(frameSize.width() / picture.width(),
                                                 frameSize.height() / picture.height()));
}

} // namespace

// The items belong to the scene from here on.
LabOverlays::LabOverlays(QGraphicsScene *scene, QGraphicsItem *above)
    : mask(scene->addPixmap(QPixmap())), diff(scene->addPixmap(QPixmap()))
{
    if (above) {
        mask->stackBefore(above);
        diff->stackBefore(above);
    }
    // Big tracking pixels stay crisp squares, like the camera's bitmap.
    mask->setTransformationMode(Qt::FastTransformation);
    diff->setTransformationMode(Qt::FastTransformation);
}

LabOverlays::~LabOverlays() = default;

void LabOverlays::show(const QImage &maskPicture, const QImage &diffPicture, const QSizeF &frameSize)
{
    // Without a frame there is nothing to scale to, so older pictures are removed too.
    if (frameSize.isEmpty()) {
        clear();
        return;
    }
    place(mask, maskPicture, frameSize);
    place(diff, diffPicture, frameSize);
    mask->setVisible(visible && diffPicture.isNull());
    diff->setVisible(visible && !diffPicture.isNull());
}

void LabOverlays::setVisible(bool on)
{
    // Remembered so that a later show() doesn't reveal overlays that were switched off.
    visible = on;
    mask->setVisible(on && diff->pixmap().isNull());
    diff->setVisible(on && !diff->pixmap().isNull());
}

void LabOverlays::clear()
{
    // The visible flag is left alone, so the next show() still follows the last setVisible().
    mask->setPixmap(QPixmap());
    diff->setPixmap(QPixmap());
}
