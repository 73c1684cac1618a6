// Data packets of a running stream against the fake camera: each reader takes the next packet of
// its type, passes over the others (raw bitmap packets included) and rejects malformed lines.
#include "clienttest.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {
// A bitmap whose bytes include CR, ':', 'T' and "F " so that only a raw read gets it right.
QByteArray bitmapBytes(char seed)
{
    QByteArray bytes(600, '\0');
    // The seed shifts the pattern, so bitmaps with different seeds differ from byte 5 to byte 598
    // and a test can tell which packet was read.
    for (int i = 0; i < 600; ++i)
        bytes[i] = char(i * 7 + seed);
    bytes[0] = '\r';
    bytes[1] = ':';
    bytes[2] = 'T';
    bytes[3] = 'F';
    bytes[4] = ' ';
    // Followed by the packet's own CR this gives two in a row; a reader that ended at the first
    // one would be a byte off for the next packet.
    bytes[599] = '\r';
    return bytes;
}

// A packet is 2 + 600 + 1 = 603 bytes.
QByteArray bitmapPacket(char seed) { return "F " + bitmapBytes(seed) + "\r"; }

// The order is that of the values in a T line, so the result can be compared directly with the
// numbers sent.
QList<int> fieldsOf(const Trakeye_tracking_data_t &t)
{
    return {t.mx, t.my, t.x1, t.y1, t.x2, t.y2, t.pixels, t.confidence};
}

// The record types for the different bin counts are unrelated structs, hence the template. The
// bins are widened to int to match the lists in the test data.
template <typename Record> QList<int> binsOf(const Record &record)
{
    QList<int> bins;
    for (uint8_t bin : record.bins)
        bins.append(bin);
    return bins;
}

// Reads the next H packet with the reader for `count` bins.
int readHistogram(int count, QList<int> *bins)
{
    // -100 is none of the results the tests expect, so a count without a case below fails the
    // comparison.
    int result = -100;
    switch (count) {
// Each bin count has its own record type and reader function, and the macro pastes N into both
// names: for 4 they are Trakeye_histogram_data_4_t and cameraGetTypeHDataPacket4. The 0xEE fill
// makes bins that the reader did not write appear as 238, and the bins are copied out even when
// the read fails.
#define TRAKEYE_READ_BINS(N)                                                                       \
    case N: {                                                                                      \
        Trakeye_histogram_data_##N##_t record;                                                     \
        std::memset(&record, 0xEE, sizeof record);                                                 \
        result = cameraGetTypeHDataPacket##N(&record);                                             \
        *bins = binsOf(record);                                                                    \
        break;                                                                                     \
    }
        TRAKEYE_READ_BINS(1)
        TRAKEYE_READ_BINS(2)
        TRAKEYE_READ_BINS(4)
        TRAKEYE_READ_BINS(8)
        TRAKEYE_READ_BINS(16)
        TRAKEYE_READ_BINS(32)
        TRAKEYE_READ_BINS(64)
#undef TRAKEYE_READ_BINS
    }
    return result;
}
}

class TestPackets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void interleavedTrackingAndBitmaps();
    void fastStreamWithBacklogCounts();
    void trackingLines_data();
    void trackingLines();
    void statisticsLine();
    void histogramLines_data();
    void histogramLines();
    void bitmapPackets_data();
    void bitmapPackets();
    void waitFailures_data();
    void waitFailures();
    void nullRecordsReadNothing();

private:
    std::unique_ptr<FakeCamera> fake;
};

void TestPackets::init()
{
    // A new connection for each data row keeps packets that one row leaves unread out of the next.
    fake = connectedFake();
    QVERIFY(fake);
}

void TestPackets::cleanup()
{
    disconnectFake(fake);
}

