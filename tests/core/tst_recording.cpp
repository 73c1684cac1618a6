// The recording formats written and read back: packet recordings (CSV and JSON lines) field for
// field with times that only increase, wire sessions byte for byte, both cut short at every byte;
// and the background file writer stopped by a full disk, a stalled disk and a removed folder, with
// one message.
#include "filesizelimit.h"
#include "filewriter.h"
#include "packetrecording.h"
#include "wiresession.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RecordingFormat)

namespace {

// A stream of every packet type, two histogram sizes and values at their limits.
QList<RecordedPacket> samplePackets()
{
    QList<RecordedPacket> packets;
    for (int i = 0; i < 3; ++i) {
        RecordedPacket tracking;
        tracking.type = RecordedPacket::Tracking;
        tracking.tracking = {80 + i, 60 - i, 1, 2, 159, 119, 19200 + i, 255 - i};
        packets << tracking;
        RecordedPacket bitmap;
        bitmap.type = RecordedPacket::Bitmap;
        Trakeye_image_data_t image;
        for (int b = 0; b < 600; ++b)
            image.bitmap[b] = uint8_t((b * 7 + i) & 0xff);
        bitmap.setBitmap(image);
        packets << bitmap;
    }
    RecordedPacket statistics;
    statistics.type = RecordedPacket::Statistics;
    statistics.statistics = {255, 0, 17, 240, 1, 16, 255, 0, 3, 99, 0, 42};
    packets << statistics;
    for (const int bins : {4, 64, 1}) {
        RecordedPacket histogram;
        histogram.type = RecordedPacket::Histogram;
        histogram.channel = bins % 3;
        uint8_t values[64];
        for (int b = 0; b < bins; ++b)
            values[b] = uint8_t(255 - b * 3);
        histogram.setBins(values, bins);
        packets << histogram;
    }
    return packets;
}

QByteArray encodeAll(const QList<RecordedPacket> &packets, RecordingFormat format, bool timestamps)
{
    PacketEncoder encoder(format, timestamps);
    QByteArray data;
    for (const RecordedPacket &packet : packets)
        data += encoder.encode(packet);
    return data;
}

QByteArray encodeAll(const PacketList &packets, RecordingFormat format, bool timestamps)
{
    QList<RecordedPacket> list;
    for (qsizetype i = 0; i < packets.size(); ++i)
        list << packets[i];
    return encodeAll(list, format, timestamps);
}

bool samePacket(const RecordedPacket &a, const RecordedPacket &b, bool withChannel)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case RecordedPacket::Tracking: return std::memcmp(&a.tracking, &b.tracking, sizeof a.tracking) == 0;
    case RecordedPacket::Statistics: return std::memcmp(&a.statistics, &b.statistics, sizeof a.statistics) == 0;
    case RecordedPacket::Histogram:
        return a.binCount == b.binCount && (!withChannel || a.channel == b.channel)
               && a.bytes == b.bytes;
    case RecordedPacket::Bitmap: return a.bytes.size() == 600 && a.bytes == b.bytes;
    }
    return false;
}

QList<WireSection> sampleSession()
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    WireSection first{"2026-05-01T14:03:07.125+02:00, port /dev/ttyUSB0", {}};
    first.records << WireRecord{412, true, 230400, QByteArray("\0\0\0\rRS\r", 7)}
                  << WireRecord{751978, false, 19200, "\rTrakeye v1.02\r:"}
                  << WireRecord{751990, false, 19200, everyByte}
                  << WireRecord{2000001, true, 19200, "say \"hi\" \\ there\n"};
    WireSection second{"", {}};
    second.records << WireRecord{0, true, 115200, "GV\r"} << WireRecord{15, false, 115200, "ACK\r"};
    return {first, second};
}

QByteArray sessionText(const QList<WireSection> &sections)
{
    QByteArray text = "# a comment the reader skips\n";
    for (const WireSection &section : sections) {
        text += "# trakeye session 1" + (section.header.isEmpty() ? QByteArray() : ": " + section.header) + '\n';
        for (const WireRecord &record : section.records)
            text += wireRecordLine(record);
    }
    return text;
}

