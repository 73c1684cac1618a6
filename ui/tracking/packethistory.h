#pragma once
// PacketHistory: the packets of a stream over time, for the history plot. Tracking packets keep
// the centroid, the pixel count and the confidence; statistics packets the three means; each with
// its time in seconds since the stream started. The store is bounded: it keeps the last hour, and
// at most two million packets of both kinds together, dropping the oldest first.
//
// The plot asks for a series over a span of time as at most two points a screen column (the
// lowest and the highest value of the packets in the column's stretch of time). Each kind keeps,
// beside its packets, the lowest and highest values of every block of 8, 64, 512... packets,
// updated as packets arrive, so a column is summed up from at most 14 entries a level instead of
// every packet in it: a drawing costs what the plot's width asks, not what the history holds.

#include "chunkedqueue.h"
#include "trakeye_records.h"

#include <QPointF>
#include <QVector>

#include <array>
#include <cstdint>

class PacketHistory
{
public:
    enum Series { CentroidX, CentroidY, Pixels, Confidence, RedMean, GreenMean, BlueMean, SeriesCount };
    enum Kind { Tracking, Statistics, KindCount };
    static Kind kindOf(Series series) { return series < RedMean ? Tracking : Statistics; }
    static int fieldOf(Series series) { return series < RedMean ? int(series) : int(series) - RedMean; }

    static constexpr double keptSeconds = 3600;
    static constexpr qsizetype keptPackets = 2000000;

    explicit PacketHistory(double seconds = keptSeconds, qsizetype packets = keptPackets);

    // Times never go back: a packet stamped before the newest one is kept at the newest time.
    void addTracking(double seconds, const Trakeye_tracking_data_t &data);
    void addStatistics(double seconds, const Trakeye_statistics_data_t &data);
    void clear();

    qsizetype size() const { return count(Tracking) + count(Statistics); }
    qsizetype count(Kind kind) const { return qsizetype(kinds[kind].samples.size()); }
    bool isEmpty() const { return size() == 0; }
    // The span of the packets kept, both kinds (0, 0 when empty).
    double firstSeconds() const;
    double lastSeconds() const;

    struct Sample {
        double seconds;
        std::array<int32_t, 4> values; // tracking: x, y, pixels, confidence; statistics: the three means
    };
    const Sample &sample(Kind kind, qsizetype index) const
    {
        return kinds[kind].samples[kinds[kind].samples.first() + index];
    }
    // The index of the first packet of that kind at `seconds` or later (count() if none).
    qsizetype lowerBound(Kind kind, double seconds) const;
    // The newest packet of that kind at `seconds` or before, or null.
    const Sample *at(Kind kind, double seconds) const;

    // The series between two times as plot points: every packet when there are at most two a
    // column, else the span cut into `columns` equal stretches of time, column c from
    // from + (to - from) * c / columns on (the last one up to `to` included), and each column's
    // packets as their lowest value at the first one's time and their highest at the last one's
    // (one point for a single packet, none for a column without one). The packet just outside
    // each end is included, so the line runs to the plot's edges. `low` and `high` (may be null)
    // are widened to take in the lowest and highest value of the packets inside the span.
    void points(Series series, double from, double to, int columns, QVector<QPointF> *out, double *low = nullptr,
                double *high = nullptr) const;

private:
    struct Extent {
        std::array<int32_t, 4> low, high;
    };
    // 8 packets a block of the lowest level, 8 blocks a block of the next; the top level's
    // blocks of 8^7 packets hold the whole bound.
    static constexpr int blockShift = 3;
    static constexpr int levels = 7;
    struct Store {
        // Numbered from the kind's first packet since the last clear; block b of level l holds
        // packets b * 8^(l + 1) to (b + 1) * 8^(l + 1) - 1.
        ChunkedQueue<Sample, 12> samples;
        ChunkedQueue<Extent, 8> blocks[levels];
    };

    void add(Kind kind, double seconds, const std::array<int32_t, 4> &values);
    void dropFront(Kind kind);
    // The lowest and highest value of each field over the packets [from, to) (their numbers),
    // widening `extent`.
    static void widen(const Store &store, qint64 from, qint64 to, Extent *extent);
    // The number of the first packet at `seconds` or later, searched onwards from `from`.
    static qint64 firstFrom(const Store &store, qint64 from, double seconds);
    // Where each column's packets start and their extents, for one span and kind; the series of
    // a kind drawn one after the other share them.
    struct Columns {
        double from = 0, to = 0;
        int count = 0;
        qint64 first = -1, end = -1; // the store's packets when they were found
        QVector<qint64> starts;      // count + 1 numbers, the last one the end of the span
        QVector<Extent> extents;     // of every field, a column each
    };
    const Columns &columnsOf(Kind kind, double from, double to, int columns, qint64 begin, qint64 end) const;

    double seconds;
    qsizetype packets;
    Store kinds[KindCount];
    mutable Columns columnCache[KindCount];
    double newest = 0;
};
