/*
 * Turns the pixels of a selected image region into a minimum and maximum for each colour channel.
 * selectionThresholds runs the steps: regionStatistics measures the region, then
 * trackingThresholds spreads each mean by its deviation times confidenceCoefficient. No state is
 * kept between calls, and a region without pixels stops before the second step.
 */
#include "trackselection.h"

#include <algorithm>
#include <cmath>

namespace {
// The channels of a pixel's 32-bit ARGB value: red bits 23-16, green 15-8, blue 7-0.
std::array<double, 3> channels(QRgb pixel)
{
    return {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
}
}

RegionStatistics regionStatistics(const QImage &region)
{
    RegionStatistics statistics;
    if (region.isNull())
        return statistics;
    // The loops read each scan line as an array of QRgb, which needs a 32-bit format; ARGB32 also
    // leaves the colours unmultiplied by alpha.
    const QImage image = region.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    statistics.pixels = qsizetype(width) * height;
    if (statistics.pixels == 0)
        return statistics;
    const double count = double(statistics.pixels);

    std::array<double, 3> sums = {};
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto values = channels(line[x]);
            for (int c = 0; c < 3; ++c)
                sums[c] += values[c];
        }
    }
    for (int c = 0; c < 3; ++c)
        statistics.mean[c] = sums[c] / count;

    // The differences need the finished means, hence a second pass: values 10 and 20 have mean 15,
    // squares summing to 50 and deviation 5.
    std::array<double, 3> squares = {};
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto values = channels(line[x]);
            for (int c = 0; c < 3; ++c)
                squares[c] += (values[c] - statistics.mean[c]) * (values[c] - statistics.mean[c]);
        }
    }
    for (int c = 0; c < 3; ++c)
        statistics.deviation[c] = std::sqrt(squares[c] / count);
    return statistics;
}

double confidenceCoefficient(double level)
{
    // Level 75 gives 2 and level 0 still gives 1; at 100 the divisor would be 0.
    return std::sqrt(1.0 / (1.0 - level / 100.0));
}

std::array<int, 6> trackingThresholds(const RegionStatistics &statistics, double level)
{
    const double k = confidenceCoefficient(level);
    std::array<int, 6> thresholds = {};
    for (int c = 0; c < 3; ++c) {
        // Rounding outward never narrows the range: mean 100.5, deviation 2 and k 2 give 96.5 to
        // 104.5, stored as 96 and 105.
        const double low = std::floor(statistics.mean[c] - k * statistics.deviation[c]);
        const double high = std::ceil(statistics.mean[c] + k * statistics.deviation[c]);
        thresholds[2 * c] = int(std::max(low, 0.0));
        thresholds[2 * c + 1] = int(std::min(high, 255.0));
    }
    return thresholds;
}

std::optional<std::array<int, 6>> selectionThresholds(const QImage &region, double level)
{
    const RegionStatistics statistics = regionStatistics(region);
    if (statistics.pixels == 0)
        return std::nullopt;
    return trackingThresholds(statistics, level);
}