// The failures a writer reports, counted.
struct Failures {
    explicit Failures(FileWriter &writer)
    {
        writer.setFailureHandler([this](const QString &text) {
            reason = text;
            ++count;
        });
    }
    std::atomic<int> count{0};
    QString reason;
};

bool sameRecord(const WireRecord &a, const WireRecord &b)
{
    return a.elapsedUs == b.elapsedUs && a.sent == b.sent && a.baud == b.baud && a.bytes == b.bytes;
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT
private slots:
    void packetsReadBack_data();
    void packetsReadBack();
    void toolOutputReadBack_data();
    void toolOutputReadBack();
    void cutShortRecording_data();
    void cutShortRecording();
    void badLines_data();
    void badLines();
    void sessionReadBack();
    void cutShortSession();
    void recorderWritesSession();
    void removedFolderStops();
    void fullDiskStops();
    void stalledDiskStops();
};

void TestRecording::packetsReadBack_data()
{
    QTest::addColumn<RecordingFormat>("format");
    QTest::newRow("csv") << RecordingFormat::Csv;
    QTest::newRow("json lines") << RecordingFormat::Json;
}

void TestRecording::packetsReadBack()
{
    QFETCH(RecordingFormat, format);
    const QList<RecordedPacket> packets = samplePackets();
    const QByteArray data = encodeAll(packets, format, true);
    const Recording recording = parseRecording(data, format);
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QVERIFY(!recording.torn);
    QVERIFY(recording.hasTimes);
    QCOMPARE(recording.packets.size(), packets.size());
    const QRegularExpression iso("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$");
    for (int i = 0; i < packets.size(); ++i) {
        QVERIFY2(samePacket(recording.packets[i], packets[i], true), qPrintable(QString::number(i)));
        QVERIFY2(iso.match(QString::fromLatin1(recording.packets[i].time)).hasMatch(), recording.packets[i].time.constData());
        if (i > 0) {
            QVERIFY(recording.packets[i].elapsedUs > recording.packets[i - 1].elapsedUs);
            QVERIFY(recording.packets[i].time >= recording.packets[i - 1].time);
        }
    }
    if (format == RecordingFormat::Csv) {
        // One header for each type, and one more for each change of a type's columns (the bins).
        const QByteArrayList lines = data.split('\n');
        int headers = 0;
        for (const QByteArray &line : lines)
            headers += line.startsWith("elapsed,time,type,");
        QCOMPARE(headers, 4 + 2);
        QVERIFY(lines.first().startsWith("elapsed,time,type,mx,my,x1,y1,x2,y2,pixels,confidence"));
    }
}

// The tool's output without timestamps names no type: it is found from the columns.
void TestRecording::toolOutputReadBack_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<RecordingFormat>("format");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::newRow("tracking csv") << QByteArray("mx,my,x1,y1,x2,y2,pixels,confidence\n1,2,3,4,50,60,100,9\n2,3,3,4,50,60,200,9\n")
                                  << RecordingFormat::Csv << int(RecordedPacket::Tracking) << 2;
    QTest::newRow("histogram csv") << QByteArray("bin0,bin1,bin2,bin3\n1,2,3,4\n5,6,7,8\n") << RecordingFormat::Csv
                                   << int(RecordedPacket::Histogram) << 2;
    QTest::newRow("statistics json")
        << QByteArray("{\"redMean\":1,\"greenMean\":2,\"blueMean\":3,\"redMedian\":4,\"greenMedian\":5,\"blueMedian\":6,"
                      "\"redMode\":7,\"greenMode\":8,\"blueMode\":9,\"redStdev\":10,\"greenStdev\":11,\"blueStdev\":12}\n")
        << RecordingFormat::Json << int(RecordedPacket::Statistics) << 1;
    QTest::newRow("histogram json") << QByteArray("{\"bins\":[9,10]}\n{\"bins\":[1,2]}\n") << RecordingFormat::Json
                                    << int(RecordedPacket::Histogram) << 2;
}