void TestPackets::interleavedTrackingAndBitmaps()
{
    // Line mode: T packets, each followed by an F packet, in one stream.
    fake->queueReply("ACK\r" + bitmapPacket(1) + "T 1 2 3 4 5 6 7 8\r" + bitmapPacket(2)
                     + "T 9 10 11 12 13 14 15 16\rT 17 18 19 20 21 22 23 24\r" + bitmapPacket(3)
                     + "T 25 26 27 28 29 30 31 32\r");
    // This takes just the ACK; the packets queued behind it must stay available for the readers
    // below.
    QCOMPARE(cameraTrackColor(), 0);

    // Packets that are passed over are lost: the T lines starting with 9 and 17 are dropped while
    // the third bitmap is sought, so the last T read returns the line starting with 25.
    Trakeye_tracking_data_t tracking;
    Trakeye_image_data_t image;
    QCOMPARE(cameraGetTypeTDataPacket(&tracking), 0); // passes over the first bitmap
    QCOMPARE(fieldsOf(tracking), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(cameraGetTypeFDataPacket(&image), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.bitmap), 600), bitmapBytes(2));
    QCOMPARE(cameraGetTypeFDataPacket(&image), 0); // passes over two T lines
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.bitmap), 600), bitmapBytes(3));
    QCOMPARE(cameraGetTypeTDataPacket(&tracking), 0);
    QCOMPARE(fieldsOf(tracking), (QList<int>{25, 26, 27, 28, 29, 30, 31, 32}));
    // Readers send nothing.
    QCOMPARE(fake->commands(), QStringList{"TC"});
    QCOMPARE(fake->idleCount(), 1);
}

void TestPackets::fastStreamWithBacklogCounts()
{
    // A camera streaming as fast as the line takes it while another thread counts the port's
    // backlog, as the window's and the benches' monitors do: every packet arrives whole and in
    // order, line mode's bitmaps included. A count that read the port itself took bytes beside
    // the stream's own read and broke its lines.
    constexpr int packets = 4000;
    QByteArray stream = "ACK\r";
    for (int i = 0; i < packets; ++i) {
        stream += QByteArray("T ") + QByteArray::number(i % 80) + ' ' + QByteArray::number(i % 60) + " 1 2 3 4 "
                  + QByteArray::number(i) + " 9\r";
        if (i % 8 == 0)
            stream += bitmapPacket(char(i));
    }
    fake->queueReply(stream);
    QCOMPARE(cameraTrackColor(), 0);

    std::atomic<bool> reading{true};
    std::thread counter([&] {
        while (reading.load())
            serialPort.bytesAvailable();
    });
    int failedAt = -1;
    int result = 0;
    QList<int> fields;
    Trakeye_tracking_data_t tracking;
    Trakeye_image_data_t image;
    for (int i = 0; i < packets && failedAt < 0; ++i) {
        result = cameraGetTypeTDataPacket(&tracking);
        fields = fieldsOf(tracking);
        if (result != 0 || fields != QList<int>{i % 80, i % 60, 1, 2, 3, 4, i, 9}) {
            failedAt = i;
        } else if (i % 8 == 0) {
            result = cameraGetTypeFDataPacket(&image);
            if (result != 0 || QByteArray(reinterpret_cast<const char *>(image.bitmap), 600) != bitmapBytes(char(i)))
                failedAt = i;
        }
    }
    reading.store(false);
    counter.join();
    QVERIFY2(failedAt < 0, qPrintable(QStringLiteral("packet %1 or its bitmap: result %2, fields %3")
                                          .arg(failedAt)
                                          .arg(result)
                                          .arg(QDebug::toString(fields))));
}

void TestPackets::trackingLines_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");
    // Expected contents after a failure too: values are stored as they are parsed, and -1 marks
    // the fields that were not reached.
    QTest::addColumn<QList<int>>("fields");

    QTest::newRow("eight values") << QByteArray("T 40 30 10 12 70 50 1200 90\r") << 0
                                  << QList<int>{40, 30, 10, 12, 70, 50, 1200, 90};
    QTest::newRow("after MSG, S and H lines") << QByteArray("MSG x\rS 1 2 3\rH 4 5\rT 0 0 0 0 0 0 0 0\r")
                                              << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("seven values") << QByteArray("T 1 2 3 4 5 6 7\r") << -5
                                  << QList<int>{1, 2, 3, 4, 5, 6, 7, -1};
    // Parsing stops at the x, so the 7 and 8 after it are not stored either.
    QTest::newRow("a letter instead of the sixth value") << QByteArray("T 1 2 3 4 5 x 7 8\r") << -5
                                                          << QList<int>{1, 2, 3, 4, 5, -1, -1, -1};
    // 2147483648 is one more than the largest 32-bit int; the value must be rejected, not wrapped
    // to a negative number.
    QTest::newRow("a value an int cannot hold") << QByteArray("T 1 2 3 4 5 6 7 2147483648\r") << -5
                                                << QList<int>{1, 2, 3, 4, 5, 6, 7, -1};
}

