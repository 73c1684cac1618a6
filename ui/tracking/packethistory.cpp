#include "packethistory.h"

#include <algorithm>

namespace {
// The first number in [low, high) whose packet is not before `seconds`: at it or later, or with
// `after`, later only.
template <typename Samples>
qint64 search(const Samples &samples, qint64 low, qint64 high, double seconds, bool after = false)
{
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        const double t = samples[middle].seconds;
        if (t < seconds || (after && t == seconds))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
} // namespace

PacketHistory::PacketHistory(double seconds, qsizetype packets) : seconds(seconds), packets(packets) {}

void PacketHistory::addTracking(double time, const Trakeye_tracking_data_t &data)
{
    // The order must match the first four entries of Series, since fieldOf() uses the enum value
    // as the index here.
    add(Tracking, time, {data.mx, data.my, data.pixels, data.confidence});
}

void PacketHistory::addStatistics(double time, const Trakeye_statistics_data_t &data)
{
    // The fourth slot is padding: fieldOf() gives 0 to 2 for the statistics series.
    add(Statistics, time, {data.redMean, data.greenMean, data.blueMean, 0});
}

void PacketHistory::clear()
{
    for (Store &store : kinds) {
        store.samples.clear();
        for (auto &blocks : store.blocks)
            blocks.clear();
    }
    for (Columns &cache : columnCache)
        cache = Columns();
    newest = 0;
}

double PacketHistory::firstSeconds() const
{
    double first = newest;
    for (const Store &store : kinds)
        if (!store.samples.empty())
            first = std::min(first, store.samples[store.samples.first()].seconds);
    return first;
}

double PacketHistory::lastSeconds() const
{
    return newest;
}

void PacketHistory::add(Kind kind, double time, const std::array<int32_t, 4> &values)
{
    Store &store = kinds[kind];
    if (isEmpty())
        newest = time;
    newest = std::max(newest, time);
    const qint64 number = store.samples.end();
    store.samples.push({newest, values});
    for (int level = 0; level < levels; ++level) {
        const qint64 block = number >> (blockShift * (level + 1));
        auto &blocks = store.blocks[level];
        if (blocks.empty())
            blocks.startAt(block);
        if (block == blocks.end()) {
            blocks.push({values, values});
            continue;
        }
        Extent &extent = blocks.newest();
        for (int f = 0; f < 4; ++f) {
            extent.low[f] = std::min(extent.low[f], values[f]);
            extent.high[f] = std::max(extent.high[f], values[f]);
        }
    }

    while (size() > packets) {
        const Store &t = kinds[Tracking], &s = kinds[Statistics];
        dropFront(s.samples.empty()
                          || (!t.samples.empty() && t.samples[t.samples.first()].seconds <= s.samples[s.samples.first()].seconds)
                      ? Tracking
                      : Statistics);
    }
    for (int k = 0; k < KindCount; ++k) {
        const auto &samples = kinds[k].samples;
        while (!samples.empty() && samples[samples.first()].seconds < newest - seconds)
            dropFront(Kind(k));
    }
}

void PacketHistory::dropFront(Kind kind)
{
    Store &store = kinds[kind];
    store.samples.pop();
    for (int level = 0; level < levels; ++level) {
        const int shift = blockShift * (level + 1);
        auto &blocks = store.blocks[level];
        while (!blocks.empty() && (blocks.first() + 1) << shift <= store.samples.first())
            blocks.pop();
    }
}

qsizetype PacketHistory::lowerBound(Kind kind, double time) const
{
    const auto &samples = kinds[kind].samples;
    return qsizetype(search(samples, samples.first(), samples.end(), time) - samples.first());
}

const PacketHistory::Sample *PacketHistory::at(Kind kind, double time) const
{
    const auto &samples = kinds[kind].samples;
    const qint64 after = search(samples, samples.first(), samples.end(), time, true);
    return after == samples.first() ? nullptr : &samples[after - 1];
}

// From the packets at the ends up to the first whole block, then from blocks up to the first
// whole block of the next level, and so on: at most 14 entries a level.
void PacketHistory::widen(const Store &store, qint64 from, qint64 to, Extent *extent)
{
    constexpr qint64 part = (qint64(1) << blockShift) - 1;
    auto take = [extent](const std::array<int32_t, 4> &lowest, const std::array<int32_t, 4> &highest) {
        for (size_t f = 0; f < 4; ++f) {
            extent->low[f] = std::min(extent->low[f], lowest[f]);
            extent->high[f] = std::max(extent->high[f], highest[f]);
        }
    };
    while (from < to && (from & part)) {
        const auto &v = store.samples[from++].values;
        take(v, v);
    }
    while (to > from && (to & part)) {
        const auto &v = store.samples[--to].values;
        take(v, v);
    }
    from >>= blockShift;
    to >>= blockShift;
    for (int level = 0; level < levels && from < to; ++level) {
        const auto &blocks = store.blocks[level];
        const bool top = level == levels - 1;
        while (from < to && (top || (from & part))) {
            const Extent &e = blocks[from++];
            take(e.low, e.high);
        }
        while (to > from && (to & part)) {
            const Extent &e = blocks[--to];
            take(e.low, e.high);
        }
        from >>= blockShift;
        to >>= blockShift;
    }
}

// Galloping from `from`: a column's end is found in about twice the logarithm of its packets.
qint64 PacketHistory::firstFrom(const Store &store, qint64 from, double time)
{
    const qint64 end = store.samples.end();
    qint64 low = from, high = from, step = 1;
    while (high < end && store.samples[high].seconds < time) {
        low = high + 1;
        high = low + step;
        step *= 2;
    }
    return search(store.samples, low, std::min(high, end), time);
}

const PacketHistory::Columns &PacketHistory::columnsOf(Kind kind, double from, double to, int columns, qint64 begin,
                                                      qint64 end) const
{
    const Store &store = kinds[kind];
    Columns &cache = columnCache[kind];
    if (cache.from == from && cache.to == to && cache.count == columns && cache.first == store.samples.first()
        && cache.end == store.samples.end())
        return cache;
    cache.from = from;
    cache.to = to;
    cache.count = columns;
    cache.first = store.samples.first();
    cache.end = store.samples.end();
    cache.starts.resize(columns + 1);
    cache.extents.resize(columns);
    constexpr Extent none{{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}};
    qint64 a = begin;
    cache.starts[0] = a;
    for (int c = 0; c < columns; ++c) {
        const qint64 b = c + 1 == columns ? end : std::min(end, firstFrom(store, a, from + (to - from) * (c + 1) / columns));
        cache.starts[c + 1] = b;
        cache.extents[c] = none;
        widen(store, a, b, &cache.extents[c]);
        a = b;
    }
    return cache;
}

void PacketHistory::points(Series series, double from, double to, int columns, QVector<QPointF> *out, double *low,
                           double *high) const
{
    out->clear();
    const Store &store = kinds[kindOf(series)];
    const size_t field = size_t(fieldOf(series));
    const auto &samples = store.samples;
    const qint64 begin = search(samples, samples.first(), samples.end(), from);
    const qint64 end = search(samples, begin, samples.end(), to, true);
    const qint64 inside = end - begin;
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    auto point = [&](qint64 i) {
        const Sample &s = samples[i];
        out->append(QPointF(s.seconds, s.values[field]));
    };
    if (begin > samples.first())
        point(begin - 1);
    columns = std::max(columns, 1);
    if (inside <= 2 * qint64(columns)) {
        for (qint64 i = begin; i < end; ++i) {
            point(i);
            lowest = std::min(lowest, samples[i].values[field]);
            highest = std::max(highest, samples[i].values[field]);
        }
    } else {
        const Columns &cut = columnsOf(kindOf(series), from, to, columns, begin, end);
        for (int c = 0; c < columns; ++c) {
            const qint64 a = cut.starts[c], b = cut.starts[c + 1];
            if (b == a)
                continue;
            const int32_t groupLow = cut.extents[c].low[field], groupHigh = cut.extents[c].high[field];
            if (b - a == 1) {
                point(a);
            } else {
                out->append(QPointF(samples[a].seconds, groupLow));
                out->append(QPointF(samples[b - 1].seconds, groupHigh));
            }
            lowest = std::min(lowest, groupLow);
            highest = std::max(highest, groupHigh);
        }
    }
    if (end < samples.end())
        point(end);
    if (low && inside > 0)
        *low = std::min(*low, double(lowest));
    if (high && inside > 0)
        *high = std::max(*high, double(highest));
}
