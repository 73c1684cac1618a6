#pragma once
// Sensor: the camera module's image pipeline, from the scene to the pixels every command sees.
// Order: the scene (or the colour-bar test pattern) under slowly changing light, with a warm
// colour cast and sensor noise; automatic gain and white balance undo the light change and the
// cast; then brightness and contrast, black and white, negative and finally the colour space
// (RGB, or YCbCr carried as Cr, Y, Cb in the red, green and blue channels).

#include "image.h"
#include "scene.h"

#include <QByteArray>

namespace sim {

struct SensorSettings {
    bool automaticGain = true;
    bool automaticWhiteBalance = true;
    bool mirror = false;
    bool flip = false;
    bool blackAndWhite = false;
    bool negative = false;
    bool testPattern = false;
    bool yCbCr = false;
    int brightness = 0; // -127..127, added to every channel
    int contrast = 0;   // -31..31, scales around mid grey by (32 + contrast) / 32
};

// One frame of width x height (640 >> h by 480 >> v) at time t (seconds), frame number `frame`
// (for the noise), with the view shifted by (dx, dy). A still sensor sees steady light and adds
// no noise, so the same view gives the same pixels every time.
Image captureFrame(const Scene &scene, const SensorSettings &settings, double t, long frame,
                   int dx, int dy, int width, int height, bool still = false);

// The frame as the camera sends it: RGB 5-6-5 pixels, low byte first, column by column.
uint16_t toRgb565(const uint8_t *rgb);
// The frame's pixels as the host receives them: each RGB 5-6-5 channel expanded back to 8 bits
// with v * 255 / 31 (or 63). The camera tracks these pixels, so the host can predict its tracking.
Image asReceived(const Image &frame);
// A 24-bit BMP of the frame as RGB 5-6-5 shows it (what the host would see).
QByteArray frameBmp(const Image &frame);

} // namespace sim
