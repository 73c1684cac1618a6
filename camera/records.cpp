#include "records.h"

#include <charconv>
#include <cstring>
#include <cstdint>

namespace {

// Field and item names are literals: their bytes are used in place.
QByteArray literal(const char *name)
{
    // No copy is made, so the characters must outlive every copy of the Field. String literals do;
    // a temporary buffer would leave a dangling name.
    return QByteArray::fromRawData(name, qsizetype(qstrlen(name)));
}

Field number(const char *name, qint64 value)
{
    // The null value is the mark appendValue() looks for to write the number itself. An empty but
    // non-null text here would be written as nothing.
    return Field{literal(name), Field::Number, QByteArray(), {}, value};
}

// A fixed-width text field: everything up to the first NUL, at most `size` bytes.
Field text(const char *name, const char *value, int size)
{
    // A text that fills its whole field has no NUL, so the length is bounded by `size` rather than
    // found by searching for an end.
    return Field{literal(name), Field::Text, QByteArray(value, int(qstrnlen(value, size))), {}};
}

void appendNumber(QByteArray &line, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters. std::to_chars adds no NUL, so
    // the length comes from the pointer it returns.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, qsizetype(written.ptr - digits));
}

// A number or a list as it is written: its text, or for a record's number its value.
void appendValue(QByteArray &line, const Field &field)
{
    if (field.kind == Field::Number && field.value.isNull())
        appendNumber(line, field.number);
    else
        line += field.value;
}

// `values` must hold at least `count` items. The bins 5, 0 and 7 become the text "5,0,7", which
// serves as CSV cells and, inside brackets, as a JSON array. A count of 0 gives an empty text.
template <typename T>
Field list(const char *name, const char *itemName, const T *values, int count)
{
    QByteArray joined;
    joined.reserve(count * 4);
    for (int i = 0; i < count; ++i) {
        if (i)
            joined += ',';
        // The 8-bit and 16-bit values used here promote to int, so a byte of 65 is written as "65"
        // and not as the character 'A'.
        joined += QByteArray::number(values[i]);
    }
    return Field{literal(name), Field::List, joined, literal(itemName)};
}

// Texts are quoted; a quote, a backslash or an unprintable byte inside is escaped so the line
// stays one line and can be parsed back.
QByteArray quoted(const QByteArray &value, bool json)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray result;
    result.reserve(value.size() + 2);
    result += '"';
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7f || (!json && byte >= 0x80)) {
            result += json ? "\\u00" : "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 15];
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

} // namespace

QByteArray quotedText(const QByteArray &value)
{
    return quoted(value, false);
}

