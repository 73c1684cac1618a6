/*
 * Cuts a region out of a frame, converts its pixels to the wanted colour space and counts each
 * channel's values from that same converted copy.
 */
#include "regionchannels.h"

namespace {

QRect clippedRegion(const QImage &frame, const QRect &region)
{
    return region.isEmpty() ? frame.rect() : region.intersected(frame.rect());
}

} // namespace

QImage regionInSpace(const QImage &frame, const QRect &region, ColourSpace frameSpace, ColourSpace space)
{
    if (frame.isNull())
        return QImage();
    // copy() gives an image of its own, so the loop below can overwrite pixels without touching
    // the caller's frame; 32-bit RGB lets each row be read as QRgb.
    QImage image = frame.copy(clippedRegion(frame, region)).convertToFormat(QImage::Format_RGB32);
    if (frameSpace == space)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // In YCbCr, red, green and blue hold Cr, Y and Cb.
            const std::array<int, 3> v = pixelChannels(line[x], frameSpace, space);
            line[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    return image;
}

ChannelCounts channelCounts(const QImage &frame, const QRect &region, ColourSpace frameSpace, ColourSpace space)
{
    // A null frame gives an image of height 0, so the counts stay zero.
    ChannelCounts counts = {};
    const QImage image = regionInSpace(frame, region, frameSpace, space);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++counts[0][size_t(qRed(line[x]))];
            ++counts[1][size_t(qGreen(line[x]))];
            ++counts[2][size_t(qBlue(line[x]))];
        }
    }
    return counts;
}
