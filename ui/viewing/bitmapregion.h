#pragma once
// The tracked region as the camera's 80 x 60 bitmap shows it: its pixel count, bounding box and
// centroid, in bitmap pixels. RegionMarker draws the box and a cross at the centroid where the
// bitmap layer shows them (with the layer's scale to the frame), over every layer but the
// selection.

#include "trakeye_records.h"

#include <QPointF>
#include <QRect>

class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsScene;

struct BitmapRegion {
    int pixels = 0;
    QRect box;        // set pixels, corners inclusive; empty when none is set
    QPointF centroid; // mean of the set pixels' centres (pixel (x, y) covers x..x+1, y..y+1)
};

BitmapRegion bitmapRegion(const Trakeye_image_data_t &bitmap);

class RegionMarker
{
public:
    // The items go into the bitmap layer's scene, stacked under `above` (on top when it is null).
    RegionMarker(QGraphicsItem *bitmapLayer, QGraphicsItem *above);
    RegionMarker(const RegionMarker &) = delete;
    RegionMarker &operator=(const RegionMarker &) = delete;

    void show(const BitmapRegion &region);
    void clear();
    bool isShown() const;
    QRectF box() const;     // in bitmap pixels
    QPointF centre() const; // in bitmap pixels

private:
    QGraphicsItem *layer;
    QGraphicsRectItem *frame;
    QGraphicsLineItem *across;
    QGraphicsLineItem *down;
};
