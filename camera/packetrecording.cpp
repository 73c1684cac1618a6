#include "packetrecording.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {
const char *const typeNames[] = {"T", "S", "H", "F"};
} // namespace

// Expects us >= 0. The fraction is padded to six digits: 1500000 gives 1.500000 and 7 gives
// 0.000007.
QByteArray elapsedSecondsText(qint64 us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1000000),
                  static_cast<long long>(us % 1000000));
    return text;
}

QByteArray packetTypeName(RecordedPacket::Type type)
{
    return typeNames[type];
}

Fields packetFields(const RecordedPacket &packet)
{
    switch (packet.type) {
    case RecordedPacket::Tracking: return trackingDataFields(packet.tracking);
    case RecordedPacket::Statistics: return statisticsDataFields(packet.statistics);
    case RecordedPacket::Histogram:
        // The channel must stay the first field: encode() removes it by position when it writes
        // without times.
        return Fields{Field{"channel", Field::Number, QByteArray::number(packet.channel), {}}}
               + histogramFields(packet.bins(), packet.binCount);
    case RecordedPacket::Bitmap: return imageDataFields(packet.bitmap());
    }
    return {};
}

// *format is set only when the result is true. Text is never the answer, as it has no parser here.
bool recordingFormatForPath(const QString &path, RecordingFormat *format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        *format = RecordingFormat::Csv;
        return true;
    }
    if (suffix == QLatin1String("json") || suffix == QLatin1String("jsonl") || suffix == QLatin1String("ndjson")) {
        *format = RecordingFormat::Json;
        return true;
    }
    return false;
}

namespace {

// The sign is written apart from the magnitude, or a zone less than an hour behind UTC would lose
// it: -1800 s is 30 minutes and gives -00:30.
QByteArray zoneText(int offsetSeconds)
{
    const int minutes = std::abs(offsetSeconds) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return zone;
}

// Expects 0 to 999, one digit per step: 7 gives .007.
void appendMilliseconds(QByteArray &text, int ms)
{
    text += '.';
    text += char('0' + ms / 100);
    text += char('0' + ms / 10 % 10);
    text += char('0' + ms % 10);
}

} // namespace

QByteArray isoLocalTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    QByteArray text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    appendMilliseconds(text, local.time().msec());
    // The offset is taken from this very time, so it follows daylight saving at that moment, not
    // now.
    return text + zoneText(local.offsetFromUtc());
}

PacketEncoder::PacketEncoder(RecordingFormat format, bool timestamps) : format(format), timestamps(timestamps)
{
    start();
}

void PacketEncoder::start()
{
    clock.start();
    startMsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    lastElapsedUs = -1;
    cachedSecond = -1;
    std::fill(std::begin(headerColumnCounts), std::end(headerColumnCounts), 0);
}

void PacketEncoder::takeTimes(QByteArray &elapsed, QByteArray &time)
{
    // The monotonic clock gives both times, so neither ever goes back (the wall clock may).
    qint64 us = clock.nsecsElapsed() / 1000;
    if (us <= lastElapsedUs)
        us = lastElapsedUs + 1;
    lastElapsedUs = us;
    elapsed = elapsedSecondsText(us);
    const qint64 msSinceEpoch = startMsSinceEpoch + us / 1000;
    if (msSinceEpoch / 1000 != cachedSecond) {
        cachedSecond = msSinceEpoch / 1000;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(cachedSecond);
        cachedPrefix = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
        cachedZone = zoneText(local.offsetFromUtc());
    }
    time = cachedPrefix;
    appendMilliseconds(time, int(msSinceEpoch % 1000));
    time += cachedZone;
}

QByteArray PacketEncoder::encode(RecordedPacket::Type packetType, const Fields &fields)
{
    const QByteArray type = packetTypeName(packetType);
    QByteArray elapsed, time;
    if (timestamps)
        takeTimes(elapsed, time);
    if (format == RecordingFormat::Text) {
        if (!timestamps)
            return formatPairs(fields) + '\n';
        const Fields times{Field{"elapsed", Field::Number, elapsed, {}}, Field{"time", Field::Number, time, {}},
                           Field{"type", Field::Number, type, {}}};
        return formatPairs(times + fields) + '\n';
    }
    if (format == RecordingFormat::Json) {
        QByteArray line = jsonObject(fields);
        if (timestamps)
            line.replace(0, 1, "{\"elapsed\":" + elapsed + ",\"time\":\"" + time + "\",\"type\":\"" + type + "\",");
        return line + '\n';
    }
    // A type's column names are fixed, so its header changes only with its number of columns.
    int columns = 0;
    for (const Field &field : fields)
        columns += field.kind == Field::List ? int(field.value.count(',')) + 1 : 1;
    QByteArray line;
    int &last = headerColumns(packetType);
    if (last != columns) {
        last = columns;
        line = (timestamps ? "elapsed,time,type," : "") + csvHeader(fields) + '\n';
    }
    if (timestamps)
        line += elapsed + ',' + time + ',' + type + ',';
    return line + csvRow(fields) + '\n';
}

