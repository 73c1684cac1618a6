// Frame and bitmap transfer against the fake camera: column blocks into any window of the
// buffer, the two firmware header forms, the per-column budget, progress, and the bitmap read.
#include "clienttest.h"

#include <QtConcurrent>

#include <algorithm>
#include <vector>

namespace {
// A pixel value that exercises both bytes, including CR, ':' and 'D' bytes.
uint16_t pixel(unsigned x, unsigned y)
{
    // The sum wraps modulo 65536 in the cast. pixel(0, 0) is 0x1234, pixel(1, 0) is 0x1F6E and
    // pixel(0, 1) is 0x4C41, so swapped coordinates or swapped bytes show up as wrong values.
    return uint16_t(0x1234 + x * 0x0D3A + y * 0x3A0D);
}

// The column blocks of a frame of `columns` x `rows` with the given header, without the prompt.
QByteArray columnBlock(unsigned x, unsigned rows, const QByteArray &header)
{
    // With 60 rows and the five-byte header "DAT: " a block is 5 + 120 + 1 = 126 bytes. Pixel
    // bytes may equal CR, so a reader has to count bytes and cannot search for the closing CR.
    QByteArray block = header;
    for (unsigned y = 0; y < rows; ++y) {
        const uint16_t value = pixel(x, y);
        // Low byte first: 0x1234 goes out as 0x34, 0x12.
        block += char(value & 0xFF);
        block += char(value >> 8);
    }
    return block + "\r";
}

// `columns` is the end of the range, not a count: with `first` 40 and `columns` 80 the blocks of
// columns 40 to 79 are returned. This lets a test split one frame around other data.
QByteArray frameBlocks(unsigned columns, unsigned rows, const QByteArray &header, unsigned first = 0)
{
    QByteArray blocks;
    for (unsigned x = first; x < columns; ++x)
        blocks += columnBlock(x, rows, header);
    return blocks;
}
}

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frames_data();
    void frames();
    void pixelByteOrder();
    void columnBudget();
    void progress();
    void wrapperWindowAtOrigin();
    void bitmap_data();
    void bitmap();

private:
    std::unique_ptr<FakeCamera> fake;
};

void TestFrame::init()
{
    // Qt Test runs init() before each data row too, so rows share no connection state and the
    // command lists compared below hold just what the row itself caused.
    fake = connectedFake();
    QVERIFY(fake);
}

void TestFrame::cleanup()
{
    disconnectFake(fake);
}

