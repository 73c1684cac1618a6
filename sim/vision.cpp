/*
 * Works on an image and a window, with no state kept between calls. Tracking takes two passes: the
 * first marks runs of matching pixels in a mask, the second reduces the mask to centroid, bounding
 * box, confidence and bitmap. The mask can then limit the histogram to the tracked pixels. The
 * automatic thresholds build on the means from the statistics.
 */
#include "vision.h"

#include <algorithm>
#include <cmath>

namespace sim {

TrackingResult track(const Image &image, const TrackingWindow &w, const Thresholds &t, bool inverted,
                     int noiseFilter)
{
    TrackingResult result;
    result.mask.assign(size_t(image.width) * size_t(image.height), 0);
    const int lo[3] = {t.redMin, t.greenMin, t.blueMin};
    const int hi[3] = {t.redMax, t.greenMax, t.blueMax};
    for (int y = w.yMin; y <= w.yMax && y < image.height; ++y) {
        int runStart = -1;
        // Goes one column past the window, where match stays false, so a run touching the right
        // edge is closed and written too.
        for (int x = w.xMin; x <= w.xMax + 1; ++x) {
            bool match = false;
            if (x <= w.xMax && x < image.width) {
                const uint8_t *p = image.pixel(x, y);
                match = p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1]
                        && p[2] >= lo[2] && p[2] <= hi[2];
                if (inverted)
                    match = !match;
            }
            if (match && runStart < 0)
                runStart = x;
            if (!match && runStart >= 0) {
                // With noiseFilter 2, a run over columns 10 to 12 ends at x = 13 and is kept (3 >
                // 2); one over 10 and 11 is dropped.
                if (x - runStart > noiseFilter)
                    for (int i = runStart; i < x; ++i)
                        result.mask[size_t(y * image.width + i)] = 1;
                runStart = -1;
            }
        }
    }
    long sumX = 0, sumY = 0;
    int x1 = image.width, y1 = image.height, x2 = -1, y2 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (result.mask[size_t(y * image.width + x)]) {
                ++result.pixels;
                sumX += x;
                sumY += y;
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
                result.bitmap.set(y / 2, x / 2);
            }
    // With nothing tracked the result keeps its zeros; the starting box values, such as x2 = -1,
    // do not get out.
    if (result.pixels > 0) {
        // Half the divisor is added to round to nearest: columns 3 and 4 sum to 7, and (7 + 1) / 2
        // gives 4.
        result.mx = int((sumX + result.pixels / 2) / result.pixels);
        result.my = int((sumY + result.pixels / 2) / result.pixels);
        result.x1 = x1;
        result.y1 = y1;
        result.x2 = x2;
        result.y2 = y2;
        const long area = long(x2 - x1 + 1) * long(y2 - y1 + 1);
        result.confidence = int(std::min<long>(255, result.pixels * 255L / area));
    }
    return result;
}

Statistics statistics(const Image &image, const TrackingWindow &w)
{
    Statistics s;
    for (int c = 0; c < 3; ++c) {
        long counts[256] = {};
        long n = 0;
        double sum = 0, sumSquares = 0;
        // Nothing clips to the image here, unlike in track(), so the window must lie inside it.
        for (int y = w.yMin; y <= w.yMax; ++y)
            for (int x = w.xMin; x <= w.xMax; ++x) {
                const int v = image.pixel(x, y)[c];
                ++counts[v];
                ++n;
                sum += v;
                sumSquares += double(v) * v;
            }
        if (n == 0)
            continue;
        const double mean = sum / double(n);
        s.mean[c] = int(std::lround(mean));
        // Rounding error can push the variance just below zero, where sqrt would give NaN.
        s.stdev[c] = int(std::lround(std::sqrt(std::max(0.0, sumSquares / double(n) - mean * mean))));
        long cumulative = 0;
        int mode = 0;
        bool medianFound = false;
        for (int v = 0; v < 256; ++v) {
            cumulative += counts[v];
            // Takes the lowest value that covers half the pixels: for 10 and 20 the median is 10.
            if (!medianFound && cumulative * 2 >= n) {
                s.median[c] = v;
                medianFound = true;
            }
            if (counts[v] > counts[mode])
                mode = v;
        }
        s.mode[c] = mode;
    }
    return s;
}

std::vector<int> histogram(const Image &image, const TrackingWindow &w, int channel, int exponent,
                           const std::vector<uint8_t> *mask)
{
    const int bins = 1 << exponent;
    std::vector<long> counts(size_t(bins), 0);
    long total = 0;
    for (int y = w.yMin; y <= w.yMax; ++y)
        for (int x = w.xMin; x <= w.xMax; ++x) {
            if (mask && !(*mask)[size_t(y * image.width + x)])
                continue;
            // Keeps the top bits, so exponent must be 0 to 8: with 3, value 200 falls into bin 200
            // >> 5 = 6.
            ++counts[size_t(image.pixel(x, y)[channel] >> (8 - exponent))];
            ++total;
        }
    std::vector<int> values(size_t(bins), 0);
    // Bins round separately, so their sum may miss 255: two bins of one pixel each become 128 and
    // 128.
    if (total > 0)
        for (int i = 0; i < bins; ++i)
            values[size_t(i)] = int((counts[size_t(i)] * 255 + total / 2) / total);
    return values;
}

Thresholds windowThresholds(const Image &image, const TrackingWindow &w, int redRange, int greenRange,
                            int blueRange)
{
    const Statistics s = statistics(image, w);
    Thresholds t;
    const int ranges[3] = {redRange, greenRange, blueRange};
    int lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
        // A mean of 20 with range 30 gives 0 to 50.
        lo[c] = std::clamp(s.mean[c] - ranges[c], 0, 255);
        hi[c] = std::clamp(s.mean[c] + ranges[c], 0, 255);
    }
    t.redMin = lo[0];
    t.redMax = hi[0];
    t.greenMin = lo[1];
    t.greenMax = hi[1];
    t.blueMin = lo[2];
    t.blueMax = hi[2];
    return t;
}

} // namespace sim
