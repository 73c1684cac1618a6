#pragma once
// Vision: the colour tracking, statistics and histogram maths of the camera, on the 160 x 120
// tracking image, restricted to the tracking window (inclusive corners).
//
// The window's threshold lab predicts the same tracking with code of its own
// (ui/viewing/trackingprediction.h: the rule, the 2 x 2 bitmap reduction and, as sensor.cpp here,
// the YCbCr conversion). The two stay apart on purpose: this is an independent model of the board,
// and the lab's tests check its prediction against it.

#include "image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct Thresholds {
    int redMin = 0, redMax = 255, greenMin = 0, greenMax = 255, blueMin = 0, blueMax = 255;
    bool operator==(const Thresholds &o) const
    {
        return redMin == o.redMin && redMax == o.redMax && greenMin == o.greenMin && greenMax == o.greenMax
               && blueMin == o.blueMin && blueMax == o.blueMax;
    }
    bool operator!=(const Thresholds &o) const { return !(*this == o); }
};

struct TrackingWindow {
    int xMin = 0, yMin = 0, xMax = 159, yMax = 119;
    bool operator==(const TrackingWindow &o) const
    {
        return xMin == o.xMin && yMin == o.yMin && xMax == o.xMax && yMax == o.yMax;
    }
    bool operator!=(const TrackingWindow &o) const { return !(*this == o); }
};

// The 80 x 60 bitmap of tracked pixels, packed as the F packet carries it: row r in bytes 10r to
// 10r + 9, column c in bit 7 - c % 8 of byte 10r + c / 8.
struct Bitmap {
    std::array<uint8_t, 600> bytes{};
    bool get(int row, int column) const { return bytes[size_t(row * 10 + column / 8)] & (0x80 >> (column % 8)); }
    void set(int row, int column) { bytes[size_t(row * 10 + column / 8)] |= uint8_t(0x80 >> (column % 8)); }
};

struct TrackingResult {
    int mx = 0, my = 0;                 // centroid
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // bounding box, corners inclusive
    int pixels = 0;                     // tracked pixels
    int confidence = 0;                 // pixels per bounding-box area, 0..255
    std::vector<uint8_t> mask;          // 160 x 120, 1 for a tracked pixel
    Bitmap bitmap;
};

struct Statistics {
    int mean[3] = {}, median[3] = {}, mode[3] = {}, stdev[3] = {};
};

// Pixels inside the window whose three channels lie within the thresholds (outside them with
// `inverted`). The noise filter keeps a tracked pixel only when it belongs to a horizontal run of
// more than `noiseFilter` tracked pixels. A bitmap pixel is set when any of its 2 x 2 pixels is.
TrackingResult track(const Image &image, const TrackingWindow &window, const Thresholds &thresholds,
                     bool inverted, int noiseFilter);

// Mean, median, mode and standard deviation of each channel over the window's pixels (rounded).
Statistics statistics(const Image &image, const TrackingWindow &window);

// 2^exponent bins of one channel over the window's pixels, or over the tracked pixels of `mask`
// when it is given; each bin is its share of the counted pixels scaled to 0..255 (rounded).
std::vector<int> histogram(const Image &image, const TrackingWindow &window, int channel, int exponent,
                           const std::vector<uint8_t> *mask);

// Thresholds around the window's mean colour, mean -/+ range per channel, clamped to 0..255.
Thresholds windowThresholds(const Image &image, const TrackingWindow &window, int redRange,
                            int greenRange, int blueRange);

} // namespace sim
