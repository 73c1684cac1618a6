// Reading packet recordings (packetrecording.h), one line at a time: the file through LineFile,
// held data through the same parser, so both keep the packets and never the text.

#include "linefile.h"
#include "packetrecording.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <vector>

namespace {

// How often a file's reading reports its progress and looks at its memory.
constexpr int linesBetweenChecks = 4096;
// No packet has more columns than a bitmap's 600 and the times.
constexpr int maximumColumns = 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordingParser", text);
}

bool typeFromName(QByteArrayView name, RecordedPacket::Type *type)
{
    static const char *const names[] = {"T", "S", "H", "F"};
    for (int i = 0; i < 4; ++i) {
        if (name == names[i]) {
            *type = RecordedPacket::Type(i);
            return true;
        }
    }
    return false;
}

// The type whose fields a set of names begins with, for lines that do not name their type.
bool typeFromFirstField(QByteArrayView name, RecordedPacket::Type *type)
{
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

// Seconds as recordings write them (12.000345: digits, a point and up to nine decimals) in
// microseconds; false for anything else and for more than a day.
bool secondsText(QByteArrayView text, qint64 *us)
{
    const qsizetype point = text.indexOf('.');
    const QByteArrayView whole = point < 0 ? text : text.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : text.sliced(point + 1);
    if (whole.isEmpty() || whole.size() > 5 || (point >= 0 && (fraction.isEmpty() || fraction.size() > 9)))
        return false;
    static const qint64 place[] = {100000, 10000, 1000, 100, 10, 1};
    qint64 seconds = 0, micro = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9')
            return false;
        seconds = seconds * 10 + (c - '0');
    }
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (c < '0' || c > '9')
            return false;
        if (i < 6)
            micro += (c - '0') * place[i];
    }
    *us = seconds * 1000000 + micro;
    return *us <= maximumElapsedUs;
}

// A JSON number of seconds in microseconds; false when it is not finite, negative or over a day.
bool secondsValue(const QJsonValue &value, qint64 *us)
{
    if (!value.isDouble())
        return false;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds < 0 || seconds * 1e6 > double(maximumElapsedUs))
        return false;
    *us = qint64(std::llround(seconds * 1e6));
    return true;
}

bool byteList(const std::vector<qint64> &values, uint8_t *bytes, int count)
{
    if (int(values.size()) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (values[size_t(i)] < 0 || values[size_t(i)] > 255)
            return false;
        bytes[i] = uint8_t(values[size_t(i)]);
    }
    return true;
}

// A packet's fields and values, however the line held them.
struct LineValues {
    bool hasElapsed = false;
    qint64 elapsedUs = 0;
    QByteArrayView time;
    std::function<bool(const char *, qint64 *)> number; // a named number
    // A list by its name (JSON) or its numbered item columns (CSV: bin0, bin1...).
    std::function<bool(const char *name, const char *itemName, std::vector<qint64> *)> list;
};

class RecordingParser
{
public:
    RecordingParser(Recording *recording, RecordingFormat format, bool knownFormat)
        : recording(recording), format(format), knownFormat(knownFormat)
    {
    }
    // False, with the reason in the recording, where reading stops.
    bool add(QByteArrayView line, qint64 number);

private:
    struct CsvHeader {
        QByteArrayList columns;
        RecordedPacket::Type type = RecordedPacket::Tracking;
        int firstField = 0; // after elapsed, time and type where there are
        int elapsed = -1, time = -1, typeColumn = -1;
        int column(QByteArrayView name) const
        {
            for (int i = firstField; i < columns.size(); ++i)
                if (columns[i] == name)
                    return i;
            return -1;
        }
    };

    bool stop(qint64 number, const QString &why)
    {
        recording->error = tr("line %1: %2").arg(number).arg(why);
        return false;
    }
    bool addCsv(QByteArrayView line, qint64 number);
    bool addJson(QByteArrayView line, qint64 number);
    QString addPacket(const LineValues &line, RecordedPacket::Type type);

    Recording *recording;
    RecordingFormat format;
    bool knownFormat;
    CsvHeader headers[4];
    bool hasHeader[4] = {};
    int current = -1; // the type of the last CSV header
    std::vector<QByteArrayView> cells;
    std::vector<qint64> listValues;
};

bool RecordingParser::add(QByteArrayView line, qint64 number)
{
    if (!knownFormat) {
        if (line.trimmed().isEmpty())
            return true;
        format = line.trimmed().startsWith('{') ? RecordingFormat::Json : RecordingFormat::Csv;
        knownFormat = true;
    }
    return format == RecordingFormat::Csv ? addCsv(line, number) : addJson(line, number);
}

