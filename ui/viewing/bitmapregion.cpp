#include "bitmapregion.h"

#include <QBrush>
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
    int x1 = 80, y1 = 60, x2 = -1, y2 = -1;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (bitmap.bitmap[y * 10 + x / 8] & (0x80 >> (x % 8))) {
                ++region.pixels;
                sumX += x + 0.5;
                sumY += y + 0.5;
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (region.pixels > 0) {
        region.box = QRect(QPoint(x1, y1), QPoint(x2, y2));
        region.centroid = QPointF(sumX / region.pixels, sumY / region.pixels);
    }
    return region;
}

RegionMarker::RegionMarker(QGraphicsItem *bitmapLayer)
    : frame(new QGraphicsRectItem(bitmapLayer)), across(new QGraphicsLineItem(bitmapLayer)),
      down(new QGraphicsLineItem(bitmapLayer))
{
    // One screen pixel wide at any scale, drawn at full strength over the half-transparent bitmap.
    QPen pen(QColor(255, 230, 0), 2);
    pen.setCosmetic(true);
    frame->setPen(pen);
    frame->setBrush(Qt::NoBrush);
    across->setPen(pen);
    down->setPen(pen);
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(frame), static_cast<QGraphicsItem *>(across),
                                static_cast<QGraphicsItem *>(down)}) {
        item->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
        item->setVisible(false);
    }
}

void RegionMarker::show(const BitmapRegion &region)
{
    if (region.pixels == 0) {
        clear();
        return;
    }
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
    return QPointF(down->line().x1(), across->line().y1());
}