void TestFrame::frames_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QList<uint>>("window"); // size, offset horizontally; size, offset vertically
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");

    const QByteArray header = "DAT: ";
    // Several rows reuse this reply with different windows, because the window is not part of the
    // SF command: the camera sends the whole frame and the client picks out what it stores.
    const QByteArray full = "ACK\r" + frameBlocks(80, 60, header) + ":";
    QTest::newRow("80 x 60") << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << full << 0;
    QTest::newRow("80 x 60, firmware 1.03") << "1.03" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << full << 0;
    QTest::newRow("80 x 60, firmware 1.01 header")
        << "1.01" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << "ACK\r" + frameBlocks(80, 60, "DAT:") + ":" << 0;
    QTest::newRow("160 x 60") << "1.02" << 2 << 3 << QList<uint>{160, 0, 60, 0} << true
                              << "ACK\r" + frameBlocks(160, 60, header) + ":" << 0;
    // Ten columns from 5 and seven rows from 3, so element (0, 0) must hold pixel(5, 3).
    QTest::newRow("narrow window") << "1.02" << 3 << 3 << QList<uint>{10, 5, 7, 3} << true << full << 0;
    QTest::newRow("window at the far corner") << "1.02" << 3 << 3 << QList<uint>{4, 76, 2, 58} << true << full << 0;
    // Columns 78 and 79 and rows 56 to 59 exist; the other six columns and four rows of the window
    // lie outside the frame and must keep their old contents, with the transfer still succeeding.
    QTest::newRow("window past the frame") << "1.02" << 3 << 3 << QList<uint>{8, 78, 8, 56} << true << full << 0;
    QTest::newRow("null buffer") << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << false << full << 0;
    QTest::newRow("MSG lines before headers")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true
        << "ACK\rMSG one\r" + frameBlocks(40, 60, header) + "MSG two\r" + frameBlocks(80, 60, header, 40) + ":" << 0;
    // 640 >> 10 is 0, so the prompt follows the ACK directly and a successful transfer has no
    // column at all.
    QTest::newRow("no columns") << "1.02" << 10 << 3 << QList<uint>{0, 0, 0, 0} << true << QByteArray("ACK\r:") << 0;
    // The header form is tied to the firmware version: the form without the space is an error on
    // 1.02, and the next row checks the opposite mismatch.
    QTest::newRow("1.01 header on firmware 1.02")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << "ACK\r" + frameBlocks(80, 60, "DAT:") + ":" << -5;
    QTest::newRow("1.02 header on firmware 1.00")
        << "1.00" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << full << -5;
    // The X takes the place of the CR, so the later blocks stay at their usual positions and the
    // single wrong byte is what must cause the failure.
    QTest::newRow("column without its CR")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true
        << "ACK\r" + frameBlocks(3, 60, header) + columnBlock(3, 60, header).chopped(1) + "X" + frameBlocks(80, 60, header, 4) + ":"
        << -5;
    QTest::newRow("prompt before all columns")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << "ACK\r" + frameBlocks(79, 60, header) + ":" << -5;
    // All 80 columns are complete here, but another header stands where the prompt belongs, so the
    // frame must still be reported as failed.
    QTest::newRow("no prompt after the columns")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true << "ACK\r" + frameBlocks(80, 60, header) + "DAT: " << -5;
    // An ERR line can stand where a header is expected. The result then comes from the camera's
    // error, here -10, and not from the general -5 for a malformed reply.
    QTest::newRow("camera error instead of a column")
        << "1.02" << 3 << 3 << QList<uint>{80, 0, 60, 0} << true
        << "ACK\r" + frameBlocks(10, 60, header) + errorLine(2237) + "\r:" << -10;
    QTest::newRow("refused") << "1.02" << 4 << 3 << QList<uint>{80, 0, 60, 0} << true << QByteArray("NCK\r:") << -3;
}

void TestFrame::frames()
{
    QFETCH(QString, firmware);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QList<uint>, window);
    QFETCH(bool, buffer);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);

    // The client is started again after the fake changes its version, so that it works with the
    // new one. The traffic of begin() is then dropped, or the check for a single SF command would
    // fail.
    if (firmware != "1.02") {
        fake->setFirmware(firmware);
        QCOMPARE(camera.begin(), 0);
        fake->clearWritten();
    }
    const unsigned hs = window[0], ho = window[1], vs = window[2], vo = window[3];
    const int guard = 32;
    // The 32 extra elements catch writes past the end of the window, and the 0xBEEF fill reveals
    // elements that were left alone.
    std::vector<uint16_t> pixels(size_t(hs) * vs + guard, 0xBEEF);
    fake->queueReply(reply);
    QCOMPARE(camera.sendFrame(h, v, buffer ? pixels.data() : nullptr, hs, ho, vs, vo), result);
    QCOMPARE(fake->commands(), QStringList{QStringLiteral("SF %1 %2").arg(h).arg(v)});
    if (!buffer) {
        QVERIFY(std::all_of(pixels.begin(), pixels.end(), [](uint16_t p) { return p == 0xBEEF; }));
        return;
    }
    if (result != 0)
        return; // partly written, nothing promised
    // Each step of h or v halves the resolution: h = 3 and v = 3 give 640 >> 3 = 80 columns and
    // 480 >> 3 = 60 rows.
    const unsigned columns = h < 10 ? 640u >> h : 0u, rows = 480u >> v;
    for (unsigned y = 0; y < vs; ++y) {
        for (unsigned x = 0; x < hs; ++x) {
            // For the window that starts at column 78, x = 1 maps to column 79 and is inside,
            // while x = 2 maps to column 80 and must still read 0xBEEF.
            const bool inFrame = x + ho < columns && y + vo < rows;
            const uint16_t expected = inFrame ? pixel(x + ho, y + vo) : 0xBEEF;
            // The buffer is stored row by row with a stride of hs, although the camera sends
            // column by column. The plain comparison allows a failure message that names the
            // element.
            if (pixels[size_t(y) * hs + x] != expected)
                QFAIL(qPrintable(QStringLiteral("element (%1, %2): %3, expected %4").arg(x).arg(y)
                                     .arg(pixels[size_t(y) * hs + x], 4, 16).arg(expected, 4, 16)));
        }
    }
    for (int i = 0; i < guard; ++i)
        QCOMPARE(pixels[size_t(hs) * vs + i], uint16_t(0xBEEF));
}

