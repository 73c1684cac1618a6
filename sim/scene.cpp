#include "scene.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim {

namespace {

constexpr double kPictureSeconds = 3.0; // each picture of a folder is shown this long

// Unsigned arithmetic wraps by definition, so large coordinates are fine. The result depends on
// the coordinates alone, which keeps the wall's texture fixed while the view moves.
inline uint32_t hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Card {
    int x1, y1, x2, y2;
    float r, g, b;
    const char *name;
};

// Coloured cards pinned to the wall, some outside the centre view.
const Card kCards[] = {
    {70, 60, 170, 140, 40, 150, 60, "green card"},
    {470, 310, 590, 410, 40, 70, 175, "blue card"},
    {-230, 120, -110, 220, 205, 185, 40, "yellow card"},
    {760, 20, 860, 120, 150, 60, 160, "purple card"},
};

bool inCard(const Card &card, int wx, int wy)
{
    return wx >= card.x1 && wx <= card.x2 && wy >= card.y1 && wy <= card.y2;
}

inline uint8_t clampByte(float v)
{
    // Adding 0.5 rounds to nearest. The largest value that gets this far is 255, and 255.5 still
    // truncates to 255, so the byte cannot wrap.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f);
}

} // namespace

Scene::Scene() = default;

bool Scene::loadPictures(const QString &path, QString *error)
{
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        QStringList filters;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            filters << QStringLiteral("*.") + QString::fromLatin1(format);
        // Sorting by name fixes the order in which the pictures are shown.
        for (const QFileInfo &entry : QDir(path).entryInfoList(filters, QDir::Files, QDir::Name))
            files << entry.filePath();
    } else {
        files << path;
    }
    // The old list goes before anything is read, so a failed load leaves the scene in rendered
    // mode rather than with its earlier pictures.
    pictures.clear();
    for (const QString &file : files) {
        QImage picture(file);
        // An unreadable file is skipped; the load fails only if no file at all gives a picture.
        if (picture.isNull())
            continue;
        // Stretching to exactly the view's size lets samplePicture() use world coordinates
        // directly as picture coordinates.
        pictures.append(picture.convertToFormat(QImage::Format_RGB888)
                            .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (pictures.isEmpty()) {
        if (error)
            *error = QStringLiteral("no picture could be read from %1").arg(path);
        return false;
    }
    // Named by the file or folder alone: the banner's line has no room for a long path.
    source = QFileInfo(QDir::cleanPath(info.absoluteFilePath())).fileName();
    // The root directory has no file name, even after its path is cleaned.
    if (source.isEmpty())
        source = QStringLiteral("/");
    return true;
}

QString Scene::description() const
{
    if (pictures.isEmpty())
        return QStringLiteral("rendered ball");
    return QStringLiteral("%1 picture(s) from %2").arg(pictures.size()).arg(source);
}

void Scene::ballCentre(double t, double *x, double *y)
{
    *x = 320 + 230 * std::sin(0.45 * t) + 50 * std::sin(1.3 * t + 0.4);
    *y = 240 + 140 * std::sin(0.31 * t + 0.7) + 25 * std::sin(0.97 * t);
}

void Scene::samplePoints(int width, int height, bool mirror, bool flip, std::vector<int> *xs,
                         std::vector<int> *ys) const
{
    xs->resize(size_t(width));
    ys->resize(size_t(height));
    const int blockW = kWidth / width, blockH = kHeight / height;
    for (int i = 0; i < width; ++i) {
        const int x = i * kWidth / width + blockW / 2;
        (*xs)[size_t(i)] = mirror ? kWidth - 1 - x : x;
    }
    for (int j = 0; j < height; ++j) {
        const int y = j * kHeight / height + blockH / 2;
        (*ys)[size_t(j)] = flip ? kHeight - 1 - y : y;
    }
}

QStringList Scene::targetNames()
{
    QStringList names{QStringLiteral("ball")};
    for (const Card &card : kCards)
        names << QString::fromLatin1(card.name);
    return names;
}

bool Scene::targets(double t, int dx, int dy, bool mirror, bool flip, int width, int height,
                    std::vector<uint8_t> *labels) const
{
    if (!pictures.isEmpty())
        return false;
    std::vector<int> xs, ys;
    samplePoints(width, height, mirror, flip, &xs, &ys);
    double bx, by;
    ballCentre(t, &bx, &by);
    // The same tests renderWorld() paints by: the ball in front, then the first card that holds
    // the point.
    labels->assign(size_t(width) * size_t(height), 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const int wx = xs[size_t(i)] + dx, wy = ys[size_t(j)] + dy;
            const float ddx = float(wx) - float(bx), ddy = float(wy) - float(by);
            uint8_t label = 0;
            if (ddx * ddx + ddy * ddy < float(kBallRadius) * float(kBallRadius)) {
                label = 1;
            } else {
                for (size_t c = 0; c < std::size(kCards); ++c)
                    if (inCard(kCards[c], wx, wy)) {
                        label = uint8_t(2 + c);
                        break;
                    }
            }
            (*labels)[size_t(j) * size_t(width) + size_t(i)] = label;
        }
    return true;
}

void Scene::sample(double t, int dx, int dy, bool mirror, bool flip, Image *out) const
{
    std::vector<int> xs, ys;
    samplePoints(out->width, out->height, mirror, flip, &xs, &ys);
    if (pictures.isEmpty())
        renderWorld(t, dx, dy, xs.data(), ys.data(), out);
    else
        samplePicture(t, dx, dy, xs.data(), ys.data(), out);
}

void Scene::samplePicture(double t, int dx, int dy, const int *xs, const int *ys, Image *out) const
{
    // With 4 pictures, t = 13 gives 4.33, which wraps to 0.33 and picks picture 0. Negative times
    // count as 0, which keeps the index from going below the list.
    const QImage &picture = pictures[int(std::fmod(std::max(0.0, t) / kPictureSeconds, pictures.size()))];
    for (int j = 0; j < out->height; ++j) {
        // A view shifted past the picture repeats its edge pixels: row 400 with dy 150 reads row
        // 479.
        const int y = std::clamp(ys[j] + dy, 0, kHeight - 1);
        const uchar *line = picture.constScanLine(y);
        uint8_t *o = out->pixel(0, j);
        for (int i = 0; i < out->width; ++i, o += 3) {
            const int x = std::clamp(xs[i] + dx, 0, kWidth - 1);
            o[0] = line[x * 3];
            o[1] = line[x * 3 + 1];
            o[2] = line[x * 3 + 2];
        }
    }
}

void Scene::renderWorld(double t, int dx, int dy, const int *xs, const int *ys, Image *out) const
{
    double bxd, byd;
    ballCentre(t, &bxd, &byd);
    const float bx = float(bxd), by = float(byd);
    const float radius = kBallRadius;
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const float hl = std::sqrt(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    const float hx = lx / hl, hy = ly / hl, hz = (lz + 1) / hl;

    for (int j = 0; j < out->height; ++j) {
        const int wy = ys[j] + dy;
        // The wall is lit from above and falls off towards the floor.
        const float vertical = 1.12f - 0.30f * float(wy + 240) / 960.0f;
        uint8_t *o = out->pixel(0, j);
        for (int i = 0; i < out->width; ++i, o += 3) {
            const int wx = xs[i] + dx;
            float r, g, b;
            const float ddx = float(wx) - bx, ddy = float(wy) - by;
            const float d2 = ddx * ddx + ddy * ddy;
            if (d2 < radius * radius) {
                const float nx = ddx / radius, ny = ddy / radius;
                const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
                const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
                const float specularBase = std::max(0.0f, nx * hx + ny * hy + nz * hz);
                float specular = specularBase * specularBase;
                specular *= specular;
                specular *= specular;
                specular *= specular;
                specular *= specular; // ^32: a small, sharp highlight
                const float light = 0.28f + 0.72f * diffuse;
                r = 232 * light + 110 * specular;
                g = 52 * light + 110 * specular;
                b = 34 * light + 110 * specular;
            } else {
                const int tileX = (wx + 4800) / 48, tileY = (wy + 4800) / 48;
                const bool grout = (wx + 4800) % 48 < 2 || (wy + 4800) % 48 < 2;
                const uint32_t tile = hash(uint32_t(tileX), uint32_t(tileY));
                const float tint = float(int(tile & 15) - 8);
                const float grain = float(int(hash(uint32_t(wx + 9999), uint32_t(wy + 9999)) & 7) - 4);
                if (grout) {
                    r = 96; g = 92; b = 84;
                } else {
                    r = 158 + tint; g = 146 + tint; b = 124 + tint * 0.5f;
                }
                for (const Card &card : kCards)
                    if (inCard(card, wx, wy)) {
                        r = card.r; g = card.g; b = card.b;
                        break;
                    }
                r += grain; g += grain; b += grain;
                // The ball's shadow, cast down and to the right.
                const float sx = ddx - 14, sy = ddy - 16;
                if (sx * sx + sy * sy < (radius + 3) * (radius + 3)) {
                    r *= 0.62f; g *= 0.62f; b *= 0.62f;
                }
                // Vignetting of the lens around the centre of the world.
                const float cx = float(wx - 320) / 700.0f, cy = float(wy - 240) / 700.0f;
                const float shade = vertical * (1.0f - 0.35f * (cx * cx + cy * cy));
                r *= shade; g *= shade; b *= shade;
            }
            o[0] = clampByte(r);
            o[1] = clampByte(g);
            o[2] = clampByte(b);
        }
    }
}

} // namespace sim
