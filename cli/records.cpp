/*
 * Turns camera records into text in two steps. The ...Fields functions flatten a record into an
 * ordered list of named fields whose values are already text, and formatPairs, csvHeader, csvRow
 * and jsonObject render such a list, differing only in separators and quoting. Directory entries
 * bypass the fields and become tab-separated lines directly.
 */
#include "records.h"

namespace {

Field number(const char *name, qint64 value)
{
    return Field{name, Field::Number, QByteArray::number(value), {}};
}

// A fixed-width text field: everything up to the first NUL, at most `size` bytes.
Field text(const char *name, const char *value, int size)
{
    return Field{name, Field::Text, QByteArray(value, int(qstrnlen(value, size))), {}};
}

// Items are joined with commas once, here, and each output format reuses that string. A uint8_t
// item is promoted to int by number(), so 65 prints as "65" and not as "A".
template <typename T>
Field list(const char *name, const char *itemName, const T *values, int count)
{
    QByteArray joined;
    // Four bytes an item fit a three-digit value and its comma; longer 16-bit values just make the
    // array grow.
    joined.reserve(count * 4);
    for (int i = 0; i < count; ++i) {
        if (i)
            joined += ',';
        joined += QByteArray::number(values[i]);
    }
    return Field{name, Field::List, joined, itemName};
}

// Texts are quoted; a quote, a backslash or an unprintable byte inside is escaped so the line
// stays one line and can be parsed back.
QByteArray quoted(const QByteArray &value, bool json)
{
    QByteArray result = "\"";
    for (const char c : value) {
        // Where char is signed, a byte such as 0xe9 would be negative and pass for a control
        // character; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7f || (!json && byte >= 0x80)) {
            result += json ? "\\u00" : "\\x";
            result += QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            result += c;
        }
    }
    return result + '"';
}

} // namespace

// The names and their order here are what users see: they become the keys of pairs and JSON and
// the column order of CSV. The same holds for the functions below.
Fields trackingParametersFields(const Trakeye_tracking_parameters_t &r)
{
    return {number("redMin", r.redMin), number("redMax", r.redMax),
            number("greenMin", r.greenMin), number("greenMax", r.greenMax),
            number("blueMin", r.blueMin), number("blueMax", r.blueMax)};
}

Fields trackingWindowFields(const Trakeye_tracking_window_t &r)
{
    return {number("xMin", r.xMin), number("yMin", r.yMin), number("xMax", r.xMax),
            number("yMax", r.yMax)};
}

Fields trackingDataFields(const Trakeye_tracking_data_t &r)
{
    return {number("mx", r.mx), number("my", r.my), number("x1", r.x1), number("y1", r.y1),
            number("x2", r.x2), number("y2", r.y2), number("pixels", r.pixels),
            number("confidence", r.confidence)};
}

Fields statisticsDataFields(const Trakeye_statistics_data_t &r)
{
    return {number("redMean", r.redMean), number("greenMean", r.greenMean),
            number("blueMean", r.blueMean), number("redMedian", r.redMedian),
            number("greenMedian", r.greenMedian), number("blueMedian", r.blueMedian),
            number("redMode", r.redMode), number("greenMode", r.greenMode),
            number("blueMode", r.blueMode), number("redStdev", r.redStdev),
            number("greenStdev", r.greenStdev), number("blueStdev", r.blueStdev)};
}

Fields histogramFields(const uint8_t *bins, int count)
{
    return {list("bins", "bin", bins, count)};
}

Fields imageDataFields(const Trakeye_image_data_t &r)
{
    return {list("bitmap", "byte", r.bitmap, int(sizeof r.bitmap))};
}

Fields diskInformationFields(const Trakeye_disk_information_t &r)
{
    return {number("diskSignature", r.diskSignature),
            number("volumeIdentification", r.volumeIdentification),
            number("countOfDataSectors", r.countOfDataSectors),
            number("bytesPerSector", r.bytesPerSector),
            number("sectorsPerCluster", r.sectorsPerCluster),
            number("countOfClusters", r.countOfClusters),
            text("volumeLabel", r.volumeLabel, int(sizeof r.volumeLabel)),
            text("fileSystemType", r.fileSystemType, int(sizeof r.fileSystemType))};
}

