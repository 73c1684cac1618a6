/*
 * Reduces a tracking bitmap to its pixel count, bounding box and centroid, and marks that region
 * in the graphics scene. bitmapRegion() makes one pass over the bits, and RegionMarker::show()
 * turns the result into a rectangle and two crossing lines. The marker keeps no copy of the
 * region: box() and centre() read it back from the items' geometry. clear() only hides the items,
 * so both still return the last region drawn; isShown() tells whether it is on screen.
 */
#include "bitmapregion.h"

#include <QBrush>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsScene>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

namespace {
constexpr double crossArm = 2.0; // bitmap pixels either side of the centroid
}

BitmapRegion bitmapRegion(const Trakeye_image_data_t &bitmap)
{
    BitmapRegion region;
    // The bounds start inverted, outside the bitmap on the opposite sides, so the first set pixel
    // replaces all four.
    int x1 = 80, y1 = 60, x2 = -1, y2 = -1;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (bitmapBit(bitmap, y, x)) {
                ++region.pixels;
                // Half a pixel is added so that the mean refers to pixel centres: a lone pixel at
                // (10, 20) gives the centroid (10.5, 20.5).
                sumX += x + 0.5;
                sumY += y + 0.5;
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    // Without a set pixel the mean would divide by zero and the box would keep its inverted
    // bounds, so the region stays at its defaults.
    if (region.pixels > 0) {
        region.box = QRect(QPoint(x1, y1), QPoint(x2, y2));
        region.centroid = QPointF(sumX / region.pixels, sumY / region.pixels);
    }
    return region;
}

RegionMarker::RegionMarker(QGraphicsItem *bitmapLayer, QGraphicsItem *above)
    : layer(bitmapLayer), frame(new QGraphicsRectItem), across(new QGraphicsLineItem),
      down(new QGraphicsLineItem)
{
    // Two screen pixels wide at any scale, white with a dark edge, so it shows on any colour.
    QPen pen(Qt::white, 2);
    pen.setCosmetic(true);
    frame->setPen(pen);
    frame->setBrush(Qt::NoBrush);
    across->setPen(pen);
    down->setPen(pen);
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(frame), static_cast<QGraphicsItem *>(across),
                                static_cast<QGraphicsItem *>(down)}) {
        // bitmapLayer must already be in a scene when the marker is constructed, as its scene is
        // used here without a check.
        layer->scene()->addItem(item);
        if (above)
            item->stackBefore(above);
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setBlurRadius(0);
        shadow->setOffset(1, 1);
        shadow->setColor(QColor(0, 0, 0, 200));
        item->setGraphicsEffect(shadow);
        item->setVisible(false);
    }
}

void RegionMarker::show(const BitmapRegion &region)
{
    if (region.pixels == 0) {
        clear();
        return;
    }
    // In the bitmap layer's coordinates, as it is scaled now.
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(frame), static_cast<QGraphicsItem *>(across),
                                static_cast<QGraphicsItem *>(down)})
        item->setTransform(layer->sceneTransform());
    // QRect counts both corner pixels in its width, so columns 10 to 12 give a width of 3 and the
    // frame runs from 10 to 13, around the pixels' outer edges.
    frame->setRect(QRectF(region.box.left(), region.box.top(), region.box.width(), region.box.height()));
    const QPointF c = region.centroid;
    across->setLine(c.x() - crossArm, c.y(), c.x() + crossArm, c.y());
    down->setLine(c.x(), c.y() - crossArm, c.x(), c.y() + crossArm);
    frame->setVisible(true);
    across->setVisible(true);
    down->setVisible(true);
}

void RegionMarker::clear()
{
    frame->setVisible(false);
    across->setVisible(false);
    down->setVisible(false);
}

bool RegionMarker::isShown() const
{
    return frame->isVisible();
}

QRectF RegionMarker::box() const
{
    return frame->rect();
}

QPointF RegionMarker::centre() const
{
    // The vertical line has the centroid's x at both ends and the horizontal one its y, so one end
    // of each is enough.
    return QPointF(down->line().x1(), across->line().y1());
}