void TestPackets::trackingLines()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);

    // No command is involved here: the readers work on whatever arrives, so the lines are sent
    // directly instead of being queued as a reply.
    fake->send(stream);
    Trakeye_tracking_data_t tracking = {-1, -1, -1, -1, -1, -1, -1, -1};
    QCOMPARE(cameraGetTypeTDataPacket(&tracking), result);
    QCOMPARE(fieldsOf(tracking), fields);
}

void TestPackets::statisticsLine()
{
    fake->send("T 1 2 3 4 5 6 7 8\rS 101 102 103 104 105 106 107 108 109 110 111 112\r");
    Trakeye_statistics_data_t s;
    QCOMPARE(cameraGetTypeSDataPacket(&s), 0);
    // Twelve different values expose any swapped fields. The line holds the means, medians, modes
    // and deviations in turn, each as red, green, blue.
    QCOMPARE((QList<int>{s.redMean, s.greenMean, s.blueMean, s.redMedian, s.greenMedian,
                         s.blueMedian, s.redMode, s.greenMode, s.blueMode, s.redStdev,
                         s.greenStdev, s.blueStdev}),
             (QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}));

    // One value short of twelve, which must be an error even though all the values present are
    // valid.
    fake->send("S 1 2 3 4 5 6 7 8 9 10 11\r");
    QCOMPARE(cameraGetTypeSDataPacket(&s), -5);
}

void TestPackets::histogramLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("bins"); // 0xEE: left unchanged

    // The steps of 4 keep the largest case within a byte: bin 63 holds 252.
    for (int count : {16, 32, 64}) {
        QByteArray line = "H";
        QList<int> bins;
        for (int i = 0; i < count; ++i) {
            line += " " + QByteArray::number(i * 4);
            bins.append(i * 4);
        }
        QTest::newRow(qPrintable(QStringLiteral("%1 bins").arg(count))) << count << line << 0 << bins;
    }
    QTest::newRow("4 bins") << 4 << QByteArray("H 0 255 17 1") << 0 << QList<int>{0, 255, 17, 1};
    QTest::newRow("1 bin") << 1 << QByteArray("H 9") << 0 << QList<int>{9};
    // 256 becomes 0 and 1000 becomes 232. This narrowing is not an error, unlike a number too
    // large for an int, which the last row rejects.
    QTest::newRow("values above 255 keep their low 8 bits")
        << 2 << QByteArray("H 256 1000") << 0 << QList<int>{0, 1000 & 0xFF};
    // The surplus is noticed after the four bins have been stored, so the record is complete
    // although the result is -5.
    QTest::newRow("one value too many") << 4 << QByteArray("H 1 2 3 4 5") << -5 << QList<int>{1, 2, 3, 4};
    // The line must end right after the last value; even a single space counts as malformed.
    QTest::newRow("trailing space") << 2 << QByteArray("H 1 2 ") << -5 << QList<int>{1, 2};
    QTest::newRow("one value too few") << 8 << QByteArray("H 1 2 3 4 5 6 7") << -5
                                       << QList<int>{1, 2, 3, 4, 5, 6, 7, 0xEE};
    QTest::newRow("no values") << 1 << QByteArray("H") << -5 << QList<int>{0xEE};
    QTest::newRow("text after the values") << 2 << QByteArray("H 1 2x") << -5 << QList<int>{1, 2};
    // 4294967297 is 2^32 + 1 and would turn into a plausible 1 if it wrapped. The 0xEE shows that
    // nothing was stored for it.
    QTest::newRow("a value an int cannot hold") << 2 << QByteArray("H 1 4294967297") << -5
                                                << QList<int>{1, 0xEE};
}