void TestRecording::toolOutputReadBack()
{
    QFETCH(QByteArray, data);
    QFETCH(RecordingFormat, format);
    QFETCH(int, type);
    QFETCH(int, count);
    const Recording recording = parseRecording(data, format);
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QVERIFY(!recording.hasTimes);
    QCOMPARE(recording.packets.size(), count);
    QCOMPARE(int(recording.packets.first().type), type);
    // Written again without timestamps, the same text comes out.
    QCOMPARE(encodeAll(recording.packets, format, false), data);
}

void TestRecording::cutShortRecording_data()
{
    packetsReadBack_data();
}

// Cut at every byte, a recording reads as the packets of its whole lines, with no error.
void TestRecording::cutShortRecording()
{
    QFETCH(RecordingFormat, format);
    const QList<RecordedPacket> packets = samplePackets().mid(6); // no bitmaps: keeps it quick
    const QByteArray data = encodeAll(packets, format, true);
    for (qsizetype cut = 0; cut <= data.size(); ++cut) {
        const QByteArray part = data.left(cut);
        const Recording recording = parseRecording(part, format);
        QVERIFY2(recording.error.isEmpty(), qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(recording.error)));
        QCOMPARE(recording.torn, !part.isEmpty() && !part.endsWith('\n'));
        // Whole packet lines before the cut; a CSV header line holds no packet.
        const QByteArrayList lines = part.left(part.lastIndexOf('\n') + 1).split('\n');
        int whole = 0;
        for (const QByteArray &line : lines)
            whole += !line.isEmpty() && !line.startsWith("elapsed");
        QCOMPARE(recording.packets.size(), whole);
        for (int i = 0; i < whole; ++i)
            QVERIFY(samePacket(recording.packets[i], packets[i], true));
    }
}

void TestRecording::badLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<RecordingFormat>("format");
    QTest::addColumn<QString>("error");
    const QByteArray header = "elapsed,time,type,mx,my,x1,y1,x2,y2,pixels,confidence\n";
    const QByteArray row = "0.000100,2026-05-01T14:03:07.125+02:00,T,1,2,3,4,5,6,7,8\n";
    QTest::newRow("short row") << header + row + "0.2,t,T,1,2\n" << RecordingFormat::Csv
                               << "line 3: 5 cells where the header has 11";
    QTest::newRow("row without header") << row << RecordingFormat::Csv << "line 1: a row before the header line";
    QTest::newRow("unknown type") << header + row + "0.3,t,Q,1,2,3,4,5,6,7,8\n" << RecordingFormat::Csv
                                  << "line 3: a row of a packet type without a header";
    QTest::newRow("histogram of 3 bins") << QByteArray("{\"bins\":[1]}\n{\"bins\":[1,2,3]}\n") << RecordingFormat::Json
                                         << "line 2: a histogram has 1, 2, 4 ... 64 bins of 0 to 255";
    QTest::newRow("not json") << QByteArray("{\"bins\":[1]}\nbins\n") << RecordingFormat::Json
                              << "line 2: not a JSON object";
}

// Reading stops at the first line that is not a packet, says where, and keeps what came before.
void TestRecording::badLines()
{
    QFETCH(QByteArray, data);
    QFETCH(RecordingFormat, format);
    QFETCH(QString, error);
    const Recording recording = parseRecording(data, format);
    QCOMPARE(recording.error, error);
    QCOMPARE(recording.packets.size(), int(data.count('\n')) - 1 - (data.startsWith("elapsed") ? 1 : 0));
}