Fields diskSpaceFields(const Trakeye_disk_space_t &r)
{
    return {number("freeSectorCount", r.freeSectorCount),
            number("usedSectorCount", r.usedSectorCount)};
}

// Reads width * height consecutive values from pixels, so the buffer must hold that many.
Fields frameFields(const uint16_t *pixels, int width, int height)
{
    return {number("width", width), number("height", height),
            list("pixels", "pixel", pixels, width * height)};
}

QByteArray formatPairs(const Fields &fields)
{
    QByteArray line;
    for (const Field &field : fields) {
        if (!line.isEmpty())
            line += ' ';
        line += field.name + '=';
        line += field.kind == Field::Text ? quoted(field.value, false) : field.value;
    }
    return line;
}

QByteArray csvHeader(const Fields &fields)
{
    QByteArrayList columns;
    for (const Field &field : fields) {
        if (field.kind == Field::List) {
            // The item count is recovered from the commas: "3,0,7" has two, giving bin0, bin1 and
            // bin2 for a histogram. csvRow writes the same string unquoted, so its commas become
            // cell borders and header and row stay aligned.
            const int count = int(field.value.count(',')) + 1;
            for (int i = 0; i < count; ++i)
                columns += field.itemName + QByteArray::number(i);
        } else {
            columns += field.name;
        }
    }
    return columns.join(',');
}

QByteArray csvRow(const Fields &fields)
{
    QByteArrayList cells;
    for (const Field &field : fields) {
        if (field.kind == Field::Text) {
            QByteArray cell = field.value;
            // CSV doubles an inner quote instead of using a backslash: a"b is written as "a""b".
            cell.replace('"', "\"\"");
            cells += '"' + cell + '"';
        } else {
            cells += field.value;
        }
    }
    return cells.join(',');
}

QByteArray jsonObject(const Fields &fields)
{
    QByteArrayList members;
    for (const Field &field : fields) {
        QByteArray value;
        switch (field.kind) {
        case Field::Number: value = field.value; break;
        case Field::Text: value = quoted(field.value, true); break;
        // The comma-joined numbers are already valid JSON array content and need only the
        // brackets.
        case Field::List: value = '[' + field.value + ']'; break;
        }
        members += '"' + field.name + "\":" + value;
    }
    return '{' + members.join(',') + '}';
}

// Unlike quoted, adds no surrounding quotes and leaves a double quote alone. A tab becomes \x09,
// so a name holding one cannot be mistaken for a column break, and doubling the backslash keeps
// the escapes unambiguous.
QByteArray escapedText(const QByteArray &text)
{
    QByteArray result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            result += "\\\\";
        else if (byte < 0x20 || byte >= 0x7f)
            result += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            result += c;
    }
    return result;
}

// The length is bounded by the array, since a name that fills the whole field has no terminating
// NUL.
QByteArray entryName(const Trakeye_directory_entry_t &entry)
{
    return QByteArray(entry.name, int(qstrnlen(entry.name, sizeof entry.name))).trimmed();
}

namespace {
QByteArray attributeField(const Trakeye_directory_entry_t &entry)
{
    return QByteArray(entry.attributes, int(qstrnlen(entry.attributes, sizeof entry.attributes)));
}
} // namespace

// As the window decides it: a 'D' anywhere in the attribute field.
bool entryIsDirectory(const Trakeye_directory_entry_t &entry)
{
    return attributeField(entry).contains('D');
}

// A directory LOGS with attribute D gives "LOGS", tab, tab, "D": the size stays empty but its tab
// remains, so each line has three columns.
QByteArray formatDirectoryEntry(const Trakeye_directory_entry_t &entry)
{
    const QByteArray attributes = attributeField(entry).trimmed();
    const QByteArray size = entryIsDirectory(entry) ? QByteArray() : QByteArray::number(entry.size);
    return escapedText(entryName(entry)) + '\t' + size + '\t' + escapedText(attributes);
}