namespace {
// A line's text built in place and appended to its QByteArray in one go.
class LineText
{
public:
    void add(char c) { *end++ = c; }
    void add(const char *text)
    {
        while (*text)
            *end++ = *text++;
    }
    void add(const QByteArray &text)
    {
        std::memcpy(end, text.constData(), size_t(text.size()));
        end += text.size();
    }
    void add(int32_t value) { end = std::to_chars(end, text + sizeof text, value).ptr; }
    void appendTo(QByteArray &line) const { line.append(text, qsizetype(end - text)); }

private:
    // Twelve names, twelve numbers and the times fit many times over.
    char text[1024];
    char *end = text;
};
} // namespace

// The lines encode(type, fields) writes for a tracking or statistics packet, from the record's
// int32 members in order, without building its fields.
void PacketEncoder::encodeNumbers(const RecordedPacket &packet, QByteArray &line)
{
    static_assert(sizeof(Trakeye_tracking_data_t) == 8 * sizeof(int32_t), "tracking data: 8 int32 members");
    static_assert(sizeof(Trakeye_statistics_data_t) == 12 * sizeof(int32_t), "statistics: 12 int32 members");
    const bool tracking = packet.type == RecordedPacket::Tracking;
    const char *const *names = tracking ? trackingDataNames : statisticsDataNames;
    const int count = tracking ? 8 : 12;
    const auto *values = tracking ? reinterpret_cast<const int32_t *>(&packet.tracking)
                                  : reinterpret_cast<const int32_t *>(&packet.statistics);
    const char type = tracking ? 'T' : 'S';
    QByteArray elapsed, time;
    if (timestamps)
        takeTimes(elapsed, time);
    LineText text;
    switch (format) {
    case RecordingFormat::Text:
        if (timestamps) {
            text.add("elapsed=");
            text.add(elapsed);
            text.add(" time=");
            text.add(time);
            text.add(" type=");
            text.add(type);
            text.add(' ');
        }
        for (int i = 0; i < count; ++i) {
            if (i)
                text.add(' ');
            text.add(names[i]);
            text.add('=');
            text.add(values[i]);
        }
        break;
    case RecordingFormat::Json:
        text.add('{');
        if (timestamps) {
            text.add("\"elapsed\":");
            text.add(elapsed);
            text.add(",\"time\":\"");
            text.add(time);
            text.add("\",\"type\":\"");
            text.add(type);
            text.add("\",");
        }
        for (int i = 0; i < count; ++i) {
            if (i)
                text.add(',');
            text.add('"');
            text.add(names[i]);
            text.add("\":");
            text.add(values[i]);
        }
        text.add('}');
        break;
    case RecordingFormat::Csv: {
        int &last = headerColumns(packet.type);
        if (last != count) {
            last = count;
            if (timestamps)
                text.add("elapsed,time,type,");
            for (int i = 0; i < count; ++i) {
                if (i)
                    text.add(',');
                text.add(names[i]);
            }
            text.add('\n');
        }
        if (timestamps) {
            text.add(elapsed);
            text.add(',');
            text.add(time);
            text.add(',');
            text.add(type);
            text.add(',');
        }
        for (int i = 0; i < count; ++i) {
            if (i)
                text.add(',');
            text.add(values[i]);
        }
        break;
    }
    }
    text.add('\n');
    text.appendTo(line);
}

void PacketEncoder::encode(const RecordedPacket &packet, QByteArray &line)
{
    if (packet.type == RecordedPacket::Tracking || packet.type == RecordedPacket::Statistics)
        encodeNumbers(packet, line);
    else
        line += encode(packet);
}

QByteArray PacketEncoder::encode(const RecordedPacket &packet)
{
    if (packet.type == RecordedPacket::Tracking || packet.type == RecordedPacket::Statistics) {
        QByteArray line;
        line.reserve(160);
        encodeNumbers(packet, line);
        return line;
    }
    Fields fields = packetFields(packet);
    // Without times a line holds what the packet itself carries, as the tool has always printed it.
    if (!timestamps && packet.type == RecordedPacket::Histogram)
        fields.removeFirst();
    return encode(packet.type, fields);
}
