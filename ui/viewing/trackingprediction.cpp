#include "trackingprediction.h"

#include <algorithm>
#include <cmath>

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// The camera's conversion: Y = (77 R + 150 G + 29 B) >> 8, Cb and Cr around 128, each an
// arithmetic shift of the weighted sum, carried as Cr, Y, Cb.
std::array<int, 3> toYCbCr(int r, int g, int b)
{
    const int luma = (77 * r + 150 * g + 29 * b) >> 8;
    // The shift rounds down, also below zero: for pure red, -43 * 255 = -10965 gives -43, so Cb is
    // 85, with Y 76 and Cr 255.
    const int cb = 128 + ((-43 * r - 85 * g + 128 * b) >> 8);
    const int cr = 128 + ((128 * r - 107 * g - 21 * b) >> 8);
    return {clampByte(cr), clampByte(luma), clampByte(cb)};
}

// An approximate inverse: Cr 255, Y 76, Cb 85 comes back as 254, 0, 0, where the pixel had been
// 255, 0, 0. Strong colours can leave the byte range, so the results are clamped.
std::array<int, 3> toRgb(int cr, int luma, int cb)
{
    const double y = luma, u = cb - 128, v = cr - 128;
    return {clampByte(int(std::lround(y + 1.402 * v))),
            clampByte(int(std::lround(y - 0.344 * u - 0.714 * v))),
            clampByte(int(std::lround(y + 1.772 * u)))};
}

} // namespace

std::array<int, 3> pixelChannels(QRgb pixel, ColourSpace from, ColourSpace to)
{
    // For a YCbCr frame these are Cr, Y and Cb, not colours.
    const int a = qRed(pixel), b = qGreen(pixel), c = qBlue(pixel);
    if (from == to)
        return {a, b, c};
    return to == ColourSpace::YCbCr ? toYCbCr(a, b, c) : toRgb(a, b, c);
}

std::array<int, 6> convertedRanges(const std::array<int, 6> &t, ColourSpace from, ColourSpace to)
{
    if (from == to)
        return t;
    // The conversions are linear but for their rounding and clamping: the corners bound the box,
    // and the grid catches what clamping moves inside it.
    constexpr int steps = 4;
    std::array<int, 6> box = {255, 0, 255, 0, 255, 0};
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            for (int k = 0; k <= steps; ++k) {
                const int a = t[0] + (t[1] - t[0]) * i / steps;
                const int b = t[2] + (t[3] - t[2]) * j / steps;
                const int c = t[4] + (t[5] - t[4]) * k / steps;
                const std::array<int, 3> v = pixelChannels(qRgb(a, b, c), from, to);
                for (int n = 0; n < 3; ++n) {
                    box[size_t(2 * n)] = std::min(box[size_t(2 * n)], v[size_t(n)]);
                    box[size_t(2 * n + 1)] = std::max(box[size_t(2 * n + 1)], v[size_t(n)]);
                }
            }
    return box;
}

TrackingImage trackingImage(const QImage &frame, ColourSpace frameSpace, ColourSpace space)
{
    TrackingImage image;
    if (frame.isNull())
        return image;
    image.channels.resize(size_t(kTrackingWidth) * kTrackingHeight * 3);
    const int width = frame.width(), height = frame.height();
    const bool direct = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32;
    int columns[kTrackingWidth];
    // Takes the frame column under the middle of each grid column. With a frame half as wide as
    // the grid this gives 0, 0, 1, 1 and so on; the result stays below width.
    for (int i = 0; i < kTrackingWidth; ++i)
        columns[i] = int((2LL * i + 1) * width / (2 * kTrackingWidth));
    uint8_t *out = image.channels.data();
    for (int j = 0; j < kTrackingHeight; ++j) {
        const int y = int((2LL * j + 1) * height / (2 * kTrackingHeight));
        const auto *line = direct ? reinterpret_cast<const QRgb *>(frame.constScanLine(y)) : nullptr;
        for (int i = 0; i < kTrackingWidth; ++i, out += 3) {
            const QRgb pixel = line ? line[columns[i]] : frame.pixel(columns[i], y);
            const std::array<int, 3> values = pixelChannels(pixel, frameSpace, space);
            out[0] = uint8_t(values[0]);
            out[1] = uint8_t(values[1]);
            out[2] = uint8_t(values[2]);
        }
    }
    return image;
}