// The packet of a line's values added to the recording; the reason when they make none.
QString RecordingParser::addPacket(const LineValues &line, RecordedPacket::Type type)
{
    RecordedPacket packet;
    packet.type = type;
    packet.elapsedUs = line.hasElapsed ? line.elapsedUs : 0;
    packet.time = line.time.toByteArray();
    switch (type) {
    case RecordedPacket::Tracking:
        if (!trackingDataFromValues(line.number, &packet.tracking))
            return tr("a tracking packet needs mx, my, x1, y1, x2, y2, pixels and confidence");
        break;
    case RecordedPacket::Statistics:
        if (!statisticsDataFromValues(line.number, &packet.statistics))
            return tr("a statistics packet needs the means, medians, modes and deviations");
        break;
    case RecordedPacket::Histogram: {
        qint64 channel = 0;
        if (line.number("channel", &channel) && (channel < 0 || channel > 2))
            return tr("the channel is 0, 1 or 2");
        packet.channel = int(channel);
        listValues.clear();
        const bool listed = line.list("bins", "bin", &listValues);
        const int count = int(listValues.size());
        uint8_t values[64];
        if (!listed || count < 1 || count > 64 || (count & (count - 1)) != 0 || !byteList(listValues, values, count))
            return tr("a histogram has 1, 2, 4 ... 64 bins of 0 to 255");
        packet.setBins(values, count);
        break;
    }
    case RecordedPacket::Bitmap: {
        Trakeye_image_data_t image;
        listValues.clear();
        if (!line.list("bitmap", "byte", &listValues) || !byteList(listValues, image.bitmap, int(sizeof image.bitmap)))
            return tr("a bitmap has 600 bytes of 0 to 255");
        packet.setBitmap(image);
        break;
    }
    }
    if (!recording->packets.append(packet))
        return tr("the time is not a local time as 2026-05-01T14:03:07.125+02:00");
    recording->hasTimes = line.hasElapsed;
    return QString();
}

bool RecordingParser::addCsv(QByteArrayView text, qint64 number)
{
    if (text.isEmpty())
        return true;
    cells.clear();
    for (qsizetype from = 0;;) {
        const qsizetype comma = text.indexOf(',', from);
        cells.push_back(text.sliced(from, (comma < 0 ? text.size() : comma) - from));
        if (comma < 0)
            break;
        if (cells.size() >= size_t(maximumColumns))
            return stop(number, tr("more than %1 cells").arg(maximumColumns));
        from = comma + 1;
    }
    bool numeric = false;
    (void)cells.front().toDouble(&numeric);
    if (!numeric) {
        CsvHeader header;
        for (const QByteArrayView cell : cells)
            header.columns.append(cell.toByteArray());
        while (header.firstField < header.columns.size()) {
            const QByteArray &name = header.columns[header.firstField];
            int *where = name == "elapsed" ? &header.elapsed : name == "time" ? &header.time
                                                             : name == "type" ? &header.typeColumn : nullptr;
            if (!where)
                break;
            *where = header.firstField++;
        }
        if (header.firstField >= header.columns.size()
            || !typeFromFirstField(header.columns[header.firstField], &header.type))
            return stop(number, tr("a header line of unknown columns"));
        current = header.type;
        headers[header.type] = header;
        hasHeader[header.type] = true;
        return true;
    }
    if (current < 0)
        return stop(number, tr("a row before the header line"));
    const CsvHeader *header = &headers[current];
    RecordedPacket::Type type = header->type;
    // A row that names its type goes with the header of that type.
    if (header->typeColumn >= 0) {
        if (header->typeColumn >= int(cells.size()) || !typeFromName(cells[size_t(header->typeColumn)], &type)
            || !hasHeader[type])
            return stop(number, tr("a row of a packet type without a header"));
        header = &headers[type];
    }
    if (int(cells.size()) != header->columns.size())
        return stop(number, tr("%1 cells where the header has %2").arg(cells.size()).arg(header->columns.size()));
    LineValues line;
    if (header->elapsed >= 0) {
        if (!secondsText(cells[size_t(header->elapsed)], &line.elapsedUs))
            return stop(number, tr("the elapsed time is not a number of seconds from 0 to 86400"));
        line.hasElapsed = true;
    }
    if (header->time >= 0)
        line.time = cells[size_t(header->time)];
    line.number = [&](const char *name, qint64 *value) {
        const int column = header->column(name);
        if (column < 0)
            return false;
        bool ok = false;
        *value = cells[size_t(column)].toLongLong(&ok);
        return ok;
    };
    line.list = [&](const char *, const char *itemName, std::vector<qint64> *values) {
        const QByteArray item(itemName);
        int column = header->column(item + '0');
        if (column < 0)
            return false;
        for (int i = 0; column < int(cells.size()) && header->columns[column] == item + QByteArray::number(i);
             ++i, ++column) {
            bool ok = false;
            values->push_back(cells[size_t(column)].toLongLong(&ok));
            if (!ok)
                return false;
        }
        return true;
    };
    const QString why = addPacket(line, type);
    return why.isEmpty() || stop(number, why);
}

