/*
 * Packets become lines of text, CSV or JSON here, and CSV and JSON recordings become packets
 * again. On the way out, PacketEncoder takes the fields of a packet, stamps them with times if
 * asked, and formats the line; it remembers the last time and the CSV headers it wrote, so start()
 * must come before each new recording. On the way in, a file is split into lines and each line is
 * wrapped in a LineValues, whose callbacks hide the format, so one set of checks serves CSV and
 * JSON. The first bad line ends the reading with an error, and the packets before it are kept.
 */
#include "packetrecording.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace {

// The order must follow the values of RecordedPacket::Type: packetTypeName() indexes with the
// type, and typeFromName() casts the index back to one.
const char *const typeNames[] = {"T", "S", "H", "F"};

// The match is exact, upper case included. When no name fits, *type is left as it was.
bool typeFromName(const QByteArray &name, RecordedPacket::Type *type)
{
    for (int i = 0; i < 4; ++i) {
        if (name == typeNames[i]) {
            *type = RecordedPacket::Type(i);
            return true;
        }
    }
    return false;
}

// The type whose fields a set of names begins with, for lines that do not name their type.
bool typeFromFirstField(const QByteArray &name, RecordedPacket::Type *type)
{
    // A histogram can begin in three ways: with its channel, with "bin0" in CSV lines without
    // times (the encoder drops the channel there), or with the JSON list "bins". A bitmap is
    // likewise "byte0" in CSV and "bitmap" in JSON.
    if (name == "mx")
        *type = RecordedPacket::Tracking;
    else if (name == "redMean")
        *type = RecordedPacket::Statistics;
    else if (name == "channel" || name == "bin0" || name == "bins")
        *type = RecordedPacket::Histogram;
    else if (name == "byte0" || name == "bitmap")
        *type = RecordedPacket::Bitmap;
    else
        return false;
    return true;
}

// A packet's fields and values, however the line held them.
struct LineValues {
    bool hasType = false;
    QByteArray type;
    // Tells a line without a time from one recorded at 0 s; elapsedUs is 0 in both.
    bool hasElapsed = false;
    qint64 elapsedUs = 0;
    QByteArray time;
    std::function<bool(const char *, qint64 *)> number;    // a named number
    // A list by its name (JSON) or its numbered item columns (CSV: bin0, bin1...).
    std::function<bool(const char *name, const char *itemName, QList<qint64> *)> list;
};

// Takes exactly `count` values. On failure `bytes` may be partly filled, so the caller must not
// use it.
bool byteList(const QList<qint64> &values, uint8_t *bytes, int count)
{
    if (values.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (values[i] < 0 || values[i] > 255)
            return false;
        bytes[i] = uint8_t(values[i]);
    }
    return true;
}

// The packet of a line's values; the reason when they do not make one.
bool packetFromValues(const LineValues &line, RecordedPacket::Type type, RecordedPacket *packet, QString *why)
{
    // The packet is filled as the checks go, so after a false return it is incomplete and must be
    // dropped.
    packet->type = type;
    packet->elapsedUs = line.hasElapsed ? line.elapsedUs : 0;
    packet->time = line.time;
    switch (type) {
    case RecordedPacket::Tracking:
        if (!trackingDataFromValues(line.number, &packet->tracking)) {
            *why = QStringLiteral("a tracking packet needs mx, my, x1, y1, x2, y2, pixels and confidence");
            return false;
        }
        return true;
    case RecordedPacket::Statistics:
        if (!statisticsDataFromValues(line.number, &packet->statistics)) {
            *why = QStringLiteral("a statistics packet needs the means, medians, modes and deviations");
            return false;
        }
        return true;
    case RecordedPacket::Histogram: {
        qint64 channel = 0;
        // A line that has no channel is no error: the packet then gets channel 0.
        if (line.number("channel", &channel) && (channel < 0 || channel > 2)) {
            *why = QStringLiteral("the channel is 0, 1 or 2");
            return false;
        }
        packet->channel = int(channel);
        QList<qint64> bins;
        const bool listed = line.list("bins", "bin", &bins);
        const int count = int(bins.size());
        uint8_t values[64];
        // count & (count - 1) clears the lowest set bit, which leaves 0 only for a power of two:
        // 32 & 31 is 0, but 48 & 47 is 32 and is refused. The limit of 64 has to be tested before
        // byteList() runs, as that fills values[64].
        if (!listed || count < 1 || count > 64 || (count & (count - 1)) != 0 || !byteList(bins, values, count)) {
            *why = QStringLiteral("a histogram has 1, 2, 4 ... 64 bins of 0 to 255");
            return false;
        }
        packet->setBins(values, count);
        return true;
    }
    case RecordedPacket::Bitmap: {
        QList<qint64> bytes;
        Trakeye_image_data_t image;
        // The image starts uninitialised; it is used only after byteList() has set every byte of
        // the bitmap.
        if (!line.list("bitmap", "byte", &bytes) || !byteList(bytes, image.bitmap, int(sizeof image.bitmap))) {
            *why = QStringLiteral("a bitmap has 600 bytes of 0 to 255");
            return false;
        }
        packet->setBitmap(image);
        return true;
    }
    }
    return false;
}

