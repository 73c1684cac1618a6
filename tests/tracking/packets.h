#pragma once
// Packets for the history's tests: a tracking packet's centroid, pixel count and confidence, and
// a statistics packet's three means (every other field 0).

#include "trakeye_records.h"

inline Trakeye_tracking_data_t trackingPacket(int x, int y, int pixels, int confidence)
{
    Trakeye_tracking_data_t t{};
    t.mx = x;
    t.my = y;
    t.pixels = pixels;
    t.confidence = confidence;
    return t;
}

inline Trakeye_statistics_data_t statisticsPacket(int red, int green = 0, int blue = 0)
{
    Trakeye_statistics_data_t s{};
    s.redMean = red;
    s.greenMean = green;
    s.blueMean = blue;
    return s;
}
