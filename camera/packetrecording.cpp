#include "packetrecording.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {
const char *const typeNames[] = {"T", "S", "H", "F"};
} // namespace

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
        return Fields{Field{"channel", Field::Number, QByteArray::number(packet.channel), {}}}
               + histogramFields(packet.bins(), packet.binCount);
    case RecordedPacket::Bitmap: return imageDataFields(packet.bitmap());
    }
    return {};
}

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

QByteArray zoneText(int offsetSeconds)
{
    const int minutes = std::abs(offsetSeconds) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return zone;
}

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
    return text + zoneText(local.offsetFromUtc());
}

PacketEncoder::PacketEncoder(RecordingFormat format, bool timestamps) : format(format), timestamps(timestamps)
{
    start();
}

void PacketEncoder::start()
{
    clock.start();
    startTime = QDateTime::currentDateTime();
    lastElapsedUs = -1;
    cachedSecond = -1;
    headerColumns.clear();
}

QByteArray PacketEncoder::encode(const QByteArray &type, const Fields &fields)
{
    QByteArray elapsed, time;
    if (timestamps) {
        // The monotonic clock gives both times, so neither ever goes back (the wall clock may).
        qint64 us = clock.nsecsElapsed() / 1000;
        if (us <= lastElapsedUs)
            us = lastElapsedUs + 1;
        lastElapsedUs = us;
        elapsed = elapsedSecondsText(us);
        const qint64 msSinceEpoch = startTime.toMSecsSinceEpoch() + us / 1000;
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
    int &last = headerColumns[timestamps ? type : QByteArray()];
    if (last != columns) {
        last = columns;
        line = (timestamps ? "elapsed,time,type," : "") + csvHeader(fields) + '\n';
    }
    if (timestamps)
        line += elapsed + ',' + time + ',' + type + ',';
    return line + csvRow(fields) + '\n';
}

QByteArray PacketEncoder::encode(const RecordedPacket &packet)
{
    Fields fields = packetFields(packet);
    // Without times a line holds what the packet itself carries, as the tool has always printed it.
    if (!timestamps && packet.type == RecordedPacket::Histogram)
        fields.removeFirst();
    return encode(packetTypeName(packet.type), fields);
}