bool unquotedText(const QByteArray &text, QByteArray *value)
{
    // The size test matters for a lone quote mark, which both starts and ends with '"'.
    if (text.size() < 2 || !text.startsWith('"') || !text.endsWith('"'))
        return false;
    value->clear();
    value->reserve(text.size() - 2);
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const char c = text.at(i);
        if (c == '"')
            return false;
        if (c != '\\') {
            *value += c;
            continue;
        }
        // A backslash right before the closing quote has nothing left to escape. Reading on would
        // take the closing quote for an escaped one.
        if (i + 1 >= end)
            return false;
        const char escaped = text.at(++i);
        if (escaped == '"' || escaped == '\\') {
            *value += escaped;
        } else if (escaped == 'x' && i + 2 < end) {
            auto digit = [](char h) {
                return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            };
            // For \x41 the digits give 4 * 16 + 1 = 65, the byte 'A'. Upper-case digits are
            // accepted too, although quoted() writes lower-case ones.
            const int high = digit(text.at(i + 1)), low = digit(text.at(i + 2));
            if (high < 0 || low < 0)
                return false;
            *value += char(high * 16 + low);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

const char *const trackingDataNames[8] = {"mx", "my", "x1", "y1", "x2", "y2", "pixels", "confidence"};
const char *const statisticsDataNames[12] = {"redMean",   "greenMean",   "blueMean",   "redMedian",
                                             "greenMedian", "blueMedian", "redMode",    "greenMode",
                                             "blueMode",  "redStdev",    "greenStdev", "blueStdev"};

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

namespace {

// The members of the all-number records, in record order, under the names the tool prints.
template <typename Record>
struct Member {
    const char *name;
    int32_t Record::*field;
};

using Tracking = Trakeye_tracking_data_t;
const Member<Tracking> trackingMembers[] = {
    {trackingDataNames[0], &Tracking::mx}, {trackingDataNames[1], &Tracking::my},
    {trackingDataNames[2], &Tracking::x1}, {trackingDataNames[3], &Tracking::y1},
    {trackingDataNames[4], &Tracking::x2}, {trackingDataNames[5], &Tracking::y2},
    {trackingDataNames[6], &Tracking::pixels}, {trackingDataNames[7], &Tracking::confidence}};

using Statistics = Trakeye_statistics_data_t;
const Member<Statistics> statisticsMembers[] = {
    {statisticsDataNames[0], &Statistics::redMean},     {statisticsDataNames[1], &Statistics::greenMean},
    {statisticsDataNames[2], &Statistics::blueMean},    {statisticsDataNames[3], &Statistics::redMedian},
    {statisticsDataNames[4], &Statistics::greenMedian}, {statisticsDataNames[5], &Statistics::blueMedian},
    {statisticsDataNames[6], &Statistics::redMode},     {statisticsDataNames[7], &Statistics::greenMode},
    {statisticsDataNames[8], &Statistics::blueMode},    {statisticsDataNames[9], &Statistics::redStdev},
    {statisticsDataNames[10], &Statistics::greenStdev}, {statisticsDataNames[11], &Statistics::blueStdev}};

template <typename Record, size_t count>
Fields memberFields(const Record &record, const Member<Record> (&members)[count])
{
    Fields fields;
    fields.reserve(int(count));
    for (const Member<Record> &member : members)
        fields += number(member.name, record.*member.field);
    return fields;
}

// Asks `value` for each member by name, so the order in the source does not matter. A missing name
// or a number outside 32 bits ends it with false, and the members before that one have already
// been overwritten, so a caller must not use the record then.
template <typename Record, size_t count>
bool recordFromValues(const FieldValue &value, Record *record,
                      const Member<Record> (&members)[count])
{
    for (const Member<Record> &member : members) {
        qint64 number = 0;
        // The range is tested on the 64-bit number because the cast below would silently change
        // one that does not fit: 4294967297 would become 1.
        if (!value(member.name, &number) || number < INT32_MIN || number > INT32_MAX)
            return false;
        record->*member.field = int32_t(number);
    }
    return true;
}

} // namespace

Fields trackingDataFields(const Trakeye_tracking_data_t &r)
{
    return memberFields(r, trackingMembers);
}

Fields statisticsDataFields(const Trakeye_statistics_data_t &r)
{
    return memberFields(r, statisticsMembers);
}

bool trackingDataFromValues(const FieldValue &value,
                            Trakeye_tracking_data_t *record)
{
    return recordFromValues(value, record, trackingMembers);
}

bool statisticsDataFromValues(const FieldValue &value,
                              Trakeye_statistics_data_t *record)
{
    return recordFromValues(value, record, statisticsMembers);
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

// `pixels` must hold width * height values. In CSV every pixel becomes a column of its own, after
// the width and the height.
Fields frameFields(const uint16_t *pixels, int width, int height)
{
    return {number("width", width), number("height", height),
            list("pixels", "pixel", pixels, width * height)};
}

// The formatters append to one line, reserved up front: a packet's numbers cost no allocation.
QByteArray formatPairs(const Fields &fields)
{
    QByteArray line;
    line.reserve(fields.size() * 16);
    for (const Field &field : fields) {
        if (!line.isEmpty())
            line += ' ';
        line += field.name;
        line += '=';
        if (field.kind == Field::Text)
            line += quoted(field.value, false);
        else
            appendValue(line, field);
    }
    return line;
}

// Must be built from fields of the same shape as the rows below it, since a list takes as many
// columns as it has items.
QByteArray csvHeader(const Fields &fields)
{
    QByteArray line;
    line.reserve(fields.size() * 12);
    for (const Field &field : fields) {
        if (!line.isEmpty())
            line += ',';
        if (field.kind != Field::List) {
            line += field.name;
            continue;
        }
        // Counts the items from the joined text: "5,0,7" has two commas, so three columns, bin0,
        // bin1 and bin2. An empty list still gets one column, matching the one empty cell csvRow()
        // leaves for it.
        const int count = int(field.value.count(',')) + 1;
        for (int i = 0; i < count; ++i) {
            if (i)
                line += ',';
            line += field.itemName;
            appendNumber(line, i);
        }
    }
    return line;
}

QByteArray csvRow(const Fields &fields)
{
    QByteArray line;
    line.reserve(fields.size() * 8);
    for (const Field &field : fields) {
        // Compares addresses instead of testing for an empty line, because a first cell may itself
        // be empty and its separator must still be written.
        if (&field != &fields.first())
            line += ',';
        // CSV doubles a quote mark instead of using a backslash, so a"b is written as "a""b". All
        // other bytes go in unchanged.
        if (field.kind == Field::Text) {
            QByteArray cell = field.value;
            cell.replace('"', "\"\"");
            line += '"';
            line += cell;
            line += '"';
        } else {
            appendValue(line, field);
        }
    }
    return line;
}

QByteArray jsonObject(const Fields &fields)
{
    QByteArray line;
    line.reserve(fields.size() * 20 + 2);
    line += '{';
    for (const Field &field : fields) {
        // The opening brace is already in the line, so the first member is recognised by a size of
        // 1.
        if (line.size() > 1)
            line += ',';
        // Names are written without escaping, so a field name must not contain a quote mark, a
        // backslash or a control character.
        line += '"';
        line += field.name;
        line += "\":";
        switch (field.kind) {
        case Field::Number: appendValue(line, field); break;
        case Field::Text: line += quoted(field.value, true); break;
        case Field::List:
            line += '[';
            line += field.value;
            line += ']';
            break;
        }
    }
    line += '}';
    return line;
}

namespace {
// Writes [begin, end) with a backslash as "\\" and any byte outside printable ASCII as "\xHH".
char *writeEscaped(char *out, const char *begin, const char *end)
{
    static const char hex[] = "0123456789abcdef";
    for (const char *c = begin; c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte != '\\' && byte >= 0x20 && byte < 0x7f) {
            *out++ = char(byte);
        } else if (byte == '\\') {
            *out++ = '\\';
            *out++ = '\\';
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[byte >> 4];
            *out++ = hex[byte & 15];
        }
    }
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A fixed-width field without its NUL padding and surrounding blanks, as [begin, end).
void trimmedField(const char *field, std::size_t size, const char **begin, const char **end)
{
    const char *b = field;
    const char *e = field + qstrnlen(field, size);
    while (b != e && isBlank(*b))
        ++b;
    while (e != b && isBlank(e[-1]))
        --e;
    *begin = b;
    *end = e;
}
} // namespace

// The name is trimmed but not escaped, unlike in appendDirectoryEntry(), so it may hold
// unprintable bytes.
QByteArray entryName(const Trakeye_directory_entry_t &entry)
{
    return QByteArray(entry.name, int(qstrnlen(entry.name, sizeof entry.name))).trimmed();
}

// As the window decides it: a 'D' anywhere in the attribute field.
bool entryIsDirectory(const Trakeye_directory_entry_t &entry)
{
    return std::memchr(entry.attributes, 'D', qstrnlen(entry.attributes, sizeof entry.attributes)) != nullptr;
}

char *writeDirectoryEntry(char *out, const Trakeye_directory_entry_t &entry)
{
    const char *begin = nullptr;
    const char *end = nullptr;
    trimmedField(entry.name, sizeof entry.name, &begin, &end);
    out = writeEscaped(out, begin, end);
    *out++ = '\t';
    if (!entryIsDirectory(entry))
        out = std::to_chars(out, out + 10, entry.size).ptr;
    *out++ = '\t';
    trimmedField(entry.attributes, sizeof entry.attributes, &begin, &end);
    return writeEscaped(out, begin, end);
}

void appendDirectoryEntry(QByteArray &line, const Trakeye_directory_entry_t &entry)
{
    const qsizetype size = line.size();
    line.resize(size + directoryEntryTextMax);
    char *const start = line.data() + size;
    line.truncate(size + qsizetype(writeDirectoryEntry(start, entry) - start));
}

QByteArray formatDirectoryEntry(const Trakeye_directory_entry_t &entry)
{
    QByteArray line;
    line.reserve(40);
    appendDirectoryEntry(line, entry);
    return line;
}