void TestPackets::histogramLines()
{
    QFETCH(int, count);
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QList<int>, bins);

    // The T line and the raw bitmap in front have to be passed over in every row. The closing CR
    // is added here, so the rows give their lines without it.
    fake->send("T 1 2 3 4 5 6 7 8\r" + bitmapPacket(5) + line + "\r");
    QList<int> read;
    QCOMPARE(readHistogram(count, &read), result);
    QCOMPARE(read, bins);
}

void TestPackets::bitmapPackets_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");

    QTest::newRow("after MSG and T lines") << "MSG a\rT 1 2 3 4 5 6 7 8\r" + bitmapPacket(9) << 0;
    QTest::newRow("CR missing after the bytes") << "F " + bitmapBytes(9) + "X\r" << -5;
    // The space after the F is part of the packet start. Without it the line must be rejected at
    // once, not taken as the beginning of 600 raw bytes.
    QTest::newRow("a line that only starts with F") << QByteArray("FX\r") << -5;
    QTest::newRow("ERR in the stream") << errorLine(2534) + "\r:" << -11;
}

void TestPackets::bitmapPackets()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, result);

    fake->send(stream);
    Trakeye_image_data_t image;
    std::memset(image.bitmap, 0xEE, 600);
    QCOMPARE(cameraGetTypeFDataPacket(&image), result);
    // The row with the missing CR is checked as well: its call fails, but the 600 bytes before the
    // fault have already been stored.
    if (result == 0 || stream.startsWith("F "))
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.bitmap), 600), bitmapBytes(9));
}

void TestPackets::waitFailures_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");

    QTest::newRow("prompt: no stream") << QByteArray(":") << -8;
    // The S and H lines have too few values for their types, yet the result is that of the prompt:
    // lines of unwanted types are skipped without checking their values.
    QTest::newRow("prompt after other packets") << QByteArray("S 1 2\rH 1\r:") << -8;
    // A skipped bitmap still needs its CR. The reader must report the broken stream and not carry
    // on with the valid T line behind it.
    QTest::newRow("unwanted bitmap without its CR") << "F " + bitmapBytes(1) + "T 1 2 3 4 5 6 7 8\r" << -5;
    QTest::newRow("ERR then prompt") << errorLine(1872) + "\r:" << -15;
    // The camera's error counts when the prompt follows it, as in the row above. With another
    // packet in that place the reply is malformed and the result is -5 instead of -15.
    QTest::newRow("ERR then no prompt") << errorLine(1872) + "\rT 1 2 3 4 5 6 7 8\r" << -5;
    // Five valid S lines are passed over, then nothing more arrives and the wait for a T packet
    // runs out.
    QTest::newRow("only other packets") << QByteArray("S 1 2 3 4 5 6 7 8 9 10 11 12\r").repeated(5) << -9;
}

void TestPackets::waitFailures()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, result);

    fake->send(stream);
    Trakeye_tracking_data_t tracking;
    QCOMPARE(cameraGetTypeTDataPacket(&tracking), result);
}

void TestPackets::nullRecordsReadNothing()
{
    fake->send("T 1 2 3 4 5 6 7 8\r");
    // The null check has to come before any reading; otherwise one of these four calls would use
    // up the packet that the last read expects.
    QCOMPARE(cameraGetTypeTDataPacket(nullptr), -1);
    QCOMPARE(cameraGetTypeSDataPacket(nullptr), -1);
    QCOMPARE(cameraGetTypeHDataPacket4(nullptr), -1);
    QCOMPARE(cameraGetTypeFDataPacket(nullptr), -1);
    // The packet is still there for the next reader.
    Trakeye_tracking_data_t tracking;
    QCOMPARE(cameraGetTypeTDataPacket(&tracking), 0);
    QCOMPARE(tracking.confidence, 8);
    // The written data is still empty, so neither the rejected calls nor the successful read sent
    // anything to the camera.
    QVERIFY(fake->written().isEmpty());
}

QTEST_GUILESS_MAIN(TestPackets)
#include "tst_packets.moc"
