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

// Whether images can be written in `format` (a lower-case file suffix). The formats Qt builds in
// (png, bmp, ppm, pgm, pbm, xbm, xpm) are answered without loading any image plugin; only for
// another suffix are the plugins asked, as they are loaded to write it anyway.
bool canWriteImageFormat(const QByteArray &format);

// Writes the image in the format its file name's suffix names, through a temporary file that
// replaces the named one only once it is complete: a failed save leaves neither a partial file nor
// a damaged earlier file of that name. PNG files are written at zlib level 4 unless pngLevel asks
// for 0 (none) to 9 (smallest file); -1 is that default, about 2.5 times faster than Qt's own for
// a few per cent more bytes. Other formats ignore pngLevel and keep Qt's default quality. On
// failure returns false and, when `error` is given, puts the reason there.
bool saveImage(const QImage &image, const QString &fileName, QString *error = nullptr, int pngLevel = -1);
