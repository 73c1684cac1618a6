#pragma once
// ThresholdFit: the threshold lab's Fit. From a selection drawn loosely around an object it finds
// the six thresholds whose tracked pixels, under the lab's own rule (the colour space, the noise
// filter, the tracking window; the 160 x 120 tracking image the camera tracks on), best cover the
// object and nothing else.
//
// Two steps, both on the tracking image:
// 1. The object: the tracking pixels inside the selection whose colour is unlike the background,
//    that is unlike the selection's outermost ring of pixels and the picture outside it. A colour
//    is like the background when at least a few background pixels lie near it in colour, or when
//    it is a darker copy of a background colour with its hue (a shadow on the wall), unless that
//    second rule would leave almost nothing (a dark object on a pale ground). Lone pixels go.
// 2. The thresholds: a search over the six values for the largest overlap of the predicted pixels
//    with the object, both / (both + predicted only + object only), the measure the lab shows
//    against the camera. It starts from the object's colour box and moves one value at a time,
//    coarse steps first, until no move helps.
//
// It knows nothing of widgets: the lab hands it the image and the selection and takes the result
// as an ordinary state of its ranges.

#include "trackingprediction.h"

#include <QRect>

#include <array>
#include <optional>
#include <vector>

struct ThresholdFitResult {
    std::array<int, 6> thresholds = {0, 255, 0, 255, 0, 255};
    std::vector<uint8_t> object; // kTrackingWidth * kTrackingHeight, 1 for a pixel judged the object
    int objectPixels = 0;
    double overlap = 0; // of the fitted rule's pixels with the object, 0..1
};

// The tracking pixels whose sample point (trackingprediction.h) lies in `region` of a frame of
// `frameSize` pixels: x min, y min, x max, y max, inclusive; an empty rectangle when none does.
QRect trackingRegion(const QRect &region, const QSize &frameSize);

// `image` is the tracking image in the rule's colour space, `rgb` the same pixels in RGB (the
// object is judged by hue and brightness); `region` is in tracking pixels. The rule's noise filter
// and window hold; the inverted filter does not (Fit tracks the colours inside the ranges).
// Nothing when the selection holds no pixel unlike the background.
std::optional<ThresholdFitResult> fitThresholds(const TrackingImage &image, const TrackingImage &rgb,
                                                const QRect &region, const TrackingRule &rule);

// The overlap of a 160 x 120 mask with another (the object, or a target's true pixels).
double maskOverlap(const std::vector<uint8_t> &mask, const std::vector<uint8_t> &reference);
