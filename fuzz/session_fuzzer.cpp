// A libFuzzer target for the wire session reader. The input is the file.
//
// Properties: the file read whole by its name (readWireSession), record by record
// (WireSessionReader, as the virtual camera replays it) and the bytes parsed in memory
// (parseWireSession) agree; and what the writer makes of the session (its header lines and
// wireRecordLine) reads back equal, record for record and byte for byte.

#include "inputfile.h"
#include "packetlist.h"
#include "wiresession.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

bool sameRecord(const WireRecord &a, const WireRecord &b)
{
    return a.elapsedUs == b.elapsedUs && a.sent == b.sent && a.baud == b.baud && a.bytes == b.bytes;
}

bool sameSession(const WireSession &a, const WireSession &b)
{
    if (a.sections.size() != b.sections.size())
        return false;
    for (qsizetype s = 0; s < a.sections.size(); ++s) {
        const WireSection &x = a.sections[s], &y = b.sections[s];
        if (x.header != y.header || x.records.size() != y.records.size())
            return false;
        for (qsizetype r = 0; r < x.records.size(); ++r)
            if (!sameRecord(x.records[r], y.records[r]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputFile(".session", data, size);
    const WireSession read = readWireSession(path);
    const WireSession held = parseWireSession(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FUZZ_CHECK(read.error == held.error);
    FUZZ_CHECK(read.torn == held.torn);
    FUZZ_CHECK(sameSession(read, held));

    // Streamed, the same sections and records come, up to the same place.
    WireSessionReader reader;
    QString error;
    FUZZ_CHECK(reader.open(path, &error));
    WireSession streamed;
    for (;;) {
        const WireSessionReader::Item item = reader.next();
        if (item == WireSessionReader::Section) {
            streamed.sections.append(WireSection{reader.header(), {}});
        } else if (item == WireSessionReader::Record) {
            streamed.sections.last().records.append(reader.record());
        } else {
            FUZZ_CHECK((item == WireSessionReader::Failed) == !read.error.isEmpty());
            break;
        }
    }
    FUZZ_CHECK(sameSession(streamed, read));

    for (const WireRecord &record : (read.sections.isEmpty() ? WireSection() : read.sections.first()).records)
        FUZZ_CHECK(record.elapsedUs >= 0 && record.elapsedUs <= maximumElapsedUs);
    QByteArray text;
    for (const WireSection &section : read.sections) {
        text += "# trakeye session 1";
        if (!section.header.isEmpty())
            text += ": " + section.header;
        text += '\n';
        for (const WireRecord &record : section.records)
            text += wireRecordLine(record);
    }
    const WireSession again = parseWireSession(text);
    FUZZ_CHECK(read.sections.isEmpty() || again.error.isEmpty());
    FUZZ_CHECK(sameSession(again, read));
    return 0;
}
