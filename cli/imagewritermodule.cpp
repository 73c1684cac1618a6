// The tool's image writer module: the window's image saving (frameimage.h) behind the plain
// functions of imagewritermodule.h, so that only a job writing such a file loads Qt Gui.

#include "imagewritermodule.h"

#include "frameimage.h"

#include <QImage>
#include <QImageWriter>

#include <cstring>

namespace {
void copyText(const QByteArray &text, char *target, int size)
{
    if (size <= 0)
        return;
    const int length = qMin(int(text.size()), size - 1);
    std::memcpy(target, text.constData(), size_t(length));
    target[length] = 0;
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) int trakeyeImageFormats(char *text, int size)
{
    const QByteArray formats = QImageWriter::supportedImageFormats().join(", ");
    copyText(formats, text, size);
    return int(formats.size());
}

__attribute__((visibility("default"))) int trakeyeCanWriteImage(const char *format)
{
    return canWriteImageFormat(QByteArray(format)) ? 1 : 0;
}

__attribute__((visibility("default"))) int trakeyeSaveImage(const unsigned char *rgb, int width, int height,
                                                             const char *path, char *error, int errorSize)
{
    // Opaque RGB32, as the window saves a frame.
    const QImage picture = QImage(rgb, width, height, 3 * width, QImage::Format_RGB888)
                               .convertToFormat(QImage::Format_RGB32);
    QString reason;
    if (saveImage(picture, QString::fromLocal8Bit(path), &reason))
        return 1;
    copyText(reason.toLocal8Bit(), error, errorSize);
    return 0;
}

} // extern "C"