void TestFrame::pixelByteOrder()
{
    // One column of one row: the low byte comes first.
    fake->queueReply(QByteArray("ACK\rDAT: \x34\x12\r:"));
    // h = 9 and v = 8 reduce the frame to 640 >> 9 = 1 column and 480 >> 8 = 1 row, so one
    // variable can serve as the whole buffer.
    uint16_t value = 0;
    QCOMPARE(camera.sendFrame(9, 8, &value, 1, 0, 1, 0), 0);
    QCOMPARE(value, uint16_t(0x1234));
}

void TestFrame::columnBudget()
{
    // Each column has its own second: five columns 400 ms apart take two seconds and succeed,
    // a column that takes longer than a second fails.
    FakeCamera::Reply slow{{"ACK\r", 0}};
    for (unsigned x = 0; x < 5; ++x)
        slow.append({columnBlock(x, 60, "DAT: "), 400});
    // The prompt is delayed as well, which brings the reply to 2400 ms in total without a pause
    // longer than 400 ms.
    slow.append({":", 400});
    fake->queueReply(slow);
    std::vector<uint16_t> pixels(5 * 60);
    QCOMPARE(camera.sendFrame(7, 3, pixels.data(), 5, 0, 60, 0), 0);
    // This is the last of the 300 elements. With a stride of 5, column 4 of row 59 is at 59 * 5 +
    // 4 = 299, the same index as written here.
    QCOMPARE(pixels[4 * 60 + 59], pixel(4, 59));

    // Column 1 is cut after 50 of its 126 bytes and the rest comes 1500 ms later: a column that
    // has begun must also finish within its second.
    const QByteArray column = columnBlock(1, 60, "DAT: ");
    fake->queueReply(FakeCamera::Reply{{"ACK\r" + columnBlock(0, 60, "DAT: ") + column.left(50), 0},
                                       {column.mid(50), 1500}});
    QCOMPARE(camera.sendFrame(7, 3, pixels.data(), 5, 0, 60, 0), -9);
}