// The line's packet added to the recording; the reason when its values make none.
QString addPacket(const LineValues &line, RecordedPacket::Type type, Recording *recording)
{
    // The packet is built apart from the recording, so a bad line adds nothing to it.
    RecordedPacket packet;
    QString why;
    if (!packetFromValues(line, type, &packet, &why))
        return why;
    // Set again by each packet, so the last one read decides.
    recording->hasTimes = line.hasElapsed;
    recording->packets.append(packet);
    return QString();
}

// --- CSV ---

struct CsvHeader {
    // Kept in file order beside the index, because a list of bins or bytes is read by walking
    // neighbouring columns.
    QByteArrayList columns;
    QHash<QByteArray, int> index;
    RecordedPacket::Type type = RecordedPacket::Tracking;
    int firstField = 0; // after elapsed, time and type where there are
};

bool isNumber(const QByteArray &cell)
{
    bool ok = false;
    cell.toDouble(&ok);
    return ok;
}

bool parseCsv(const QByteArrayList &lines, Recording *recording)
{
    // Packets of several types can alternate in one file, so the latest header of each type is
    // kept for the rows that name their type.
    QHash<int, CsvHeader> headers; // by packet type
    int current = -1;              // the type of the last header
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray &text = lines[n];
        // Empty lines are skipped but still counted, so the line number in an error is that of the
        // file.
        if (text.isEmpty())
            continue;
        const QByteArrayList cells = text.split(',');
        auto stop = [&](const QString &why) {
            recording->error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        // A row begins with a number, be it the elapsed time or the first field, so any other
        // first cell marks a header. Headers may come anywhere in the file, not just at its top.
        if (!isNumber(cells.first())) {
            CsvHeader header;
            header.columns = cells;
            for (int i = 0; i < cells.size(); ++i)
                header.index.insert(cells[i], i);
            // Steps over the leading columns that belong to no packet type: for
            // elapsed,time,type,mx,... firstField ends at 3 and "mx" decides the type.
            while (header.firstField < cells.size()
                   && (cells[header.firstField] == "elapsed" || cells[header.firstField] == "time"
                       || cells[header.firstField] == "type"))
                ++header.firstField;
            if (header.firstField >= cells.size() || !typeFromFirstField(cells[header.firstField], &header.type))
                return stop(QStringLiteral("a header line of unknown columns"));
            current = header.type;
            // Replaces an earlier header of the same type, as when the number of histogram bins
            // changes during a recording.
            headers.insert(header.type, header);
            continue;
        }
        if (current < 0)
            return stop(QStringLiteral("a row before the header line"));
        const CsvHeader *header = &headers[current];
        RecordedPacket::Type type = header->type;
        // A row that names its type goes with the header of that type.
        const int typeColumn = header->index.value("type", -1);
        if (typeColumn >= 0) {
            // contains() has to be asked before headers[type] is read, since operator[] would
            // insert an empty header for a missing type. The type column needs its own range check
            // because the cell count is compared only further down.
            if (typeColumn >= cells.size() || !typeFromName(cells[typeColumn], &type) || !headers.contains(type))
                return stop(QStringLiteral("a row of a packet type without a header"));
            header = &headers[type];
        }
        // From here on a column found in the header's index is also a valid index into cells,
        // which the lookups below rely on.
        if (cells.size() != header->columns.size())
            return stop(QStringLiteral("%1 cells where the header has %2").arg(cells.size()).arg(header->columns.size()));
        LineValues line;
        const int elapsedColumn = header->index.value("elapsed", -1);
        if (elapsedColumn >= 0) {
            bool ok = false;
            const double seconds = cells[elapsedColumn].toDouble(&ok);
            if (!ok || seconds < 0)
                return stop(QStringLiteral("the elapsed time is not a number of seconds"));
            line.hasElapsed = true;
            // Rounded, because a decimal fraction times 1e6 can come out just under the whole
            // microsecond, and truncation would lose one.
            line.elapsedUs = qint64(std::llround(seconds * 1e6));
        }
        const int timeColumn = header->index.value("time", -1);
        if (timeColumn >= 0)
            line.time = cells[timeColumn];
        // This callback and the next capture the row's variables by reference, so the LineValues
        // must not outlive this pass of the loop.
        line.number = [&](const char *name, qint64 *value) {
            const int column = header->index.value(name, -1);
            if (column < 0)
                return false;
            bool ok = false;
            *value = cells[column].toLongLong(&ok);
            return ok;
        };
        // Starts at item 0 and goes on while the next column carries the next number: bin0, bin1,
        // bin2, channel gives three values. The list name is ignored, since CSV has only item
        // columns.
        line.list = [&](const char *, const char *itemName, QList<qint64> *values) {
            const QByteArray item(itemName);
            int column = header->index.value(item + '0', -1);
            if (column < 0)
                return false;
            for (int i = 0; column < cells.size() && header->columns[column] == item + QByteArray::number(i);
                 ++i, ++column) {
                bool ok = false;
                values->append(cells[column].toLongLong(&ok));
                if (!ok)
                    return false;
            }
            return true;
        };
        const QString why = addPacket(line, type, recording);
        if (!why.isEmpty())
            return stop(why);
    }
    return true;
}

