#include "thresholdfit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPixels = kTrackingWidth * kTrackingHeight;

// Colours in bins of 8 levels a channel; "near" is the bin and its 26 neighbours.
constexpr int kBinShift = 3;
constexpr int kBins = 256 >> kBinShift;
// Background pixels near a colour that make it a background colour: a stray pixel or two of an
// odd colour outside the selection does not.
constexpr int kBackgroundSupport = 3;
// Hue as the shares of red and green in the sum, in steps of 1/50; pixels darker than this sum
// have no hue worth comparing.
constexpr int kHueSteps = 50;
constexpr int kDarkestHue = 45;
// A shadow keeps at least this share of the brightness of the ground it falls on.
constexpr double kShadowDepth = 0.35;
// The shadow rule gives way when it would leave less than this share of the object.
constexpr double kShadowRuleKeeps = 0.3;

int colourBin(const uint8_t *p)
{
    return ((p[0] >> kBinShift) * kBins + (p[1] >> kBinShift)) * kBins + (p[2] >> kBinShift);
}

// Sums each bin with its neighbours (a box of 3 bins a side), one axis after the other.
std::vector<int> nearCounts(const std::vector<int> &counts)
{
    std::vector<int> a = counts, b(counts.size());
    const int strides[3] = {kBins * kBins, kBins, 1};
    for (int stride : strides) {
        for (int i = 0; i < int(a.size()); ++i) {
            const int position = (i / stride) % kBins;
            int sum = a[size_t(i)];
            if (position > 0)
                sum += a[size_t(i - stride)];
            if (position < kBins - 1)
                sum += a[size_t(i + stride)];
            b[size_t(i)] = sum;
        }
        a.swap(b);
    }
    return a;
}

struct Hue {
    int bin = -1; // none for a pixel too dark
    int brightness = 0;
};

Hue hueOf(const uint8_t *p)
{
    const int sum = p[0] + p[1] + p[2];
    if (sum < kDarkestHue)
        return {};
    const int r = std::min(kHueSteps - 1, p[0] * kHueSteps / sum);
    const int g = std::min(kHueSteps - 1, p[1] * kHueSteps / sum);
    return {r * kHueSteps + g, sum};
}

// The pixels the selection holds that are unlike the background (see the header).
std::vector<uint8_t> findObject(const TrackingImage &rgb, const QRect &region, const TrackingRule &rule, int *count)
{
    std::vector<uint8_t> object(kPixels, 0);
    *count = 0;
    const bool ring = region.width() >= 4 && region.height() >= 4;
    auto inside = [&](int x, int y) { return region.contains(x, y); };
    auto background = [&](int x, int y) {
        return !inside(x, y)
               || (ring && (x == region.left() || x == region.right() || y == region.top() || y == region.bottom()));
    };

    std::vector<int> colours(size_t(kBins) * kBins * kBins, 0);
    std::vector<int> hueCount(size_t(kHueSteps) * kHueSteps, 0), hueBrightest(size_t(kHueSteps) * kHueSteps, 0);
    for (int y = 0; y < kTrackingHeight; ++y)
        for (int x = 0; x < kTrackingWidth; ++x) {
            if (!background(x, y))
                continue;
            const uint8_t *p = rgb.pixel(x, y);
            ++colours[size_t(colourBin(p))];
            const Hue hue = hueOf(p);
            if (hue.bin >= 0) {
                ++hueCount[size_t(hue.bin)];
                hueBrightest[size_t(hue.bin)] = std::max(hueBrightest[size_t(hue.bin)], hue.brightness);
            }
        }
    const std::vector<int> near = nearCounts(colours);
    // A hue is the background's when enough background pixels have it or one next to it; its
    // brightest such pixel says how dark a shadow on it can be.
    auto shadowOfBackground = [&](const uint8_t *p) {
        const Hue hue = hueOf(p);
        if (hue.bin < 0)
            return false;
        const int r = hue.bin / kHueSteps, g = hue.bin % kHueSteps;
        int support = 0, brightest = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg) {
                const int rr = r + dr, gg = g + dg;
                if (rr < 0 || gg < 0 || rr >= kHueSteps || gg >= kHueSteps)
                    continue;
                support += hueCount[size_t(rr * kHueSteps + gg)];
                brightest = std::max(brightest, hueBrightest[size_t(rr * kHueSteps + gg)]);
            }
        return support >= kBackgroundSupport && hue.brightness >= kShadowDepth * brightest;
    };

    const int xMin = std::max({rule.window[0], 0, region.left()});
    const int yMin = std::max({rule.window[1], 0, region.top()});
    const int xMax = std::min({rule.window[2], kTrackingWidth - 1, region.right()});
    const int yMax = std::min({rule.window[3], kTrackingHeight - 1, region.bottom()});
    std::vector<uint8_t> unlike(kPixels, 0), unlikeInHue(kPixels, 0);
    int unlikeCount = 0, unlikeInHueCount = 0;
    for (int y = yMin; y <= yMax; ++y)
        for (int x = xMin; x <= xMax; ++x) {
            if (background(x, y))
                continue;
            const uint8_t *p = rgb.pixel(x, y);
            if (near[size_t(colourBin(p))] >= kBackgroundSupport)
                continue;
            unlike[size_t(y * kTrackingWidth + x)] = 1;
            ++unlikeCount;
            if (!shadowOfBackground(p)) {
                unlikeInHue[size_t(y * kTrackingWidth + x)] = 1;
                ++unlikeInHueCount;
            }
        }
    const std::vector<uint8_t> &candidates =
        unlikeInHueCount >= kShadowRuleKeeps * unlikeCount ? unlikeInHue : unlike;

    // Lone pixels (no neighbour of the object among their eight) are noise.
    for (int y = yMin; y <= yMax; ++y)
        for (int x = xMin; x <= xMax; ++x) {
            if (!candidates[size_t(y * kTrackingWidth + x)])
                continue;
            bool neighbour = false;
            for (int dy = -1; dy <= 1 && !neighbour; ++dy)
                for (int dx = -1; dx <= 1 && !neighbour; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < kTrackingWidth && ny < kTrackingHeight)
                        neighbour = candidates[size_t(ny * kTrackingWidth + nx)];
                }
            if (neighbour) {
                object[size_t(y * kTrackingWidth + x)] = 1;
                ++*count;
            }
        }
    return object;
}

