#include "sensor.h"


#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Including the frame number changes the noise from frame to frame, yet a given frame number
// always repeats it.
inline uint32_t noiseHash(uint32_t x, uint32_t y, uint32_t f)
{
    uint32_t h = x * 73856093u ^ y * 19349663u ^ f * 83492791u;
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

const uint8_t kBars[8][3] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0},
};

} // namespace

Image captureFrame(const Scene &scene, const SensorSettings &s, double t, long frame,
                   int dx, int dy, int width, int height, bool still)
{
    Image image(width, height);
    if (s.testPattern) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The pattern bypasses Scene::sample(), so mirroring is done here. Flip needs no
                // handling because the rows are identical.
                const int column = s.mirror ? width - 1 - x : x;
                // At width 160 a bar is 20 columns wide; the last column gives 159 * 8 / 160 = 7,
                // so the index stays inside the table.
                const uint8_t *bar = kBars[column * 8 / width];
                std::copy(bar, bar + 3, image.pixel(x, y));
            }
    } else {
        scene.sample(t, dx, dy, s.mirror, s.flip, &image);
    }

    // Light level drifts by a few percent; the sensor adds a warm cast.
    const float light = s.testPattern || still ? 1.0f : float(1.0 + 0.07 * std::sin(0.8 * t));
    // Nothing is clamped between light and gain, so bright values survive: 250 at light 1.07
    // becomes 267.5 and returns to 250.
    const float gain = s.automaticGain ? 1.0f / light : 1.0f;
    float channelGain[3] = {1.0f, 1.0f, 1.0f};
    if (!s.testPattern && !s.automaticWhiteBalance) {
        channelGain[0] = 1.10f;
        channelGain[2] = 0.86f;
    }
    const float contrast = float(32 + s.contrast) / 32.0f;
    // One table per channel: light, gain, cast, contrast and brightness together.
    int table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const float sensed = float(v) * light * gain * channelGain[c];
            // With contrast 16 the factor is 1.5, so 200 becomes 236, and brightness 10 makes it
            // 246. Entries may lie outside 0..255; they are clamped once the noise is added.
            table[c][v] = int(std::lround((sensed - 128.0f) * contrast + 128.0f)) + s.brightness;
        }
    const bool noisy = !s.testPattern && !still;
    for (int y = 0; y < height; ++y) {
        uint8_t *p = image.pixel(0, y);
        for (int x = 0; x < width; ++x, p += 3) {
            // The noise is -2..2 and shared by the three channels of a pixel.
            const int noise = noisy ? int(noiseHash(uint32_t(x), uint32_t(y), uint32_t(frame)) % 5) - 2 : 0;
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(table[c][p[c]] + noise, 0, 255);
            if (s.blackAndWhite) {
                // The weights add up to 256, so white stays 255 after the shift.
                const int grey = (v[0] * 77 + v[1] * 150 + v[2] * 29) >> 8;
                v[0] = v[1] = v[2] = grey;
            }
            if (s.negative)
                for (int &channel : v)
                    channel = 255 - channel;
            // This runs last, so it converts the grey or inverted values. The chroma weights sum
            // to zero, so grey 100 becomes Cr 128, Y 100, Cb 128.
            if (s.yCbCr) {
                const int r = v[0], g = v[1], b = v[2];
                const int luma = (77 * r + 150 * g + 29 * b) >> 8;
                const int cb = 128 + ((-43 * r - 85 * g + 128 * b) >> 8);
                const int cr = 128 + ((128 * r - 107 * g - 21 * b) >> 8);
                v[0] = std::clamp(cr, 0, 255);
                v[1] = std::clamp(luma, 0, 255);
                v[2] = std::clamp(cb, 0, 255);
            }
            p[0] = uint8_t(v[0]);
            p[1] = uint8_t(v[1]);
            p[2] = uint8_t(v[2]);
        }
    }
    return image;
}

uint16_t toRgb565(const uint8_t *rgb)
{
    // For example, (200, 100, 50) keeps 25, 25 and 6, which pack to 0xCB26.
    return uint16_t(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

namespace {

// A pixel as the host expands it, 5 or 6 bits to 8 by truncating integer arithmetic. The camera
// keeps its own copy of the host's rule rather than the client's function (camera/rgb565.h): a
// fault in a function both shared would pass every test that compares the two.
void expandRgb565(uint16_t value, uint8_t *rgb)
{
    rgb[0] = uint8_t((value >> 11) * 255 / 31);
    rgb[1] = uint8_t(((value >> 5) & 0x3f) * 255 / 63);
    rgb[2] = uint8_t((value & 0x1f) * 255 / 31);
}

} // namespace

Image asReceived(const Image &frame)
{
    Image received(frame.width, frame.height);
    const uint8_t *in = frame.rgb.data();
    uint8_t *out = received.rgb.data();
    for (size_t i = 0; i < frame.rgb.size(); i += 3) {
        expandRgb565(toRgb565(in + i), out + i);
    }
    return received;
}

QByteArray frameBmp(const Image &frame)
{
    const Image received = asReceived(frame);
    QImage picture(frame.width, frame.height, QImage::Format_RGB888);
    // QImage pads its lines to 4 bytes, so a 10-pixel row has 30 bytes of data in a 32-byte line
    // and rows must be copied separately.
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(received.pixel(0, y), size_t(frame.width) * 3, picture.scanLine(y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

} // namespace sim