// --- JSON lines ---

bool parseJson(const QByteArrayList &lines, Recording *recording)
{
    for (int n = 0; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty())
            continue;
        auto stop = [&](const QString &why) {
            recording->error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(lines[n], &parseError);
        // A line that does not parse gives a null document, so this one test refuses broken JSON
        // as well as arrays.
        if (!document.isObject())
            return stop(QStringLiteral("not a JSON object"));
        const QJsonObject object = document.object();
        LineValues line;
        RecordedPacket::Type type = RecordedPacket::Tracking;
        if (object.contains(QLatin1String("type"))) {
            if (!typeFromName(object.value(QLatin1String("type")).toString().toLatin1(), &type))
                return stop(QStringLiteral("an unknown packet type"));
        } else {
            // QJsonObject does not keep the order of the members in the line, so there is no first
            // member to look at; each type's telling name is looked up instead.
            bool found = false;
            for (const char *first : {"mx", "redMean", "bins", "bitmap"})
                found = found || (object.contains(QLatin1String(first)) && typeFromFirstField(first, &type));
            if (!found)
                return stop(QStringLiteral("an object of unknown members"));
        }
        if (object.contains(QLatin1String("elapsed"))) {
            // A value that is not a number becomes -1 and is refused together with negative times.
            const double seconds = object.value(QLatin1String("elapsed")).toDouble(-1);
            if (seconds < 0)
                return stop(QStringLiteral("the elapsed time is not a number of seconds"));
            line.hasElapsed = true;
            line.elapsedUs = qint64(std::llround(seconds * 1e6));
        }
        line.time = object.value(QLatin1String("time")).toString().toLatin1();
        auto integer = [](const QJsonValue &value, qint64 *number) {
            if (!value.isDouble())
                return false;
            const double d = value.toDouble();
            // JSON numbers arrive as doubles. Up to 9e15, just under 2^53, a double holds each
            // integer exactly and the cast to qint64 fits; 2.5 fails because its floor is 2.
            if (d != std::floor(d) || std::fabs(d) > 9e15)
                return false;
            *number = qint64(d);
            return true;
        };
        line.number = [&](const char *name, qint64 *value) {
            return integer(object.value(QLatin1String(name)), value);
        };
        line.list = [&](const char *name, const char *, QList<qint64> *values) {
            const QJsonValue list = object.value(QLatin1String(name));
            if (!list.isArray())
                return false;
            for (const QJsonValue &item : list.toArray()) {
                qint64 number = 0;
                if (!integer(item, &number))
                    return false;
                values->append(number);
            }
            return true;
        };
        const QString why = addPacket(line, type, recording);
        if (!why.isEmpty())
            return stop(why);
    }
    return true;
}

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
    // The clock and the wall time are read together because encode() computes each timestamp as
    // startTime plus the time elapsed on the clock.
    clock.start();
    startTime = QDateTime::currentDateTime();
    // -1 lets the first packet have 0 microseconds; the cached second of -1 makes it format its
    // date.
    lastElapsedUs = -1;
    cachedSecond = -1;
    // Forgotten so that the next recording gets its own CSV headers.
    headerColumns.clear();
}

