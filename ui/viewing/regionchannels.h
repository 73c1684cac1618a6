#pragma once
// A frame region's pixels read in a colour space: as an image whose red, green and blue channels
// carry the space's three channels (what the region statistics of Track Selection measure), and
// as a count of each channel's values (what the threshold lab's histograms show).

#include "trackingprediction.h"

#include <QImage>
#include <QRect>

#include <array>

using ChannelCounts = std::array<std::array<int, 256>, 3>;

// The region of `frame` (clipped to it; the whole frame when `region` is empty), its pixels taken
// from `frameSpace` to `space`.
QImage regionInSpace(const QImage &frame, const QRect &region, ColourSpace frameSpace, ColourSpace space);
ChannelCounts channelCounts(const QImage &frame, const QRect &region, ColourSpace frameSpace, ColourSpace space);
