#pragma once
// The tracking view's picture: 160 x 120 pixels, the camera's tracking resolution.

#include "trakeye_records.h"

class QPixmap;

namespace TrackingDisplay {

// Paints `pixmap` (160 x 120) afresh: black; with a bitmap, each of its tracked pixels as a blue
// 2 x 2 block; with a tracking result, its bounding box in red (corners inclusive) and its
// centroid as a white point, or the green text "Tracking Colors Lost" when nothing was tracked.
// Either may be null.
void paint(QPixmap *pixmap, const Trakeye_image_data_t *bitmap, const Trakeye_tracking_data_t *tracking);

} // namespace TrackingDisplay
