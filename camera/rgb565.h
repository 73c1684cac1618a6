#pragma once
// One RGB565 camera pixel (red bits 15-11, green 10-5, blue 4-0) expanded to 8 bits a channel
// with truncating integer arithmetic: channel * 255 / 31 (red, blue) or / 63 (green). The window,
// its image files and the tool's image files all expand pixels through this one function.

#include <cstdint>

struct Rgb888 {
    uint8_t red, green, blue;
};

inline Rgb888 rgb565ToRgb888(uint16_t value)
{
    return {uint8_t((value >> 11) * 255 / 31), uint8_t(((value >> 5) & 63) * 255 / 63),
            uint8_t((value & 31) * 255 / 31)};
}
