#include "frameimage.h"

#include "rgb565.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QRgb rgb565ToRgb(uint16_t value)
{
    const Rgb888 rgb = rgb565ToRgb888(value);
    return qRgb(rgb.red, rgb.green, rgb.blue);
}

QImage frameToImage(const uint16_t *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uint16_t *row = pixels + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = rgb565ToRgb(row[x]);
    }
    return image;
}

QImage bitmapToImage(const Trakeye_image_data_t &image, QRgb tracked, QRgb untracked)
{
    // With a transparent colour (the window's overlay) the picture keeps an alpha channel.
    const bool opaque = qAlpha(tracked) == 255 && qAlpha(untracked) == 255;
    QImage picture(80, 60, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int row = 0; row < 60; ++row) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(row));
        for (int column = 0; column < 80; ++column) {
            line[column] = bitmapBit(image, row, column) ? tracked : untracked;
        }
    }
    return picture;
}

bool canWriteImageFormat(const QByteArray &format)
{
    static const char *const builtIn[] = {"bmp", "pbm", "pgm", "png", "ppm", "xbm", "xpm"};
    for (const char *name : builtIn) {
        if (format == name)
            return true;
    }
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}

namespace {

// PNG files are written at quality 50 (zlib level 4) unless a level is asked for: about 2.5 times
// faster than Qt's default compression for a few per cent more bytes.
constexpr int defaultPngQuality = 50;

// pngLevel 0 (none) to 9 (smallest file), or -1 for the default above.
void setPngLevel(QImageWriter &writer, int pngLevel)
{
    // The quality of a JPEG or WebP file is its picture's quality: it stays Qt's default.
    if (writer.format() != "png")
        return;
    // Qt's PNG writer takes its compression as 0..100 and uses compression * 9 / 91 as the zlib
    // level: the smallest value of each level.
    if (pngLevel >= 0 && pngLevel <= 9)
        writer.setCompression((91 * pngLevel + 8) / 9);
    else
        writer.setQuality(defaultPngQuality);
}

} // namespace

bool saveImage(const QImage &image, const QString &fileName, QString *error, int pngLevel)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (!canWriteImageFormat(format)) {
        if (error)
            *error = QStringLiteral("unsupported image format \"%1\"").arg(QString::fromLatin1(format));
        return false;
    }
    // Through a temporary file that takes the name only once the image is whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format);
    setPngLevel(writer, pngLevel);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
