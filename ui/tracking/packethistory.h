#pragma once
// PacketHistory: the packets of a stream over time, for the history plot. Tracking packets keep
// the centroid, the pixel count and the confidence; statistics packets the three means; each with
// its time in seconds since the stream started. The store is bounded: it keeps the last hour, and
// at most two million packets of both kinds together, dropping the oldest first.
//
// The plot asks for a series over a span of time as at most two points a screen column (the
// lowest and the highest value of each column's packets), whatever the number of packets kept.
// Each kind keeps, beside its packets, the lowest and highest values of every block of 64 and of
// 4096 packets, so a column is summed up from a few blocks instead of every packet in it.

#include "trakeye_records.h"

#include <QPointF>
#include <QVector>

#include <array>
#include <cstdint>
#include <deque>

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
    const Sample &sample(Kind kind, qsizetype index) const { return kinds[kind].samples[size_t(index)]; }
    // The index of the first packet of that kind at `seconds` or later (count() if none).
    qsizetype lowerBound(Kind kind, double seconds) const;
    // The newest packet of that kind at `seconds` or before, or null.
    const Sample *at(Kind kind, double seconds) const;

    // The series between two times as plot points: every packet when there are at most two a
    // column, else each of `columns` groups as its lowest and highest value. The packet just
    // outside each end is included, so the line runs to the plot's edges. `low` and `high` (may be
    // null) are widened to take in the lowest and highest value of the packets inside the span.
    void points(Series series, double from, double to, int columns, QVector<QPointF> *out, double *low = nullptr,
                double *high = nullptr) const;

private:
    struct Extent {
        std::array<int32_t, 4> low, high;
    };
    static constexpr int blockShift = 6; // 64 packets a block, 64 blocks a block of the next level
    static constexpr int levels = 2;
    struct Store {
        std::deque<Sample> samples;
        qint64 first = 0; // the number of this kind's packets dropped from the front so far
        std::deque<Extent> blocks[levels];
        qint64 firstBlock[levels] = {};
    };

    void add(Kind kind, double seconds, const std::array<int32_t, 4> &values);
    void dropFront(Kind kind);
    // The lowest and highest value of one field over the packets [from, to) (absolute numbers).
    void extent(const Store &store, int field, qint64 from, qint64 to, int level, int32_t *low, int32_t *high) const;

    double seconds;
    qsizetype packets;
    Store kinds[KindCount];
    double newest = 0;
};
