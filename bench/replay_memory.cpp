// A replay's memory: a million tracking packets recorded with times (CSV and JSON lines, about 22
// minutes of the line's fastest tracking stream), read back as Open Recording reads them. For
// each: the file's size, the heap the recording holds once read (mallinfo2's bytes in use, after
// against before), the highest heap seen while it was read (looked at with every progress
// report, every 4096 lines), both a packet, and the reading's time.
//
//   build/bench/bench_replay_memory [packets]

#include "packetrecording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

bool writeRecording(const QString &path, RecordingFormat format, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    PacketEncoder encoder(format, true);
    QByteArray block;
    for (int i = 0; i < count; ++i) {
        RecordedPacket packet;
        packet.tracking = {80 + i % 40, 60 - i % 30, 10, 12, 150, 110, 500 + i % 1000, i % 256};
        block += encoder.encode(packet);
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    return file.write(block) == block.size();
}

} // namespace

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    std::printf("| Format | Packets | File MB | Held MB | Held bytes a packet | Peak MB | Peak bytes a packet | Read s |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const RecordingFormat format : {RecordingFormat::Csv, RecordingFormat::Json}) {
        const QString path = dir.filePath(format == RecordingFormat::Csv ? "replay.csv" : "replay.jsonl");
        if (!writeRecording(path, format, count)) {
            std::fprintf(stderr, "bench_replay_memory: cannot write %s\n", qPrintable(path));
            return 1;
        }
        malloc_trim(0);
        const qint64 before = heapBytes();
        qint64 peak = 0;
        QElapsedTimer clock;
        clock.start();
        const Recording recording = readRecording(path, defaultReplayMemory, [&](qint64, qint64) {
            peak = std::max(peak, heapBytes() - before);
            return true;
        });
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const qint64 held = heapBytes() - before;
        peak = std::max(peak, held);
        if (recording.packets.size() != count || !recording.error.isEmpty()) {
            std::fprintf(stderr, "bench_replay_memory: read back %lld packets: %s\n",
                         (long long)recording.packets.size(), qPrintable(recording.error));
            return 1;
        }
        std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f |\n",
                    format == RecordingFormat::Csv ? "CSV" : "JSON lines", count, double(QFile(path).size()) / 1e6,
                    double(held) / 1e6, double(held) / count, double(peak) / 1e6, double(peak) / count, seconds);
        std::fflush(stdout);
    }
    return 0;
}
