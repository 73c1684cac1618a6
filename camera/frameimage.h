#pragma once
// Conversions between the camera's pictures and QImage, shared by the window's Save Frame and
// Save Bitmap and by the command-line tool, so both write the same pixels.

#include "trakeye_records.h"

#include <QImage>
#include <QString>

#include <cstdint>

// One RGB565 pixel (red bits 15-11, green 10-5, blue 4-0) expanded to 8 bits per channel with
// truncating integer arithmetic: channel * 255 / 31 (red, blue) or / 63 (green), alpha 255.
QRgb rgb565ToRgb(uint16_t value);

// A frame buffer of width x height RGB565 values, row after row from the top, as an opaque
// RGB32 image. A null image for a null buffer or a non-positive size.
QImage frameToImage(const uint16_t *pixels, int width, int height);

// The 80 x 60 tracking bitmap, tracked pixels in `tracked`, the others in `untracked`. The image
// has an alpha channel when either colour is not opaque (qRgba(0, 0, 0, 0) for a see-through
// overlay).
QImage bitmapToImage(const Trakeye_image_data_t &image, QRgb tracked = qRgb(255, 255, 255),
                     QRgb untracked = qRgb(0, 0, 0));

// Writes the image in the format its file name's suffix names. On failure returns false and, when
// `error` is given, puts the reason there.
bool saveImage(const QImage &image, const QString &fileName, QString *error = nullptr);
