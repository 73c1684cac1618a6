#pragma once
// RecordedPacket, one packet of a recording as it is handed around, and PacketList, the packets
// of a whole recording as a replay holds them.
//
// A replay may hold millions of packets, so PacketList keeps each in a fixed slot of 24 bytes
// (times, type, where its fields are) and the fields in pools of their own type: a tracking
// packet takes 56 bytes in all. The pools grow in chunks, never by copying what they hold, so
// loading needs no more than what it keeps and one chunk. A RecordedPacket is made from the slot
// when it is asked for.

#include "trakeye_records.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct RecordedPacket {
    enum Type { Tracking, Statistics, Histogram, Bitmap };
    Type type = Tracking;
    qint64 elapsedUs = 0; // since the recording began; 0 in a recording without times
    QByteArray time;      // local time as written, empty in a recording without times
    Trakeye_tracking_data_t tracking{};
    Trakeye_statistics_data_t statistics{};
    int channel = 0;  // histogram: 0 red, 1 green, 2 blue
    int binCount = 0; // histogram: 1, 2, 4 ... 64
    QByteArray bytes; // histogram: its bins; bitmap: its 600 bytes

    const uint8_t *bins() const { return reinterpret_cast<const uint8_t *>(bytes.constData()); }
    void setBins(const uint8_t *values, int count)
    {
        binCount = count;
        bytes = QByteArray(reinterpret_cast<const char *>(values), count);
    }
    Trakeye_image_data_t bitmap() const
    {
        Trakeye_image_data_t image{};
        std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), sizeof image.bitmap), image.bitmap);
        return image;
    }
    void setBitmap(const Trakeye_image_data_t &image)
    {
        bytes = QByteArray(reinterpret_cast<const char *>(image.bitmap), int(sizeof image.bitmap));
    }
};

// The most a recording's times may say: a day. Longer or negative times are refused when read,
// so no arithmetic on them can overflow.
constexpr qint64 maximumElapsedUs = qint64(86400) * 1000000;

// A local time as recordings write it, 2026-05-01T14:03:07.125+02:00: the wall clock's fields as
// milliseconds since 1970 (as if in UTC) and the offset. False for any other text, and for a date
// or time that does not exist (February 30th, 24:00).
bool parseLocalTime(QByteArrayView text, qint64 *wallMs, int *offsetMinutes);
QByteArray localTimeText(qint64 wallMs, int offsetMinutes);

// Elements that stay where they are once added, in chunks of 2^chunkBits.
template <typename T, int chunkBits>
class ChunkedArray
{
public:
    qsizetype size() const { return count; }
    T &append()
    {
        if (size_t(count >> chunkBits) == chunks.size())
            chunks.emplace_back(new T[size_t(1) << chunkBits]);
        return chunks.back()[size_t(count++ & mask)];
    }
    const T &operator[](qsizetype i) const { return chunks[size_t(i >> chunkBits)][size_t(i & mask)]; }
    T &operator[](qsizetype i) { return chunks[size_t(i >> chunkBits)][size_t(i & mask)]; }
    qsizetype allocatedBytes() const
    {
        return qsizetype(chunks.size() * (sizeof(T) << chunkBits) + chunks.capacity() * sizeof(void *));
    }

private:
    static constexpr qsizetype mask = (qsizetype(1) << chunkBits) - 1;
    std::vector<std::unique_ptr<T[]>> chunks;
    qsizetype count = 0;
};

class PacketList
{
public:
    qsizetype size() const { return entries.size(); }
    bool isEmpty() const { return entries.size() == 0; }
    // False, and nothing added, when the packet's time is not a local time as recordings write it.
    bool append(const RecordedPacket &packet);
    RecordedPacket at(qsizetype i) const;
    RecordedPacket operator[](qsizetype i) const { return at(i); }
    RecordedPacket first() const { return at(0); }
    RecordedPacket last() const { return at(size() - 1); }
    RecordedPacket::Type typeAt(qsizetype i) const { return RecordedPacket::Type(entries[i].type); }
    qint64 elapsedUsAt(qsizetype i) const { return entries[i].elapsedUs; }
    void setElapsedUs(qsizetype i, qint64 us) { entries[i].elapsedUs = us; }
    // What the list takes in memory (its chunks as allocated).
    qsizetype bytesHeld() const;

private:
    static constexpr qint64 noTime = INT64_MIN;
    struct Slot {
        qint64 elapsedUs;
        qint64 wallMs;         // noTime when the packet has none
        int16_t offsetMinutes;
        uint8_t type;
        uint8_t binExponent;   // histogram: its bin count is 1 << binExponent
        uint32_t index;        // in the pool of its type
    };
    static_assert(sizeof(Slot) == 24, "a slot stays small");
    struct Histogram {
        uint8_t channel;
        uint8_t bins[64];
    };
    ChunkedArray<Slot, 12> entries;
    ChunkedArray<Trakeye_tracking_data_t, 12> trackings;
    ChunkedArray<Trakeye_statistics_data_t, 10> statistics;
    ChunkedArray<Histogram, 10> histograms;
    ChunkedArray<Trakeye_image_data_t, 6> bitmaps;
};
