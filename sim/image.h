#pragma once
// Image: a plain RGB picture, three bytes a pixel, row by row; the format every stage of the
// camera's pipeline hands on.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    uint8_t *pixel(int x, int y) { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
    const uint8_t *pixel(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

} // namespace sim
