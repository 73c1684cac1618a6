// The recording paths' costs: a packet made into a recording line (on the caller's thread, as the
// window's Record toggle does it on the GUI thread), the same lines through the background file
// writer, a recording read back (Open Recording's load), and wire-session records of a 16 MiB
// download in 4 KiB blocks (the port's trace callback) with the session read back.
//
//   build/bench/bench_recording [packets]

#include "filewriter.h"
#include "packetrecording.h"
#include "wiresession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Nanoseconds over a number of items, as microseconds for one: 50,000,000 ns over 200,000 items
// gives 0.25. The count must not be 0; the callers here pass at least 1000.
double perItemUs(qint64 ns, qint64 items)
{
    return double(ns) / 1000.0 / double(items);
}

// The process's highest resident memory so far, which Linux gives in KiB. It never falls, so the
// difference of two readings is how far the peak rose between them, and 0 if the memory stayed
// below an earlier peak.
long peakKilobytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // An argument that is not a number reads as 0 and is raised to 1000, so the divisions by the
    // count below always hold.
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
    // Removed with its contents when main returns, on the error returns too.
    QTemporaryDir dir;

    std::printf("| Path | Format | Items | Per item | Total |\n|---|---|---|---|---|\n");
    for (const RecordingFormat format : {RecordingFormat::Csv, RecordingFormat::Json}) {
        const char *name = format == RecordingFormat::Csv ? "csv" : "json";
        RecordedPacket packet;
        packet.tracking = {80, 60, 12, 9, 140, 111, 4321, 187};
        PacketEncoder encoder(format, true);
        QByteArrayList lines;
        // Room for every line up front, so the encoding time does not include the list growing.
        lines.reserve(count);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            // Runs through 0 to 159, so the lines differ and the number takes one to three digits.
            packet.tracking.mx = i % 160;
            lines.append(encoder.encode(packet));
        }
        const qint64 encodeNs = clock.nsecsElapsed();
        std::printf("| encode a tracking packet (caller's thread) | %s | %d | %.2f us | %.0f ms |\n", name, count,
                    perItemUs(encodeNs, count), encodeNs / 1e6);

        const QString path = dir.filePath(QStringLiteral("packets.%1").arg(QLatin1String(name)));
        FileWriter writer;
        QString error;
        if (!writer.open(path, false, &error)) {
            std::fprintf(stderr, "bench_recording: %s\n", qPrintable(error));
            return 1;
        }
        // Restarted after the file is open, so opening it is not timed.
        clock.start();
        for (const QByteArray &line : lines)
            writer.write(line);
        // Taken before the close: only the caller's cost of handing the lines over.
        const qint64 queueNs = clock.nsecsElapsed();
        writer.close();
        // The clock runs on through the close, so this figure contains the queueing time as well.
        const qint64 writeNs = clock.nsecsElapsed();
        std::printf("| queue a line for the writer | %s | %d | %.2f us | %.0f ms |\n", name, count,
                    perItemUs(queueNs, count), queueNs / 1e6);
        std::printf("| queue and write out (%.1f MB) | %s | %d | %.2f us | %.0f ms |\n",
                    QFileInfo(path).size() / 1e6, name, count, perItemUs(writeNs, count), writeNs / 1e6);

        // The encoded lines are let go before the first peak reading; squeeze also gives back the
        // list's own storage, which clear may keep.
        lines.clear();
        lines.squeeze();
        const long peakBefore = peakKilobytes();
        clock.start();
        const Recording recording = readRecording(path);
        const qint64 readNs = clock.nsecsElapsed();
        const long grown = peakKilobytes() - peakBefore;
        // A recording that comes back short or with an error ends the bench, so no read time is
        // printed for a partial load.
        if (recording.packets.size() != count || !recording.error.isEmpty()) {
            std::fprintf(stderr, "bench_recording: read back %d packets: %s\n", int(recording.packets.size()),
                         qPrintable(recording.error));
            return 1;
        }
        // KiB to bytes, then shared out: a rise of 40,000 KiB over 200,000 packets prints as 205
        // bytes a packet.
        std::printf("| read a recording back (peak memory +%.0f bytes a packet) | %s | %d | %.2f us | %.0f ms |\n",
                    grown * 1024.0 / count, name, count, perItemUs(readNs, count), readNs / 1e6);
    }

    // A 16 MiB download as the port traces it: the command, then 4 KiB blocks received.
    const QString sessionPath = dir.filePath(QStringLiteral("download.session"));
    QByteArray block(4096, '\0');
    // As 7 is odd, each run of 256 bytes holds every byte value once, control characters included.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 7) & 0xff);
    // 4096 blocks of 4096 bytes make the 16 MiB.
    const int blocks = 16 * 256;
    WireSessionRecorder recorder;
    QString error;
    if (!recorder.start(sessionPath, QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "bench_recording: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    recorder.record(true, "GF \"BIG.BIN\"\r", 230400);
    for (int i = 0; i < blocks; ++i)
        recorder.record(false, block, 230400);
    // Read before stop, so it covers the record calls alone; the time after stop includes them and
    // the finishing of the file.
    const qint64 recordNs = clock.nsecsElapsed();
    recorder.stop();
    const qint64 sessionNs = clock.nsecsElapsed();
    std::printf("| trace callback: record a 4 KiB block | session | %d | %.2f us | %.0f ms |\n", blocks,
                perItemUs(recordNs, blocks), recordNs / 1e6);
    std::printf("| record and write out 16 MiB (%.1f MB file) | session | %d | %.2f us | %.0f ms |\n",
                QFileInfo(sessionPath).size() / 1e6, blocks, perItemUs(sessionNs, blocks), sessionNs / 1e6);
    clock.start();
    const WireSession session = readWireSession(sessionPath);
    const qint64 parseNs = clock.nsecsElapsed();
    // One start and stop should give one section, holding the command and the blocks: 4097
    // records.
    if (session.sections.size() != 1 || session.sections.first().records.size() != blocks + 1) {
        std::fprintf(stderr, "bench_recording: the session did not read back\n");
        return 1;
    }
    std::printf("| read the session back | session | %d | %.2f us | %.0f ms |\n", blocks + 1,
                perItemUs(parseNs, blocks + 1), parseNs / 1e6);
    return 0;
}
