/*
 * Keeps timed packets in one queue per kind, along with summaries of the lowest and highest values
 * of blocks of packets, and turns a span of time into plot points. Adding a packet appends it,
 * folds it into the block summaries, then drops old packets from the front until both limits hold.
 * Packets and blocks are addressed by a running number that dropping does not change, so the
 * summaries need no rebuilding. The time searches are binary and rely on add() storing times that
 * never decrease.
 */
#include "packethistory.h"

#include <algorithm>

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
    for (Store &store : kinds)
        store = Store();
    newest = 0;
}

double PacketHistory::firstSeconds() const
{
    double first = newest;
    // Times rise within each queue, so comparing the two fronts is enough.
    for (const Store &store : kinds)
        if (!store.samples.empty())
            first = std::min(first, store.samples.front().seconds);
    return first;
}

double PacketHistory::lastSeconds() const
{
    return newest;
}

void PacketHistory::add(Kind kind, double time, const std::array<int32_t, 4> &values)
{
    Store &store = kinds[kind];
    // An empty history takes the time as it comes, so a first packet below 0 is not lifted to the
    // initial 0.
    if (isEmpty())
        newest = time;
    newest = std::max(newest, time);
    // Stores the raised time, not the one passed in: 4.9 after 5.0 is kept as 5.0. Both queues
    // stay sorted, which the searches and the trimming below need.
    store.samples.push_back({newest, values});
    const qint64 number = store.first + qint64(store.samples.size()) - 1;
    for (int level = 0; level < levels; ++level) {
        // Packet 4100 falls in block 64 of the first level (4100 / 64) and block 1 of the second
        // (4100 / 4096).
        const qint64 block = number >> (blockShift * (level + 1));
        std::deque<Extent> &blocks = store.blocks[level];
        if (blocks.empty())
            store.firstBlock[level] = block;
        if (block >= store.firstBlock[level] + qint64(blocks.size())) {
            blocks.push_back({values, values});
            continue;
        }
        Extent &extent = blocks.back();
        for (int f = 0; f < 4; ++f) {
            extent.low[f] = std::min(extent.low[f], values[f]);
            extent.high[f] = std::max(extent.high[f], values[f]);
        }
    }

    // The count limit spans both kinds, so the older of the two fronts goes; at equal times the
    // tracking packet goes first.
    while (size() > packets) {
        const Store &t = kinds[Tracking], &s = kinds[Statistics];
        dropFront(s.samples.empty() || (!t.samples.empty() && t.samples.front().seconds <= s.samples.front().seconds)
                      ? Tracking
                      : Statistics);
    }
    // A packet exactly `seconds` old stays. One kind can run empty here when just the other still
    // arrives.
    for (int k = 0; k < KindCount; ++k)
        while (!kinds[k].samples.empty() && kinds[k].samples.front().seconds < newest - seconds)
            dropFront(Kind(k));
}

void PacketHistory::dropFront(Kind kind)
{
    Store &store = kinds[kind];
    store.samples.pop_front();
    ++store.first;
    for (int level = 0; level < levels; ++level) {
        const int shift = blockShift * (level + 1);
        // A block goes once its last packet is gone: block 0 of the first level when `first`
        // reaches 64. Until then its extremes may still include dropped packets; extent() reads a
        // block whole only if the range covers all of it, so that does no harm.
        while (!store.blocks[level].empty() && (store.firstBlock[level] + 1) << shift <= store.first) {
            store.blocks[level].pop_front();
            ++store.firstBlock[level];
        }
    }
}

qsizetype PacketHistory::lowerBound(Kind kind, double time) const
{
    const std::deque<Sample> &samples = kinds[kind].samples;
    return qsizetype(std::lower_bound(samples.begin(), samples.end(), time,
                                      [](const Sample &s, double t) { return s.seconds < t; })
                     - samples.begin());
}

const PacketHistory::Sample *PacketHistory::at(Kind kind, double time) const
{
    const std::deque<Sample> &samples = kinds[kind].samples;
    const auto after =
        std::upper_bound(samples.begin(), samples.end(), time, [](double t, const Sample &s) { return t < s.seconds; });
    // Among packets with the same time this is the one added last.
    return after == samples.begin() ? nullptr : &*(after - 1);
}