void TestRecording::sessionReadBack()
{
    const QList<WireSection> sections = sampleSession();
    const WireSession session = parseWireSession(sessionText(sections));
    QVERIFY2(session.error.isEmpty(), qPrintable(session.error));
    QCOMPARE(session.sections.size(), sections.size());
    for (int s = 0; s < sections.size(); ++s) {
        QCOMPARE(session.sections[s].header, sections[s].header);
        QCOMPARE(session.sections[s].records.size(), sections[s].records.size());
        for (int r = 0; r < sections[s].records.size(); ++r)
            QVERIFY(sameRecord(session.sections[s].records[r], sections[s].records[r]));
    }
    QCOMPARE(parseWireSession("0.000001 > 9600 \"x\"\n").error,
             QStringLiteral("line 1: not a trakeye session (it has no \"# trakeye session 1\" line)"));
    QCOMPARE(parseWireSession("# trakeye session 1\n0.000001 > 9600 \"x\"\n0.1 > 9600 \"x\"\n").error,
             QStringLiteral("line 3: the time is not a number of seconds from 0 to 86400 with six decimals"));
}

// A session cut at any byte (the program killed) reads as its whole records, without an error.
void TestRecording::cutShortSession()
{
    const QList<WireSection> sections = sampleSession();
    const QByteArray text = sessionText(sections);
    QList<WireRecord> all;
    for (const WireSection &section : sections)
        all += section.records;
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const QByteArray part = text.left(cut);
        const WireSession session = parseWireSession(part);
        const qsizetype wholeEnd = part.lastIndexOf('\n') + 1;
        if (wholeEnd <= qsizetype(QByteArray("# a comment the reader skips\n").size())) {
            QVERIFY(session.sections.isEmpty());
            continue;
        }
        QVERIFY2(session.error.isEmpty(), qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(session.error)));
        QCOMPARE(session.torn, !part.endsWith('\n'));
        QList<WireRecord> read;
        for (const WireSection &section : session.sections)
            read += section.records;
        int whole = 0;
        for (const QByteArray &line : part.left(wholeEnd).split('\n'))
            whole += !line.isEmpty() && !line.startsWith('#');
        QCOMPARE(read.size(), whole);
        for (int i = 0; i < whole; ++i)
            QVERIFY(sameRecord(read[i], all[i]));
    }
}

// Records from two threads at once all arrive, in an order with increasing times, and a second
// start appends a section.
void TestRecording::recorderWritesSession()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wire.session");
    for (int run = 0; run < 2; ++run) {
        WireSessionRecorder recorder;
        QString error;
        QVERIFY2(recorder.start(path, QStringLiteral("port test"), &error), qPrintable(error));
        auto writer = [&recorder](bool sent) {
            for (int i = 0; i < 2000; ++i)
                recorder.record(sent, QByteArray::number(i) + '\r', 230400);
        };
        std::thread other(writer, false);
        writer(true);
        other.join();
        QCOMPARE(recorder.records(), quint64(4000));
        QVERIFY(recorder.stop());
    }
    const WireSession session = readWireSession(path);
    QVERIFY2(session.error.isEmpty(), qPrintable(session.error));
    QCOMPARE(session.sections.size(), 2);
    for (const WireSection &section : session.sections) {
        QVERIFY(section.header.endsWith(", port test"));
        QCOMPARE(section.records.size(), 4000);
        int sent = 0;
        for (int i = 0; i < section.records.size(); ++i) {
            const WireRecord &record = section.records[i];
            if (i > 0)
                QVERIFY(record.elapsedUs >= section.records[i - 1].elapsedUs);
            if (record.sent)
                QCOMPARE(record.bytes, QByteArray::number(sent++) + '\r'); // one thread's in its order
        }
        QCOMPARE(sent, 2000);
    }
}