TrackingPrediction predictTracking(const TrackingImage &image, const TrackingRule &rule)
{
    TrackingPrediction prediction;
    // Sized before the null test, so the mask has its full size even without a frame.
    prediction.mask.assign(size_t(kTrackingWidth) * kTrackingHeight, 0);
    if (image.isNull())
        return prediction;
    const std::array<int, 6> &t = rule.thresholds;
    // Clipped so pixel() stays within the grid; a window with its minimum past its maximum tracks
    // nothing.
    const int xMin = std::max(rule.window[0], 0), yMin = std::max(rule.window[1], 0);
    const int xMax = std::min(rule.window[2], kTrackingWidth - 1);
    const int yMax = std::min(rule.window[3], kTrackingHeight - 1);
    for (int y = yMin; y <= yMax; ++y) {
        uint8_t *row = prediction.mask.data() + y * kTrackingWidth;
        int runStart = -1;
        // One step past the window's right edge closes the last run.
        for (int x = xMin; x <= xMax + 1; ++x) {
            bool match = false;
            if (x <= xMax) {
                const uint8_t *p = image.pixel(x, y);
                match = p[0] >= t[0] && p[0] <= t[1] && p[1] >= t[2] && p[1] <= t[3] && p[2] >= t[4]
                        && p[2] <= t[5];
                // Inverting happens inside the window only: pixels beyond it stay untracked either
                // way.
                match = match != rule.inverted;
            }
            if (match && runStart < 0)
                runStart = x;
            if (!match && runStart >= 0) {
                // With a noise filter of 2, a run from x = 10 to 12 is kept and one from 10 to 11
                // is dropped whole.
                if (x - runStart > rule.noiseFilter) {
                    std::fill(row + runStart, row + x, uint8_t(1));
                    prediction.pixels += x - runStart;
                }
                runStart = -1;
            }
        }
    }
    prediction.bitmap = reduceToBitmap(prediction.mask);
    return prediction;
}

Trakeye_image_data_t reduceToBitmap(const std::vector<uint8_t> &mask)
{
    Trakeye_image_data_t bitmap = {};
    if (mask.size() != size_t(kTrackingWidth) * kTrackingHeight)
        return bitmap;
    // One bit stands for 2 by 2 pixels and any of them sets it: pixel x = 5, y = 3 sets row 1,
    // column 2.
    for (int y = 0; y < kTrackingHeight; ++y)
        for (int x = 0; x < kTrackingWidth; ++x)
            if (mask[size_t(y * kTrackingWidth + x)])
                setBitmapBit(bitmap, y / 2, x / 2);
    return bitmap;
}

BitmapAgreement compareBitmaps(const Trakeye_image_data_t &predicted, const Trakeye_image_data_t &camera)
{
    BitmapAgreement agreement;
    for (int y = 0; y < kBitmapHeight; ++y)
        for (int x = 0; x < kBitmapWidth; ++x) {
            const bool p = bitmapBit(predicted, y, x), c = bitmapBit(camera, y, x);
            (p ? (c ? agreement.both : agreement.predictedOnly) : (c ? agreement.cameraOnly : agreement.neither))++;
        }
    return agreement;
}

QImage maskImage(const TrackingPrediction &prediction, QRgb colour)
{
    QImage image(kTrackingWidth, kTrackingHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; a mask of the wrong size then
    // leaves a fully transparent overlay.
    image.fill(Qt::transparent);
    if (prediction.mask.size() != size_t(kTrackingWidth) * kTrackingHeight)
        return image;
    for (int y = 0; y < kTrackingHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uint8_t *row = prediction.mask.data() + y * kTrackingWidth;
        for (int x = 0; x < kTrackingWidth; ++x)
            if (row[x])
                line[x] = colour;
    }
    return image;
}

// One image pixel stands for one bitmap bit, and so for 2 by 2 tracking pixels, unlike the finer
// image of maskImage().
QImage diffImage(const Trakeye_image_data_t &predicted, const Trakeye_image_data_t &camera,
                 const DiffColours &colours)
{
    QImage image(kBitmapWidth, kBitmapHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < kBitmapHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kBitmapWidth; ++x) {
            const bool p = bitmapBit(predicted, y, x), c = bitmapBit(camera, y, x);
            // Where neither has a bit, the pixel stays transparent.
            if (p || c)
                line[x] = p && c ? colours.both : p ? colours.predictedOnly : colours.cameraOnly;
        }
    }
    return image;
}
