#pragma once
// One RGB565 camera pixel (red bits 15-11, green 10-5, blue 4-0) expanded to 8 bits a channel
// with truncating integer arithmetic: channel * 255 / 31 (red, blue) or / 63 (green). The window,
// its image files and the tool's image files all expand pixels through this one function.

#include <cstdint>

struct Rgb888 {
    uint8_t red, green, blue;
};

namespace rgb565 {
// The expansion of every 5- and 6-bit channel value, made by the compiler from the rule above: a
// look-up takes half the time of the arithmetic over a 640 x 480 frame.
struct Expansion {
    uint8_t five[32];
    uint8_t six[64];
};
constexpr Expansion makeExpansion()
{
    Expansion expansion{};
    for (int value = 0; value < 32; ++value)
        expansion.five[value] = uint8_t(value * 255 / 31);
    for (int value = 0; value < 64; ++value)
        expansion.six[value] = uint8_t(value * 255 / 63);
    return expansion;
}
inline constexpr Expansion expansion = makeExpansion();
} // namespace rgb565

inline Rgb888 rgb565ToRgb888(uint16_t value)
{
    return {rgb565::expansion.five[value >> 11], rgb565::expansion.six[(value >> 5) & 63],
            rgb565::expansion.five[value & 31]};
}