// The folder taken away under a running recording: one message, and later writes are dropped.
void TestRecording::removedFolderStops()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("recordings"));
    const QString path = dir.filePath("recordings/stream.csv");
    FileWriter writer;
    Failures failures(writer);
    QString error;
    QVERIFY(writer.open(path, false, &error));
    PacketEncoder encoder(RecordingFormat::Csv, true);
    const RecordedPacket packet = samplePackets().first();
    writer.write(encoder.encode(packet));
    QTRY_VERIFY(writer.written() > 0);
    QVERIFY(QDir(dir.filePath("recordings")).removeRecursively());
    writer.write(encoder.encode(packet));
    QTRY_COMPARE_WITH_TIMEOUT(failures.count.load(), 1, 10000);
    QVERIFY(writer.hasFailed());
    QCOMPARE(failures.reason, QStringLiteral("the file or its folder was removed or renamed"));
    writer.write(encoder.encode(packet));
    QVERIFY(!writer.close());
    QCOMPARE(failures.count.load(), 1);
}

// A disk that fills up (the file size limit stands in for it): one message, and the file reads
// as the packets of its whole lines.
void TestRecording::fullDiskStops()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stream.json");
    int messages = 0;
    QString reason;
    {
        const FileSizeLimit limit(20000);
        QVERIFY(limit.isActive());
        FileWriter writer;
        Failures failures(writer);
        QString error;
        QVERIFY(writer.open(path, false, &error));
        PacketEncoder encoder(RecordingFormat::Json, true);
        const QList<RecordedPacket> packets = samplePackets();
        for (int i = 0; i < 200; ++i)
            writer.write(encoder.encode(packets[i % packets.size()]));
        writer.close();
        messages = failures.count;
        reason = failures.reason;
    }

    QCOMPARE(messages, 1);
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    const Recording recording = readRecording(path);
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QVERIFY(recording.packets.size() > 5);
    QVERIFY(QFileInfo(path).size() <= 20000);
}

// A disk that stops taking bytes (a pipe nobody reads stands in for it: the writer thread's write
// hangs on it). Once more than maximumQueued waits, the write that would queue more fails the
// file at once, though the writer thread is still stuck; the message comes once that thread is
// free again.
void TestRecording::stalledDiskStops()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stream.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // A broken pipe (the reader closed below on a failure) fails the write instead of the test.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    QCOMPARE(::sigaction(SIGPIPE, &ignore, &previous), 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const int pipeSize = ::fcntl(reader, F_GETPIPE_SZ);
    QVERIFY(pipeSize > 0);
    {
        FileWriter writer;
        Failures failures(writer);
        // However the test ends: with the reader gone a hung write fails with EPIPE, so the
        // writer thread ends, before `failures` goes.
        const auto closeReader = qScopeGuard([&] {
            ::close(reader);
            writer.close();
        });
        QString error;
        QVERIFY2(writer.open(path, false, &error), qPrintable(error));
        const QByteArray piece(1024 * 1024, 'x');
        writer.write(piece);
        // The pipe full: the writer thread's write of that piece hangs.
        int waiting = 0;
        QTRY_VERIFY(::ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= pipeSize);
        const int fit = int(FileWriter::maximumQueued / piece.size());
        for (int i = 0; i < fit; ++i)
            writer.write(piece);
        QVERIFY(!writer.hasFailed());
        writer.write(piece);
        QVERIFY(writer.hasFailed());
        QVERIFY(!writer.isOpen());
        QCOMPARE(writer.failure(), QStringLiteral("the disk does not keep up with the recording"));
        QCOMPARE(failures.count.load(), 0);

        // The disk comes back: the hung write ends and the failure is reported, once.
        QByteArray drained;
        QDeadlineTimer deadline(30000);
        while (failures.count == 0 && !deadline.hasExpired()) {
            pollfd readable{reader, POLLIN, 0};
            ::poll(&readable, 1, 10);
            char block[65536];
            ssize_t n;
            while ((n = ::read(reader, block, sizeof block)) > 0)
                drained.append(block, n);
        }
        QCOMPARE(failures.count.load(), 1);
        QCOMPARE(failures.reason, QStringLiteral("the disk does not keep up with the recording"));
        writer.write(piece);
        QVERIFY(!writer.close());
        QCOMPARE(failures.count.load(), 1);
        QVERIFY(drained.size() <= piece.size());
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