// The thresholds' search. Every move changes one of the six values, so only the pixels that meet
// the other five can be tracked meanwhile: those are gathered once a move, in row order, and each
// candidate value is judged over them alone, runs and noise filter included.
class Search
{
public:
    Search(const TrackingImage &image, const std::vector<uint8_t> &object, int objectPixels, const TrackingRule &rule)
        : image(image), object(object), objectPixels(objectPixels), noiseFilter(rule.noiseFilter)
    {
        xMin = std::max(rule.window[0], 0);
        yMin = std::max(rule.window[1], 0);
        xMax = std::min(rule.window[2], kTrackingWidth - 1);
        yMax = std::min(rule.window[3], kTrackingHeight - 1);
    }

    double overlap(const std::array<int, 6> &t)
    {
        gather(t, -1);
        return judge(-1, 0);
    }

    // Moves from `start` until a round of the six values brings no gain; returns the overlap.
    double run(std::array<int, 6> *t)
    {
        double best = overlap(*t);
        for (int round = 0; round < 12; ++round) {
            const double before = best;
            for (int bound = 0; bound < 6; ++bound)
                best = move(t, bound);
            if (best <= before + 1e-12)
                break;
        }
        return best;
    }

private:
    struct Candidate {
        int position; // y * width + x
        uint8_t value; // the moving bound's channel
        uint8_t isObject;
    };

    // The pixels that meet every bound but `free` (all six when it is -1).
    void gather(const std::array<int, 6> &t, int free)
    {
        candidates.clear();
        for (int y = yMin; y <= yMax; ++y)
            for (int x = xMin; x <= xMax; ++x) {
                const uint8_t *p = image.pixel(x, y);
                bool meets = true;
                for (int k = 0; k < 6 && meets; ++k)
                    if (k != free)
                        meets = k % 2 == 0 ? p[k / 2] >= t[size_t(k)] : p[k / 2] <= t[size_t(k)];
                if (meets) {
                    const int position = y * kTrackingWidth + x;
                    candidates.push_back({position, free >= 0 ? p[free / 2] : uint8_t(0), object[size_t(position)]});
                }
            }
    }

    // The overlap with `bound` at `value` (none: the gathered pixels as they are).
    double judge(int bound, int value) const
    {
        int both = 0, predictedOnly = 0;
        int runLength = 0, runObject = 0, last = -2;
        auto close = [&] {
            if (runLength > noiseFilter) {
                both += runObject;
                predictedOnly += runLength - runObject;
            }
            runLength = runObject = 0;
        };
        for (const Candidate &c : candidates) {
            if (bound >= 0 && (bound % 2 == 0 ? c.value < value : c.value > value))
                continue;
            // A run goes on along a row; it ends at the row's end (the window's edge).
            if (c.position != last + 1 || c.position % kTrackingWidth == xMin)
                close();
            ++runLength;
            runObject += c.isObject;
            last = c.position;
        }
        close();
        const int united = objectPixels + predictedOnly;
        return united > 0 ? double(both) / united : 0;
    }