void TestFrame::progress()
{
    // Another thread sees the columns done while the frame is still arriving.
    fake->queueReply("ACK\r" + frameBlocks(30, 60, "DAT: "));
    std::vector<uint16_t> pixels(80 * 60);
    // The worker writes into `pixels` while this thread looks on, so the buffer has to outlive the
    // transfer; waitForFinished() comes before it is read.
    QFuture<int> transfer = QtConcurrent::run(cameraSendFrame, 3, 3, pixels.data(), 80u, 60u);
    QTRY_COMPARE_WITH_TIMEOUT(camera.progressDone.load(), uint64_t(30), 10000);
    QCOMPARE(camera.progressTotal.load(), uint64_t(80));
    // The first part of the reply held 30 columns and no prompt, so the transfer has to be waiting
    // for the other 50.
    QVERIFY(!transfer.isFinished());
    fake->send(frameBlocks(80, 60, "DAT: ", 30) + ":");
    transfer.waitForFinished();
    QCOMPARE(transfer.result(), 0);
    QCOMPARE(camera.progressDone.load(), uint64_t(80));
    QCOMPARE(pixels[79 * 1 + 59 * 80], pixel(79, 59));

    // The next transfer starts from nothing.
    fake->queueReply("NCK\r:");
    // The counter stood at 80 after the finished frame; a refused transfer must leave 0 there and
    // not the old count.
    QCOMPARE(cameraSendFrame(3, 3, pixels.data(), 80, 60), -3);
    QCOMPARE(camera.progressDone.load(), uint64_t(0));
}

void TestFrame::wrapperWindowAtOrigin()
{
    // The wrapper keeps the top-left corner of the frame: its window offsets are always 0.
    fake->queueReply("ACK\r" + frameBlocks(80, 60, "DAT: ") + ":");
    // The camera still sends 80 x 60 pixels, but the buffer has room for 10 x 5, so the rest must
    // be read and dropped.
    std::vector<uint16_t> pixels(10 * 5);
    QCOMPARE(cameraSendFrame(3, 3, pixels.data(), 10, 5), 0);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 10; ++x)
            QCOMPARE(pixels[y * 10 + x], pixel(x, y));
}

void TestFrame::bitmap_data()
{
    QTest::addColumn<FakeCamera::Reply>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("filled"); // all 600 bytes arrived and were stored

    QByteArray bytes(600, '\0');
    for (int i = 0; i < 600; ++i)
        bytes[i] = char(i * 11);
    bytes[0] = 'F'; // looks like a packet start, but the bytes follow the ACK directly
    bytes[1] = ' ';
    bytes[2] = '\r';
    bytes[599] = ':';
    QTest::newRow("bytes straight after the ACK") << FakeCamera::Reply{{"ACK\r" + bytes + "\r:", 0}} << 0 << true;
    QTest::newRow("in pieces") << FakeCamera::Reply{{"ACK\r" + bytes.left(300), 0}, {bytes.mid(300) + "\r", 200}, {":", 100}} << 0 << true;
    // The 600 bytes are stored before the CR is checked, so `filled` is true although the call
    // fails.
    QTest::newRow("CR missing") << FakeCamera::Reply{{"ACK\r" + bytes + "X\r:", 0}} << -5 << true;
    QTest::newRow("prompt missing") << FakeCamera::Reply{{"ACK\r" + bytes + "\rMSG x\rACK\r", 0}} << -5 << true;
    // Neither pause reaches a second, but together they take 1200 ms. Unlike a frame, where the
    // time starts anew with each column, the bitmap read must fail here.
    QTest::newRow("one budget for the whole reply")
        << FakeCamera::Reply{{"ACK\r" + bytes.left(300), 0}, {bytes.mid(300), 600}, {"\r:", 600}} << -9 << false;
    QTest::newRow("refused") << FakeCamera::Reply{{"NCK\r:", 0}} << -3 << false;
}

void TestFrame::bitmap()
{
    QFETCH(FakeCamera::Reply, reply);
    QFETCH(int, result);
    QFETCH(bool, filled);

    fake->queueReply(reply);
    Trakeye_image_data_t image;
    QCOMPARE(cameraSendBitmap(&image), result);
    QCOMPARE(fake->commands(), QStringList{"SB"});
    if (filled) {
        // The parts are joined again to get the bytes as sent, whatever the split; mid(4, 600)
        // skips the four bytes of "ACK\r".
        QByteArray sent;
        for (const FakeCamera::Part &part : reply)
            sent += part.bytes;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.bitmap), 600), sent.mid(4, 600));
    }
}

// The tests need an event loop but no GUI. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
