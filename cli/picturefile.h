#pragma once
// The tool's image files, without Qt Gui: a frame or the tracking bitmap as 8-bit RGB, written
// as PNG through libpng, or in any other format Qt writes (bmp, jpg, tiff...) through the image
// writer module (imagewritermodule.cpp), which only a job that writes such a file loads. So a
// job that makes no image, or a PNG, loads no image library of Qt.

#include "trakeye_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// width x height pixels, row after row from the top, 3 bytes (red, green, blue) each.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// A frame buffer of width x height RGB565 values, expanded as the window expands them
// (rgb565.h).
Picture framePicture(const uint16_t *pixels, int width, int height);
// The 80 x 60 tracking bitmap, tracked pixels white on black.
Picture bitmapPicture(const Trakeye_image_data_t &image);

// Whether pictures can be written in `format` (a lower-case file suffix). PNG is answered at
// once; any other format asks the module, loading it and Qt's image plugins.
bool canWritePictureFormat(const QByteArray &format);
// The formats that can be written, comma-separated, for a message.
QString writablePictureFormats();

// Writes the picture in the format the file name's suffix names, through a temporary file that
// takes the name only once it is complete, so a failed save leaves neither a partial file nor a
// damaged earlier file of that name. PNG at zlib level pngLevel (0 none to 9 smallest), or level
// 4 for -1; other formats ignore it. On failure returns false and puts the reason in `error`.
bool savePicture(const Picture &picture, const QString &fileName, QString *error, int pngLevel = -1);