    // The best value of one bound with the other five held: the middle of the best values next to
    // each other, so the range keeps a margin both ways.
    double move(std::array<int, 6> *t, int bound)
    {
        gather(*t, bound);
        const int low = bound % 2 == 0 ? 0 : (*t)[size_t(bound - 1)];
        const int high = bound % 2 == 0 ? (*t)[size_t(bound + 1)] : 255;
        double best = -1;
        int bestFirst = (*t)[size_t(bound)], bestLast = bestFirst;
        bool inBestRun = false;
        for (int v = low; v <= high; ++v) {
            const double score = judge(bound, v);
            if (score > best + 1e-12) {
                best = score;
                bestFirst = bestLast = v;
                inBestRun = true;
            } else if (score >= best - 1e-12 && inBestRun) {
                bestLast = v;
            } else {
                inBestRun = false;
            }
        }
        (*t)[size_t(bound)] = (bestFirst + bestLast) / 2;
        return best;
    }

    const TrackingImage &image;
    const std::vector<uint8_t> &object;
    int objectPixels;
    int noiseFilter;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<Candidate> candidates;
};

// Each channel's range over the object's pixels, between two quantiles (0 and 1: all of them).
std::array<int, 6> objectBox(const TrackingImage &image, const std::vector<uint8_t> &object, int objectPixels,
                             double lower, double upper)
{
    std::array<std::array<int, 256>, 3> counts = {};
    for (int i = 0; i < kPixels; ++i)
        if (object[size_t(i)])
            for (int c = 0; c < 3; ++c)
                ++counts[size_t(c)][image.channels[size_t(i) * 3 + size_t(c)]];
    std::array<int, 6> box = {};
    for (int c = 0; c < 3; ++c) {
        const int skipLow = int(std::floor(lower * (objectPixels - 1)));
        const int skipHigh = int(std::floor((1 - upper) * (objectPixels - 1)));
        int seen = 0, v = 0;
        while (v < 255 && seen + counts[size_t(c)][size_t(v)] <= skipLow)
            seen += counts[size_t(c)][size_t(v++)];
        box[size_t(2 * c)] = v;
        seen = 0;
        v = 255;
        while (v > 0 && seen + counts[size_t(c)][size_t(v)] <= skipHigh)
            seen += counts[size_t(c)][size_t(v--)];
        box[size_t(2 * c + 1)] = std::max(v, box[size_t(2 * c)]);
    }
    return box;
}

} // namespace

QRect trackingRegion(const QRect &region, const QSize &frameSize)
{
    if (region.isEmpty() || frameSize.isEmpty())
        return QRect();
    int left = kTrackingWidth, right = -1, top = kTrackingHeight, bottom = -1;
    for (int i = 0; i < kTrackingWidth; ++i) {
        const int x = int((2LL * i + 1) * frameSize.width() / (2 * kTrackingWidth));
        if (x >= region.left() && x <= region.right()) {
            left = std::min(left, i);
            right = std::max(right, i);
        }
    }
    for (int j = 0; j < kTrackingHeight; ++j) {
        const int y = int((2LL * j + 1) * frameSize.height() / (2 * kTrackingHeight));
        if (y >= region.top() && y <= region.bottom()) {
            top = std::min(top, j);
            bottom = std::max(bottom, j);
        }
    }
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::optional<ThresholdFitResult> fitThresholds(const TrackingImage &image, const TrackingImage &rgb,
                                                const QRect &region, const TrackingRule &rule)
{
    if (image.isNull() || rgb.isNull() || region.isEmpty())
        return std::nullopt;
    ThresholdFitResult result;
    result.object = findObject(rgb, region, rule, &result.objectPixels);
    if (result.objectPixels == 0)
        return std::nullopt;
    Search search(image, result.object, result.objectPixels, rule);
    // Several starts, from all of the object's colours to its middle ones; the best end wins.
    result.overlap = -1;
    for (const auto &[lower, upper] : {std::pair{0.0, 1.0}, std::pair{0.02, 0.98}, std::pair{0.1, 0.9}}) {
        std::array<int, 6> t = objectBox(image, result.object, result.objectPixels, lower, upper);
        const double overlap = search.run(&t);
        if (overlap > result.overlap) {
            result.overlap = overlap;
            result.thresholds = t;
        }
    }
    return result;
}

double maskOverlap(const std::vector<uint8_t> &mask, const std::vector<uint8_t> &reference)
{
    int both = 0, either = 0;
    const size_t n = std::min(mask.size(), reference.size());
    for (size_t i = 0; i < n; ++i) {
        both += mask[i] && reference[i];
        either += mask[i] || reference[i];
    }
    return either > 0 ? double(both) / either : 0;
}