QByteArray PacketEncoder::encode(const QByteArray &type, const Fields &fields)
{
    QByteArray elapsed, time;
    if (timestamps) {
        // The monotonic clock gives both times, so neither ever goes back (the wall clock may).
        qint64 us = clock.nsecsElapsed() / 1000;
        // Makes each time unique as well: if the last was 5000 and the clock still says 5000, this
        // packet gets 5001.
        if (us <= lastElapsedUs)
            us = lastElapsedUs + 1;
        lastElapsedUs = us;
        elapsed = elapsedSecondsText(us);
        const qint64 msSinceEpoch = startTime.toMSecsSinceEpoch() + us / 1000;
        // Date and zone are formatted once per second and reused for the packets within it; the
        // zone is renewed with the date, so a daylight saving change is picked up.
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
        // The opening brace is replaced by one followed by the three members and a comma, so
        // jsonObject() must begin with the brace and hold at least one member.
        if (timestamps)
            line.replace(0, 1, "{\"elapsed\":" + elapsed + ",\"time\":\"" + time + "\",\"type\":\"" + type + "\",");
        return line + '\n';
    }
    // A type's column names are fixed, so its header changes only with its number of columns.
    int columns = 0;
    // A list takes a column per item, one more than its commas: "4,5,6" counts as 3.
    for (const Field &field : fields)
        columns += field.kind == Field::List ? int(field.value.count(',')) + 1 : 1;
    QByteArray line;
    // A type not seen since start() has 0 here, which differs from any real count, so its first
    // line brings a header. With times each type has its own entry; without them all share one.
    int &last = headerColumns[timestamps ? type : QByteArray()];
    if (last != columns) {
        last = columns;
        line = (timestamps ? "elapsed,time,type," : "") + csvHeader(fields) + '\n';
    }
    if (timestamps)
        line += elapsed + ',' + time + ',' + type + ',';
    // Header and row are returned as one piece, so a caller that writes it whole keeps them
    // together.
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

Recording parseRecording(const QByteArray &data, RecordingFormat format)
{
    Recording recording;
    // Data ending in a newline leaves an empty last piece: "a\nb\n" gives a, b and an empty one,
    // while "a\nb" ends in b, which counts as torn. The last piece is dropped either way.
    QByteArrayList lines = data.split('\n');
    // A recording cut short ends inside its last line; every line before it is whole.
    if (!lines.last().isEmpty())
        recording.torn = true;
    lines.removeLast();
    for (QByteArray &line : lines) {
        // Without this the last column name of a CRLF file would keep the carriage return and not
        // be found.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (format == RecordingFormat::Csv)
        parseCsv(lines, &recording);
    else
        parseJson(lines, &recording);
    return recording;
}

Recording readRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Recording recording;
        recording.error = file.errorString();
        return recording;
    }
    const QByteArray data = file.readAll();
    RecordingFormat format;
    // A known suffix decides, whatever the file holds. Otherwise the first character that is not
    // white space does: a brace means JSON, anything else CSV.
    if (recordingFormatForPath(path, &format))
        return parseRecording(data, format);
    return parseRecording(data, data.trimmed().startsWith('{') ? RecordingFormat::Json : RecordingFormat::Csv);
}