bool RecordingParser::addJson(QByteArrayView text, qint64 number)
{
    if (text.trimmed().isEmpty())
        return true;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
    if (!document.isObject())
        return stop(number, tr("not a JSON object"));
    const QJsonObject object = document.object();
    LineValues line;
    RecordedPacket::Type type = RecordedPacket::Tracking;
    if (object.contains(QLatin1String("type"))) {
        if (!typeFromName(object.value(QLatin1String("type")).toString().toLatin1(), &type))
            return stop(number, tr("an unknown packet type"));
    } else {
        bool found = false;
        for (const char *first : {"mx", "redMean", "bins", "bitmap"})
            found = found || (object.contains(QLatin1String(first)) && typeFromFirstField(first, &type));
        if (!found)
            return stop(number, tr("an object of unknown members"));
    }
    if (object.contains(QLatin1String("elapsed"))) {
        if (!secondsValue(object.value(QLatin1String("elapsed")), &line.elapsedUs))
            return stop(number, tr("the elapsed time is not a number of seconds from 0 to 86400"));
        line.hasElapsed = true;
    }
    const QByteArray time = object.value(QLatin1String("time")).toString().toLatin1();
    line.time = time;
    auto integer = [](const QJsonValue &value, qint64 *result) {
        if (!value.isDouble())
            return false;
        const double d = value.toDouble();
        if (d != std::floor(d) || std::fabs(d) > 9e15)
            return false;
        *result = qint64(d);
        return true;
    };
    line.number = [&](const char *name, qint64 *value) { return integer(object.value(QLatin1String(name)), value); };
    line.list = [&](const char *name, const char *, std::vector<qint64> *values) {
        const QJsonValue list = object.value(QLatin1String(name));
        if (!list.isArray())
            return false;
        for (const QJsonValue &item : list.toArray()) {
            qint64 value = 0;
            if (!integer(item, &value))
                return false;
            values->push_back(value);
        }
        return true;
    };
    const QString why = addPacket(line, type);
    return why.isEmpty() || stop(number, why);
}

} // namespace

Recording parseRecording(const QByteArray &data, RecordingFormat format)
{
    Recording recording;
    RecordingParser parser(&recording, format, true);
    qint64 number = 0;
    for (qsizetype from = 0; from < data.size();) {
        const qsizetype newline = data.indexOf('\n', from);
        if (newline < 0) {
            recording.torn = true; // a recording cut short ends inside its last line
            break;
        }
        QByteArrayView line(data.constData() + from, newline - from);
        if (line.endsWith('\r'))
            line.chop(1);
        from = newline + 1;
        if (!parser.add(line, ++number))
            break;
    }
    return recording;
}

Recording readRecording(const QString &path, qint64 memoryLimit, const ReadProgress &progress)
{
    Recording recording;
    LineFile file;
    if (!file.open(path, memoryLimit, maximumRecordingLine, tr("a recording to replay"), &recording.error))
        return recording;
    RecordingFormat format = RecordingFormat::Csv;
    const bool knownFormat = recordingFormatForPath(path, &format);
    RecordingParser parser(&recording, format, knownFormat);
    QByteArray line;
    for (;;) {
        const LineFile::Result result = file.next(&line);
        if (result == LineFile::End)
            break;
        if (result == LineFile::Torn) {
            recording.torn = true;
            break;
        }
        if (result == LineFile::Failed) {
            recording.error = file.error();
            break;
        }
        if (result == LineFile::TooLong) {
            recording.error = tr("line %1: longer than the %2 a line of a recording may have")
                                  .arg(file.lineNumber())
                                  .arg(sizeText(maximumRecordingLine));
            break;
        }
        if (!parser.add(line, file.lineNumber()))
            break;
        if (file.lineNumber() % linesBetweenChecks == 0) {
            if (recording.packets.bytesHeld() > memoryLimit) {
                recording.error = tr("line %1: the packets so far take %2, more than the %3 a replay may take")
                                      .arg(file.lineNumber())
                                      .arg(sizeText(recording.packets.bytesHeld()), sizeText(memoryLimit));
                break;
            }
            if (progress && !progress(file.position(), file.size())) {
                recording.cancelled = true;
                recording.error = tr("cancelled");
                break;
            }
        }
    }
    if (progress && !recording.cancelled)
        progress(file.position(), file.size());
    return recording;
}
