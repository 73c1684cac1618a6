#pragma once
// Scene: what is in front of the lens. Either a rendered world (a shaded, textured room wall with
// a few coloured cards and a red ball moving smoothly over it) or pictures given by the user
// (one file, or the pictures of a folder shown in turn). The camera looks at a 640 x 480 view of
// it whose position follows the pan and tilt servos.
//
// The sensor stage (camera.cpp's pipeline) samples the scene through sample(); everything here
// is a pure function of time and view position, so frames are reproducible.

#include "image.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sim {

class Scene
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kBallRadius = 36;

    Scene();
    // Loads a picture file or every picture of a folder; false (with the reason) when none loads.
    bool loadPictures(const QString &path, QString *error);
    bool rendered() const { return pictures.isEmpty(); }
    QString description() const;

    // The ball's centre in world coordinates at time t (seconds). The world's centre view (servos
    // at 1500 us) spans x 0..639, y 0..479.
    static void ballCentre(double t, double *x, double *y);

    // Fills `out` (width x height) with the view shifted by (dx, dy) world pixels, each output
    // pixel taken at the centre of its block of the 640 x 480 view; mirror and flip reverse the
    // view's columns or rows.
    void sample(double t, int dx, int dy, bool mirror, bool flip, Image *out) const;

    // The rendered world's targets: the ball, then the cards. Their number is what targets()
    // writes for their pixels (0 is the wall); a scene of pictures holds none.
    static QStringList targetNames();
    // Which target each pixel of a width x height view shows, at the points sample() reads, so it
    // matches the frame pixel for pixel: false for a scene of pictures, whose targets are unknown.
    bool targets(double t, int dx, int dy, bool mirror, bool flip, int width, int height,
                 std::vector<uint8_t> *labels) const;

private:
    void samplePoints(int width, int height, bool mirror, bool flip, std::vector<int> *xs, std::vector<int> *ys) const;
    void renderWorld(double t, int dx, int dy, const int *xs, const int *ys, Image *out) const;
    void samplePicture(double t, int dx, int dy, const int *xs, const int *ys, Image *out) const;

    QList<QImage> pictures; // scaled to 640 x 480, RGB888
    QString source;
};

} // namespace sim
