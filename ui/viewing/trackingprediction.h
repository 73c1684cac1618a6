#pragma once
// The camera's colour tracking, predicted on the host from a frame as it was received (RGB565
// expanded to 8 bits a channel). The camera tracks on its 160 x 120 tracking image: a pixel is
// tracked when all three channels lie within their ranges (outside them with the inverted
// filter), the noise filter keeps only horizontal runs of more than its value of such pixels, and
// only pixels inside the tracking window (inclusive corners) count; a run ends at the window's
// edge. The 80 x 60 bitmap it sends sets a pixel when any of its 2 x 2 tracking pixels is
// tracked. The virtual camera (sim/vision.h, sim/sensor.cpp) has its own code for the same rule,
// the 2 x 2 reduction and the YCbCr conversion, and keeps it on purpose: it models the board
// independently, so tst_trackingprediction checking this prediction against it means something,
// which one shared copy could not.
//
// A frame of any size is read at the tracking image's sample points: tracking pixel (i, j) is
// the frame pixel under its centre, ((2i + 1) W / 320, (2j + 1) H / 240). For 640 x 480 and
// 160 x 120 frames these are exactly the pixels the camera's tracking image holds.

#include "trakeye_records.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// The channels' meaning: R, G, B, or Cr, Y, Cb carried in the red, green and blue channels (what
// the camera sends and tracks with colour tracking in YCbCr mode).
enum class ColourSpace { Rgb, YCbCr };

constexpr int kTrackingWidth = 160;
constexpr int kTrackingHeight = 120;
constexpr int kBitmapWidth = 80;
constexpr int kBitmapHeight = 60;

struct TrackingRule {
    // First channel min, max, second min, max, third min, max (the order of the Options page).
    std::array<int, 6> thresholds = {0, 255, 0, 255, 0, 255};
    bool inverted = false;
    int noiseFilter = 0;
    // x min, y min, x max, y max in tracking pixels, corners inclusive.
    std::array<int, 4> window = {0, 0, kTrackingWidth - 1, kTrackingHeight - 1};
    bool operator==(const TrackingRule &o) const
    {
        return thresholds == o.thresholds && inverted == o.inverted && noiseFilter == o.noiseFilter && window == o.window;
    }
    bool operator!=(const TrackingRule &o) const { return !(*this == o); }
};

// The three channel values of each tracking pixel, row after row, in the tracking colour space.
struct TrackingImage {
    std::vector<uint8_t> channels; // kTrackingWidth * kTrackingHeight * 3; empty without a frame
    bool isNull() const { return channels.empty(); }
    const uint8_t *pixel(int x, int y) const { return channels.data() + (y * kTrackingWidth + x) * 3; }
};

struct TrackingPrediction {
    std::vector<uint8_t> mask; // kTrackingWidth * kTrackingHeight, 1 for a tracked pixel
    int pixels = 0;            // tracked pixels
    Trakeye_image_data_t bitmap = {};
};

// One pixel's channels in `to` from a pixel in `from` (the camera's integer conversion from RGB to
// Cr, Y, Cb; the reverse direction is its approximate inverse).
std::array<int, 3> pixelChannels(QRgb pixel, ColourSpace from, ColourSpace to);

// The ranges (min, max of each channel) in `to` that hold the colours of the given ranges once
// taken to `to`: the box around the converted colours of the box's corners and of a grid through
// it. The same ranges when the spaces are the same.
std::array<int, 6> convertedRanges(const std::array<int, 6> &thresholds, ColourSpace from, ColourSpace to);

// The tracking image of a frame whose pixels are in `frameSpace`, in the colour space `space`.
TrackingImage trackingImage(const QImage &frame, ColourSpace frameSpace, ColourSpace space);

TrackingPrediction predictTracking(const TrackingImage &image, const TrackingRule &rule);

// The bitmap a 160 x 120 mask gives: each bit set when any of its 2 x 2 mask pixels is.
Trakeye_image_data_t reduceToBitmap(const std::vector<uint8_t> &mask);

// The camera's bitmap against the predicted one, pixel by pixel. The figure that counts is the
// overlap of the tracked pixels, both / (both + predicted only + camera only): the pixels neither
// side tracks say nothing about the rule, and on a small target they would hide any miss. Two
// empty bitmaps agree fully.
struct BitmapAgreement {
    int both = 0, predictedOnly = 0, cameraOnly = 0, neither = 0;
    int tracked() const { return both + predictedOnly + cameraOnly; }
    double overlapPercent() const { return tracked() > 0 ? 100.0 * both / tracked() : 100.0; }
    // The share of the whole bitmap on which the two agree, tracked or not.
    double wholeBitmapPercent() const { return 100.0 * (both + neither) / (kBitmapWidth * kBitmapHeight); }
};
BitmapAgreement compareBitmaps(const Trakeye_image_data_t &predicted, const Trakeye_image_data_t &camera);

// The overlays over the frame: the predicted mask (160 x 120, tracked pixels in `colour`, the
// others transparent) and the 80 x 60 difference of the two bitmaps in three colours.
struct DiffColours {
    QRgb both = qRgba(40, 200, 40, 210);
    QRgb predictedOnly = qRgba(255, 200, 0, 230);
    QRgb cameraOnly = qRgba(0, 110, 255, 230);
};
QImage maskImage(const TrackingPrediction &prediction, QRgb colour);
QImage diffImage(const Trakeye_image_data_t &predicted, const Trakeye_image_data_t &camera,
                 const DiffColours &colours = DiffColours());
