// A libFuzzer target for the packet recording reader (CSV and JSON lines). Byte 0 picks the form:
// CSV or JSON by the file's suffix, or a file of no known suffix, whose first line tells, and the
// form it is written again in (CSV or JSON, with times or without). The rest is the file.
//
// Properties: the file read by its name (readRecording, line by line) and the same bytes read
// whole (parseRecording) give the same packets and the same error; and what the encoder writes of
// those packets, with times and without, the reader reads back equal, field for field. A packet's
// local time, kept as numbers, is written back as the text it was read from.

#include "inputfile.h"
#include "packetrecording.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool samePacket(const RecordedPacket &a, const RecordedPacket &b, bool withChannel)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case RecordedPacket::Tracking: return std::memcmp(&a.tracking, &b.tracking, sizeof a.tracking) == 0;
    case RecordedPacket::Statistics: return std::memcmp(&a.statistics, &b.statistics, sizeof a.statistics) == 0;
    case RecordedPacket::Histogram: return (!withChannel || a.channel == b.channel) && a.bytes == b.bytes;
    case RecordedPacket::Bitmap: return a.bytes == b.bytes;
    }
    return false;
}

void readBack(const Recording &read, RecordingFormat format, bool timestamps)
{
    PacketEncoder encoder(format, timestamps);
    QByteArray text;
    for (qsizetype i = 0; i < read.packets.size(); ++i)
        text += encoder.encode(read.packets[i]);
    const Recording again = parseRecording(text, format);
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(!again.torn);
    FUZZ_CHECK(again.packets.size() == read.packets.size());
    for (qsizetype i = 0; i < read.packets.size(); ++i) {
        FUZZ_CHECK(samePacket(again.packets[i], read.packets[i], timestamps));
        if (timestamps) {
            const RecordedPacket packet = again.packets[i];
            qint64 wallMs = 0;
            int offset = 0;
            FUZZ_CHECK(parseLocalTime(packet.time, &wallMs, &offset));
            FUZZ_CHECK(localTimeText(wallMs, offset) == packet.time);
            FUZZ_CHECK(i == 0 || packet.elapsedUs > again.packets.elapsedUsAt(i - 1));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int form = data[0] % 3;
    const char *suffix = form == 0 ? ".csv" : form == 1 ? ".jsonl" : ".rec";
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Recording read = readRecording(inputFile(suffix, data + 1, size - 1));
    RecordingFormat format = form == 0 ? RecordingFormat::Csv : RecordingFormat::Json;
    if (form == 2) {
        // The first line that is not blank tells, as the file reader decides.
        const QByteArrayList lines = bytes.split('\n');
        format = RecordingFormat::Csv;
        for (const QByteArray &line : lines) {
            if (!line.trimmed().isEmpty()) {
                format = line.trimmed().startsWith('{') ? RecordingFormat::Json : RecordingFormat::Csv;
                break;
            }
        }
    }
    const Recording held = parseRecording(bytes, format);
    // A line too long for the file reader is one the whole-data parser may still take.
    if (!read.error.contains(QLatin1String("longer than"))) {
        FUZZ_CHECK(read.error == held.error);
        FUZZ_CHECK(read.torn == held.torn);
        FUZZ_CHECK(read.packets.size() == held.packets.size());
        for (qsizetype i = 0; i < read.packets.size(); ++i) {
            FUZZ_CHECK(samePacket(read.packets[i], held.packets[i], true));
            FUZZ_CHECK(read.packets[i].time == held.packets[i].time);
            FUZZ_CHECK(read.packets.elapsedUsAt(i) == held.packets.elapsedUsAt(i));
            FUZZ_CHECK(read.packets.elapsedUsAt(i) >= 0 && read.packets.elapsedUsAt(i) <= maximumElapsedUs);
        }
    }
    // Written again in one of the four forms, picked by the same byte.
    const int again = data[0] / 3 % 4;
    readBack(read, again & 1 ? RecordingFormat::Json : RecordingFormat::Csv, again & 2);
    return 0;
}
