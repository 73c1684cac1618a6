#pragma once
// Tracking thresholds from a selected region of the frame: the mean and the population standard
// deviation of each colour channel over the region's pixels, and for a confidence level p per cent
// a range of k = 1 / sqrt(1 - p / 100) deviations on either side of the mean (by Chebyshev's
// inequality at least p per cent of any distribution lies within it).

#include <QImage>

#include <array>
#include <optional>

struct RegionStatistics {
    qsizetype pixels = 0;                   // N; the means and deviations are 0 when it is 0
    std::array<double, 3> mean = {};        // red, green, blue
    std::array<double, 3> deviation = {};   // population deviation: divided by N, not N - 1
};

// Two passes over the image, rows from the top and pixels from the left: the sums of the channel
// values, then the sums of the squared differences from the means.
RegionStatistics regionStatistics(const QImage &region);

// k for a confidence level in per cent (0 to 99).
double confidenceCoefficient(double level);

// Red min, red max, green min, green max, blue min, blue max: floor(mean - k deviation) and
// ceil(mean + k deviation), kept within 0..255.
std::array<int, 6> trackingThresholds(const RegionStatistics &statistics, double level);

// The thresholds of a selected region at a confidence level; none for a region without pixels.
std::optional<std::array<int, 6>> selectionThresholds(const QImage &region, double level);
