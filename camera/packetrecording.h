#pragma once
// Packet recordings: the stream packets of a session, one a line, as the window's Record toggle
// writes them, `trakeye stream --format csv|json` prints them and the window's replay reads them.
//
// Every line carries the elapsed seconds since the recording began (six decimals, never
// decreasing), the local time in ISO 8601 with its offset, the packet type ("T" tracking, "S"
// statistics, "H" histogram, "F" tracking bitmap) and the packet's fields under the names the
// tool prints (records.h); a histogram also carries the channel it was taken of. Without
// timestamps (the tool's plain output) a line holds the packet's own fields only, no type or
// channel.
//
// CSV: a header line names the columns before the first row of each packet type, and again when
// a type's columns change (another number of histogram bins); a header's first cell is a name,
// a row's first cell a number. JSON lines: one object a line, its members named as the columns.

#include "packetlist.h"
#include "records.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>

QByteArray packetTypeName(RecordedPacket::Type type); // "T", "S", "H", "F"
// The packet's own fields (without type and times), named as the tool names them; a histogram's
// begin with its channel.
Fields packetFields(const RecordedPacket &packet);

// Text is the tool's "name=value" lines; it is printed, never read back.
enum class RecordingFormat { Csv, Json, Text };
// The format a file's suffix asks for: .csv, or .json, .jsonl and .ndjson for JSON lines. False for
// another suffix.
bool recordingFormatForPath(const QString &path, RecordingFormat *format);

// Turns packets into the lines of a recording. The elapsed time counts from start().
class PacketEncoder
{
public:
    PacketEncoder(RecordingFormat format, bool timestamps);
    void start(); // the recording begins now (also called by the constructor)
    // The packet's line (after a CSV header where one is due), ending in '\n'; the times are
    // taken now.
    QByteArray encode(const RecordedPacket &packet);
    // The same line appended to `line`: a caller that reuses its line allocates nothing for the
    // all-number packets (tracking, statistics), which are written straight from their records.
    void encode(const RecordedPacket &packet, QByteArray &line);

private:
    QByteArray encode(RecordedPacket::Type type, const Fields &fields);
    void encodeNumbers(const RecordedPacket &packet, QByteArray &line);
    void takeTimes(QByteArray &elapsed, QByteArray &time);
    // CSV: the column count of the last header of a type, or of every type without times.
    int &headerColumns(RecordedPacket::Type type) { return headerColumnCounts[timestamps ? int(type) : 4]; }

    RecordingFormat format;
    bool timestamps;
    QElapsedTimer clock;
    // The start as milliseconds since 1970: a local QDateTime converts itself to them through
    // mktime(), which looks at the time zone file each time.
    qint64 startMsSinceEpoch = 0;
    qint64 lastElapsedUs = -1;
    // The local time's text down to the second and its offset, made once a second: formatting a
    // local time costs far more than the rest of a line.
    qint64 cachedSecond = -1;
    QByteArray cachedPrefix, cachedZone;
    int headerColumnCounts[5] = {};
};

// Elapsed microseconds as seconds with six decimals, as recordings and wire sessions
// (wiresession.h) write them: 12.000345.
QByteArray elapsedSecondsText(qint64 us);

// Local time in ISO 8601 with milliseconds and its offset: 2026-05-01T14:03:07.125+02:00.
QByteArray isoLocalTime(const QDateTime &time);

struct Recording {
    PacketList packets;
    bool hasTimes = false;
    bool torn = false;      // the file ended inside a line (a recording cut short); that line is left out
    bool cancelled = false; // the progress callback stopped the reading
    QString error;          // why reading stopped before the end, with the line number; empty when whole
};

// The most memory a replay may take unless the window is told otherwise (its setting); a file
// larger than the limit is refused before it is read, as no packet line is shorter than what the
// replay keeps of it, and the reading stops where the packets kept would need more.
constexpr qint64 defaultReplayMemory = qint64(1) << 30;
// The longest line of a recording: a bitmap's, with its 600 bytes, is under 5 KiB.
constexpr qsizetype maximumRecordingLine = 64 * 1024;

// Called now and then while a file is read with the bytes read so far and the file's size;
// returning false stops the reading (Recording::cancelled).
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads a recording: every line up to the end or to the first one that is not a packet. Only a
// regular file within `memoryLimit` is read, line by line. The format follows the path's suffix;
// without a known suffix the first line tells.
Recording readRecording(const QString &path, qint64 memoryLimit = defaultReplayMemory,
                        const ReadProgress &progress = {});
Recording parseRecording(const QByteArray &data, RecordingFormat format);