// Takes whole blocks from this level and leaves the ragged ends to the finer one, down to single
// packets at level -1. At level 0, packets 60 to 199 become samples 60 to 63, blocks 1 and 2, and
// samples 192 to 199. The results are only widened, so the caller sets their starting values, and
// the range must lie within the packets kept.
void PacketHistory::extent(const Store &store, int field, qint64 from, qint64 to, int level, int32_t *low,
                           int32_t *high) const
{
    if (from >= to)
        return;
    if (level < 0) {
        for (qint64 i = from; i < to; ++i) {
            const int32_t v = store.samples[size_t(i - store.first)].values[size_t(field)];
            *low = std::min(*low, v);
            *high = std::max(*high, v);
        }
        return;
    }
    const int shift = blockShift * (level + 1);
    const qint64 firstWhole = (from + (qint64(1) << shift) - 1) >> shift, endWhole = to >> shift;
    // Without a whole block inside, the rounded-up start can lie beyond `to`, so the range goes
    // down undivided.
    if (firstWhole >= endWhole) {
        extent(store, field, from, to, level - 1, low, high);
        return;
    }
    extent(store, field, from, firstWhole << shift, level - 1, low, high);
    for (qint64 b = firstWhole; b < endWhole; ++b) {
        const Extent &e = store.blocks[level][size_t(b - store.firstBlock[level])];
        *low = std::min(*low, e.low[size_t(field)]);
        *high = std::max(*high, e.high[size_t(field)]);
    }
    extent(store, field, endWhole << shift, to, level - 1, low, high);
}

void PacketHistory::points(Series series, double from, double to, int columns, QVector<QPointF> *out, double *low,
                           double *high) const
{
    out->clear();
    const Kind kind = kindOf(series);
    const int field = fieldOf(series);
    const Store &store = kinds[kind];
    const qsizetype begin = lowerBound(kind, from);
    const auto endIt = std::upper_bound(store.samples.begin(), store.samples.end(), to,
                                        [](double t, const Sample &s) { return t < s.seconds; });
    const qsizetype end = qsizetype(endIt - store.samples.begin());
    const qsizetype inside = end - begin;
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    auto point = [&](qsizetype i) {
        const Sample &s = store.samples[size_t(i)];
        out->append(QPointF(s.seconds, s.values[size_t(field)]));
    };
    // The neighbours outside the span just carry the line to the edges; they do not count towards
    // `low` and `high`.
    if (begin > 0)
        point(begin - 1);
    columns = std::max(columns, 1);
    if (inside <= 2 * qsizetype(columns)) {
        for (qsizetype i = begin; i < end; ++i) {
            point(i);
            lowest = std::min(lowest, store.samples[size_t(i)].values[size_t(field)]);
            highest = std::max(highest, store.samples[size_t(i)].values[size_t(field)]);
        }
    } else {
        for (int c = 0; c < columns; ++c) {
            // Integer division spreads the remainder: 10 packets in 3 columns split at 0, 3, 6 and
            // 10. More than two packets a column are certain here, so no group is empty.
            const qsizetype a = begin + inside * c / columns, b = begin + inside * (c + 1) / columns;
            int32_t groupLow = INT32_MAX, groupHigh = INT32_MIN;
            extent(store, field, store.first + a, store.first + b, levels - 1, &groupLow, &groupHigh);
            // The low is drawn at the group's first time and the high at its last, wherever they
            // occurred, which keeps x from running backwards.
            out->append(QPointF(store.samples[size_t(a)].seconds, groupLow));
            out->append(QPointF(store.samples[size_t(b - 1)].seconds, groupHigh));
            lowest = std::min(lowest, groupLow);
            highest = std::max(highest, groupHigh);
        }
    }
    if (end < qsizetype(store.samples.size()))
        point(end);
    // With nothing inside, `lowest` still holds its starting INT32_MAX and must not reach the
    // caller.
    if (low && inside > 0)
        *low = std::min(*low, double(lowest));
    if (high && inside > 0)
        *high = std::max(*high, double(highest));
}
