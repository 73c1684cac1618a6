// Card commands against the fake camera: listing windows, whole-file reads with a window, disk
// space and information records, the commands that change entries, and camera errors.
#include "clienttest.h"

#include <QElapsedTimer>
#include <QtConcurrent>

#include <cstring>

// Runs the card commands against a fake camera with scripted replies and checks results, records,
// buffers, progress counters and timing. Helpers build listing lines and the directory entries
// expected from them, and file contents whose bytes follow from their index. Each data row gets
// its own connected fake; a test queues a reply, calls a wrapper and compares the outcome,
// including memory that had to stay untouched. Some replies arrive in delayed parts or stop
// midway, to separate a slow card from lost bytes. In those and in the progress test the operation
// may run on a second thread while the test thread watches.
Q_DECLARE_METATYPE(Trakeye_directory_entry_t)

namespace {
// One listing line: a quoted 12-character name, a 6-character attribute field, maybe a size.
QByteArray entryLine(const QByteArray &name, const QByteArray &attributes, const QByteArray &size = {})
{
    // The name is padded or cut to 12 characters inside the quotes, so DCIM with size 77 becomes a
    // blank, the quoted name with eight trailing blanks, then ----D- 77 and a CR.
    QByteArray line = " \"" + name.leftJustified(12, ' ', true) + "\" " + attributes;
    if (!size.isEmpty())
        line += " " + size;
    return line + "\r";
}

Trakeye_directory_entry_t entry(const char *name, const char *attributes, uint32_t size)
{
    // The zero fill also supplies the terminators behind the 12 name characters and the 6
    // attribute letters, which are copied without one.
    Trakeye_directory_entry_t e;
    std::memset(&e, 0, sizeof e);
    // The listing's name field is 12 characters wide, padded with blanks.
    std::memcpy(e.name, QByteArray(name).leftJustified(12, ' ', true).constData(), 12);
    std::memcpy(e.attributes, attributes, 6);
    e.size = size;
    return e;
}

// A fill of 0x55 marks an array slot the client has not written; no listing row here produces such
// an entry.
Trakeye_directory_entry_t untouched()
{
    Trakeye_directory_entry_t e;
    std::memset(&e, 0x55, sizeof e);
    return e;
}

// Compares the raw bytes, terminators included, so a name with the right text but no NUL behind it
// fails.
bool same(const Trakeye_directory_entry_t &a, const Trakeye_directory_entry_t &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Four digits and the extension make exactly 12 characters, the full width of the name field: 20
// gives FILE0020.TXT.
QByteArray fileName(int i) { return "FILE" + QByteArray::number(i).rightJustified(4, '0') + ".TXT"; }

QByteArray fileContent(int size)
{
    QByteArray bytes(size, '\0');
    // Without the second term the content would repeat every 256 bytes, and a block delivered
    // twice or out of place could pass. With it, byte 0 is 0 and byte 256 is 1.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + i / 256);
    return bytes;
}
}

class TestDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listing_data();
    void listing();
    void filePrint_data();
    void filePrint();
    void filePrintSizes_data();
    void filePrintSizes();
    void filePrintToSink_data();
    void filePrintToSink();
    void filePrintToRefusingSink();
    void lostBytesEndTransfers_data();
    void lostBytesEndTransfers();
    void slowStartIsNotSilence();
    void filePrintProgress();
    void diskSpace_data();
    void diskSpace();
    void diskInformation_data();
    void diskInformation();
    void diskInformationReadsThePrompt();
    void entryCommands_data();
    void entryCommands();
    void slowCard_data();
    void slowCard();
    void cameraErrors_data();
    void cameraErrors();
    void refusedNames_data();
    void refusedNames();

private:
    std::unique_ptr<FakeCamera> fake;
};

void TestDisk::init()
{
    fake = connectedFake();
    QVERIFY(fake);
}

void TestDisk::cleanup()
{
    disconnectFake(fake);
}

void TestDisk::listing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("array");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<unsigned>("offset");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<Trakeye_directory_entry_t>>("entries"); // the whole array of 12 afterwards

    const QList<Trakeye_directory_entry_t> none(12, untouched());
    QByteArray thirty = "ACK\r";
    QList<Trakeye_directory_entry_t> lastTen = none;
    for (int i = 0; i < 30; ++i) {
        thirty += entryLine(fileName(i), "-----A", QByteArray::number(1000 + i));
        if (i >= 20)
            lastTen[i - 20] = entry(fileName(i), "-----A", uint32_t(1000 + i));
    }
    thirty += ":";

    QTest::newRow("empty directory") << QByteArray("ACK\r:") << true << 12u << 0u << 0 << none;
    QTest::newRow("30 entries, window of 10 at 20") << thirty << true << 10u << 20u << 30 << lastTen;
    QTest::newRow("30 entries, null array") << thirty << false << 10u << 0u << 30 << none;

    QList<Trakeye_directory_entry_t> mixed = none;
    mixed[0] = entry("DCIM", "----D-", 0);
    mixed[1] = entry("READ ME.TXT", "R-S--A", 4294967295u);
    mixed[2] = entry("VOLUME", "D--V--", 0); // 'D' anywhere makes it a directory
    mixed[3] = entry("\"QUOTE\".C", "------", 0);
    QTest::newRow("directory with a number, file sizes, names with spaces and quotes")
        << "ACK\r" + entryLine("DCIM", "----D-", "77") + "MSG scanning\r"
               + entryLine("READ ME.TXT", "R-S--A", "4294967295") + entryLine("VOLUME", "D--V--")
               + entryLine("\"QUOTE\".C", "------", "0") + ":"
        << true << 12u << 0u << 4 << mixed;

    QList<Trakeye_directory_entry_t> first = none;
    first[0] = entry("A", "-----A", 5);
    // A line that is not an entry fails the listing inside the window or outside it: the count
    // would be wrong too.
    QTest::newRow("bad line outside the window")
        << "ACK\r" + entryLine("A", "-----A", "5") + "garbage\r:" << true << 1u << 0u << -5 << first;
    QTest::newRow("bad line with a null array") << "ACK\r" + entryLine("A", "-----A", "5") + "garbage\r:"
                                                << false << 12u << 0u << -5 << none;
    // The CR between two entries lost on the line: the two run into one line, which is no entry.
    QList<Trakeye_directory_entry_t> twelve = none;
    twelve[0] = entry("A", "-----A", 12);
    QTest::newRow("file run into the next entry")
        << "ACK\r" + entryLine("A", "-----A", "12").chopped(1) + entryLine("B", "-----A", "7") + ":" << true
        << 12u << 0u << -5 << twelve;
    QList<Trakeye_directory_entry_t> folder = none;
    folder[0] = entry("DIR", "----D-", 0);
    QTest::newRow("directory run into the next entry")
        << "ACK\r" + entryLine("DIR", "----D-").chopped(1) + entryLine("B", "-----A", "7") + ":" << true << 12u
        << 0u << -5 << folder;
    QList<Trakeye_directory_entry_t> blank = none;
    std::memset(blank[0].name, 0, sizeof blank[0].name);
    std::memset(blank[0].attributes, 0, sizeof blank[0].attributes);
    QTest::newRow("attribute that is no attribute letter")
        << "ACK\r" + entryLine("A", "--x--A", "5") + ":" << true << 12u << 0u << -5 << blank;
    QTest::newRow("attribute field cut short") << QByteArray("ACK\r \"A           \" --A 5\r:") << true << 12u
                                               << 0u << -5 << blank;
    QTest::newRow("name field of 11 characters") << QByteArray("ACK\r \"A          \" -----A 5\r:") << true
                                                 << 12u << 0u << -5 << blank;
    QTest::newRow("name field of 13 characters") << QByteArray("ACK\r \"A            \" -----A 5\r:") << true
                                                 << 12u << 0u << -5 << blank;
    QList<Trakeye_directory_entry_t> five = none;
    five[0] = entry("A", "-----A", 5);
    QTest::newRow("text after the size") << "ACK\r" + entryLine("A", "-----A", "5 2027-01-04") + ":" << true
                                         << 12u << 0u << -5 << five;
    QList<Trakeye_directory_entry_t> spaced = none;
    spaced[0] = entry("A", "_____A", 5);
    QTest::newRow("blanks after the size, underscores for unset attributes")
        << "ACK\r" + entryLine("A", "_____A", "5  \t") + ":" << true << 12u << 0u << 1 << spaced;
    QList<Trakeye_directory_entry_t> cleared = first;
    std::memset(cleared[1].name, 0, sizeof cleared[1].name);
    std::memset(cleared[1].attributes, 0, sizeof cleared[1].attributes);
    QTest::newRow("bad line inside the window")
        << "ACK\r" + entryLine("A", "-----A", "5") + "garbage\r:" << true << 2u << 0u << -5 << cleared;
    QList<Trakeye_directory_entry_t> noSize = none;
    noSize[0] = entry("B", "-----A", 0);
    QTest::newRow("file without its size")
        << "ACK\r" + entryLine("B", "-----A") + ":" << true << 1u << 0u << -5 << noSize;
    QTest::newRow("no card") << "ACK\r" + errorLine(1872) + "\r:" << true << 12u << 0u << -15 << none;
    // A size is 32 bits and has no sign: anything else is a wrong line, never a wrapped size.
    QList<Trakeye_directory_entry_t> unsized = none;
    unsized[0] = entry("BIG.BIN", "-----A", 0);
    QTest::newRow("size beyond 32 bits")
        << "ACK\r" + entryLine("BIG.BIN", "-----A", "4294967297") + ":" << true << 1u << 0u << -5 << unsized;
    QTest::newRow("negative size")
        << "ACK\r" + entryLine("BIG.BIN", "-----A", "-1") + ":" << true << 1u << 0u << -5 << unsized;
}

void TestDisk::listing()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, array);
    QFETCH(unsigned, size);
    QFETCH(unsigned, offset);
    QFETCH(int, result);
    QFETCH(QList<Trakeye_directory_entry_t>, entries);

    // The array has 12 slots even where the window is smaller, so a write past the window is
    // detected.
    QList<Trakeye_directory_entry_t> read(12, untouched());
    fake->queueReply(reply);
    QCOMPARE(cameraListDirectory(array ? read.data() : nullptr, size, offset), result);
    QCOMPARE(fake->commands(), QStringList{"LS"});
    for (int i = 0; i < 12; ++i) {
        // Fixed lengths are used for the failure text, because an untouched entry has no NUL to
        // end its strings.
        if (!same(read[i], entries[i]))
            QFAIL(qPrintable(QStringLiteral("entry %1: \"%2\" \"%3\" %4").arg(i)
                                 .arg(QString::fromLatin1(read[i].name, 13))
                                 .arg(QString::fromLatin1(read[i].attributes, 7)).arg(read[i].size)));
    }
}

void TestDisk::filePrint_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bufferSize"); // -1: null buffer
    QTest::addColumn<unsigned>("offset");

    // The length is given explicitly, since the literal contains NUL bytes and would otherwise end
    // after 10 characters. The content imitates prompts, ACK lines and packet starts, so the
    // client has to count bytes instead of looking for markers.
    QByteArray tricky("line one\r:\0ACK\r\0\0F \rDAT: \r", 26);
    QTest::newRow("CR, NUL and prompt bytes") << tricky << int(tricky.size()) << 0u;
    QTest::newRow("window size 0") << tricky << 0 << 0u;
    QTest::newRow("empty file") << QByteArray() << 8 << 0u;
    // Five bytes from offset 3 are the text "e one".
    QTest::newRow("window inside") << tricky << 5 << 3u;
    QTest::newRow("window past the end") << tricky << 5 << 40u;
    // Ten bytes are asked for at offset 20, but a file of 26 bytes has 6 left; the rest of the
    // buffer keeps its fill.
    QTest::newRow("window over the end") << tricky << 10 << 20u;
    QTest::newRow("null buffer") << tricky << -1 << 0u;
    // Larger than the chunks progress is published in, window across several of them.
    QTest::newRow("large file, window across chunks") << fileContent(20000) << 9000 << 4000u;
    // Offset 19950 of 20000 leaves 50 bytes for a buffer of 100, and they arrive at the very end
    // of the transfer.
    QTest::newRow("large file, window in the last chunk") << fileContent(20000) << 100 << 19950u;
}

void TestDisk::filePrint()
{
    QFETCH(QByteArray, content);
    QFETCH(int, bufferSize);
    QFETCH(unsigned, offset);

    // The 16 extra bytes behind the buffer keep their fill unless the client writes past the size
    // it was given.
    const int guard = 16;
    QByteArray buffer(qMax(bufferSize, 0) + guard, char(0xA5));
    fake->queueReply("ACK\r" + QByteArray::number(content.size()) + "\r" + content + ":");
    // The result is the size of the whole file, even when the window holds less of it or nothing.
    QCOMPARE(cameraFilePrint("DATA.BIN", bufferSize < 0 ? nullptr : buffer.data(),
                             unsigned(qMax(bufferSize, 0)), offset),
             int(content.size()));
    QCOMPARE(fake->commands(), QStringList{"PR \"DATA.BIN\""});
    // Progress counts every byte received, including those outside the window, so done and total
    // both end at the file size.
    QCOMPARE(camera.progressDone.load(), uint64_t(content.size()));
    QCOMPARE(camera.progressTotal.load(), uint64_t(content.size()));

    QByteArray expected(qMax(bufferSize, 0) + guard, char(0xA5));
    // Taking the middle part clips at the end of the content and gives an empty piece for offset
    // 40, so the expected buffer then keeps its fill.
    const QByteArray window = content.mid(int(offset), qMax(bufferSize, 0));
    if (bufferSize > 0)
        expected.replace(0, int(window.size()), window);
    QCOMPARE(buffer, expected);
}

void TestDisk::filePrintSizes_data()
{
    QTest::addColumn<QByteArray>("sizeLine");
    QTest::addColumn<int>("result");
    QTest::newRow("negative size") << QByteArray("-1") << -5;
    // Wrapped to 32 bits, 4294967297 would be 1, and the read would take a single byte for the
    // whole file.
    QTest::newRow("size beyond 32 bits") << QByteArray("4294967297") << -5;
    // The result is the size: one an int cannot count is refused before the bytes are read.
    QTest::newRow("size of 2 GiB") << QByteArray("2147483648") << -5;
    // This size fits 32 bits but not the int result, so it is refused here, while the form that
    // writes to a sink reports its size separately.
    QTest::newRow("size of 4 GiB - 1") << QByteArray("4294967295") << -5;
    QTest::newRow("no size") << QByteArray("x") << -5;
}

void TestDisk::filePrintSizes()
{
    QFETCH(QByteArray, sizeLine);
    QFETCH(int, result);
    // Just three bytes and a prompt follow the size line, far fewer than the large sizes announce.
    fake->queueReply("ACK\r" + sizeLine + "\rabc:");
    char buffer[8];
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cameraFilePrint("BIG.BIN", buffer, sizeof buffer, 0), result);
    // Waiting for the announced bytes would end in the silence limit of 5 s. Finishing within 4 s
    // shows that the size line itself was rejected.
    QVERIFY(clock.elapsed() < 4000);
}

void TestDisk::filePrintToSink_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one chunk and a bit") << 5000;
    QTest::newRow("1 MiB") << 1024 * 1024;
}

namespace {
// Returning true asks for more bytes; returning false ends the transfer, as a later test shows.
// The bytes are copied, so nothing depends on the chunk after the call.
bool collect(void *context, const unsigned char *bytes, std::size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(bytes), qsizetype(count));
    return true;
}
}

void TestDisk::filePrintToSink()
{
    QFETCH(int, size);
    const QByteArray content = fileContent(size);
    fake->queueReply("ACK\r" + QByteArray::number(size) + "\r" + content + ":");
    QByteArray received;
    // The preset 7 matches no row, so for the empty file it shows that a size of 0 was really
    // written.
    uint64_t fileSize = 7;
    // This form returns 0 for success and hands the size out through the pointer, because an int
    // could not carry sizes of 2 GiB and more.
    QCOMPARE(cameraFilePrintTo("DATA.BIN", collect, &received, &fileSize), 0);
    QCOMPARE(fileSize, uint64_t(size));
    QCOMPARE(received, content);
    QCOMPARE(fake->commands(), QStringList{"PR \"DATA.BIN\""});
    QCOMPARE(camera.progressDone.load(), uint64_t(size));
    QCOMPARE(camera.progressTotal.load(), uint64_t(size));

    // Sizes up to 4 GiB - 1 are accepted by the sink form; the camera may be idled afterwards.
    fake->queueReply("ACK\r4294967296\r:");
    // 4294967296 is 2^32, one above the largest size accepted.
    QCOMPARE(cameraFilePrintTo("HUGE.BIN", collect, &received, &fileSize), -5);
    // A null sink gives -1, the usual result for a bad argument.
    QCOMPARE(cameraFilePrintTo("X", nullptr, nullptr, nullptr), -1);
}

void TestDisk::filePrintToRefusingSink()
{
    // A sink that cannot take the bytes (a full disk, a closed pipe) ends the read at once.
    const QByteArray content = fileContent(20000);
    fake->queueReply("ACK\r20000\r" + content + ":");
    int calls = 0;
    // The lambda captures nothing so that it can be passed as a plain function pointer; the
    // counter travels through the context argument.
    auto refuse = [](void *context, const unsigned char *, std::size_t) {
        ++*static_cast<int *>(context);
        return false;
    };
    uint64_t fileSize = 0;
    QCOMPARE(cameraFilePrintTo("DATA.BIN", refuse, &calls, &fileSize), -1);
    // Once the sink has returned false it must not be called again, although most of the 20000
    // bytes are still to come.
    QCOMPARE(calls, 1);
    // The size is handed out before the first bytes, so it is valid even when the transfer fails.
    QCOMPARE(fileSize, uint64_t(20000));
    QCOMPARE(cameraIdle(), 0); // the rest of the file is skipped by the next resynchronisation
}

void TestDisk::lostBytesEndTransfers_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("reply");
    // The reply breaks off inside the name of the second entry, after one complete line.
    QTest::newRow("listing") << Operation([] { return cameraListDirectory(nullptr, 0, 0); })
                             << "ACK\r" + entryLine("A.TXT", "-----A", "5") + " \"B.T";
    // The size line promises 100 bytes and 60 arrive, so the silence falls inside the file.
    QTest::newRow("file bytes") << Operation([] {
        char buffer[100];
        return cameraFilePrint("A.TXT", buffer, sizeof buffer, 0);
    }) << "ACK\r100\r" + QByteArray(60, 'x');
    // The size line has no CR yet, so its 10 must not be taken as a complete number.
    QTest::newRow("file size line") << Operation([] {
        char buffer[100];
        return cameraFilePrint("A.TXT", buffer, sizeof buffer, 0);
    }) << QByteArray("ACK\r10");
    QTest::newRow("file into a sink") << Operation([] {
        QByteArray received;
        return cameraFilePrintTo("A.TXT", collect, &received, nullptr);
    }) << "ACK\r100000\r" + QByteArray(60000, 'x');
    // A command byte lost on the line: the camera never acknowledges, so it never works either.
    QTest::newRow("listing not acknowledged") << Operation([] { return cameraListDirectory(nullptr, 0, 0); })
                                              << QByteArray();
    QTest::newRow("file not acknowledged") << Operation([] {
        char buffer[100];
        return cameraFilePrint("A.TXT", buffer, sizeof buffer, 0);
    }) << QByteArray();
    // Part of an acknowledgement counts as none, so the short limit applies and not the long one
    // for card work.
    QTest::newRow("format, acknowledgement cut") << Operation(cameraFormatDisk) << QByteArray("AC");
    QTest::newRow("frame dump not acknowledged") << Operation([] { return cameraDumpFrame(0, 0); })
                                                 << QByteArray();
}

void TestDisk::lostBytesEndTransfers()
{
    // Card commands have an hour, but a camera acknowledges a command at once, and once a listing
    // or a file has begun to arrive it sends without pause: a silence of more than 5 s before the
    // acknowledgement or inside the reply means bytes were lost on the line. The operation ends
    // with -9, and the next one works.
    QFETCH(Operation, operation);
    QFETCH(QByteArray, reply);
    fake->queueReply(reply);
    // The operation blocks, so it runs on a second thread and the test can give up on it after 30
    // s.
    QFuture<int> result = QtConcurrent::run(operation);
    QElapsedTimer clock;
    clock.start();
    const bool finished = QTest::qWaitFor([&] { return result.isFinished(); }, 30000);
    if (!finished) {
        fake->hangUp(); // unblocks the read, so the test can end
        result.waitForFinished();
        QFAIL("still waiting 30 s after the camera fell silent");
    }
    QCOMPARE(result.result(), -9);
    // The clock starts just after the operation was launched and may read slightly less than the 5
    // s, hence the margin of 100 ms. Giving up clearly earlier would cut off a camera that is
    // merely slow.
    QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
    // No reconnect takes place: the next command has to find its own reply on the same connection.
    fake->queueReply("ACK\r1000 2000\r:");
    Trakeye_disk_space_t space{};
    QCOMPARE(cameraDiskSpace(&space), 0);
    // The second number on the line is the used count, the first the free count.
    QCOMPARE(space.usedSectorCount, 2000u);
}

void TestDisk::slowStartIsNotSilence()
{
    // The card may take long before the first entry (a large directory): only a silence after
    // the reply has begun ends the listing.
    fake->queueReply(FakeCamera::Reply{{"ACK\r", 0}, {entryLine("A.TXT", "-----A", "5") + ":", 5600}});
    // The first entry comes 5.6 s after the ACK, beyond the 5 s allowed within a reply, and must
    // still be counted.
    QCOMPARE(cameraListDirectory(nullptr, 0, 0), 1);
}

void TestDisk::filePrintProgress()
{
    // Another thread sees how far the transfer has got while it waits for the rest of the file.
    const QByteArray content = fileContent(10000);
    // Half of the announced 10000 bytes are queued, which holds the transfer at a known point
    // while the counters are read.
    fake->queueReply("ACK\r10000\r" + content.left(5000));
    QByteArray buffer(10000, '\0');
    QFuture<int> transfer = QtConcurrent::run(cameraFilePrint, "BIG.BIN", buffer.data(), 10000u, 0u);
    // The total is known from the size line on, before the file is complete, so an observer can
    // show a proportion early.
    QTRY_COMPARE_WITH_TIMEOUT(camera.progressTotal.load(), uint64_t(10000), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(camera.progressDone.load() > 0, 10000);
    // No more than the 5000 bytes sent can be reported as done.
    QVERIFY(camera.progressDone.load() <= 5000);
    QVERIFY(!transfer.isFinished());
    // Supplies the second half and the prompt, which lets the waiting thread finish.
    fake->send(content.mid(5000) + ":");
    transfer.waitForFinished();
    QCOMPARE(transfer.result(), 10000);
    QCOMPARE(camera.progressDone.load(), uint64_t(10000));
    QCOMPARE(buffer, content);

    // A new transfer starts from nothing.
    fake->queueReply("NCK\r:");
    // A refused transfer never learns a size, so both counters have to be reset at its start.
    // Otherwise they would still show 10000 from the transfer before.
    QCOMPARE(cameraFilePrint("GONE.BIN", buffer.data(), 10000u, 0u), -3);
    QCOMPARE(camera.progressDone.load(), uint64_t(0));
    QCOMPARE(camera.progressTotal.load(), uint64_t(0));
}

void TestDisk::diskSpace_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<uint>>("fields");

    QTest::newRow("two numbers") << QByteArray("ACK\r1000 4294967295\r:") << 0 << QList<uint>{1000, 4294967295u};
    QTest::newRow("one number") << QByteArray("ACK\r1000\r:") << -5 << QList<uint>{1000, 7};
    // The sign makes the first number invalid and parsing stops, so both fields keep their 7.
    QTest::newRow("negative count") << QByteArray("ACK\r-1 5\r:") << -5 << QList<uint>{7, 7};
    // 4294967296 is 2^32 and would wrap to 0. The first count is stored before the failure is
    // noticed.
    QTest::newRow("count beyond 32 bits") << QByteArray("ACK\r5 4294967296\r:") << -5 << QList<uint>{5, 7};
    QTest::newRow("no card") << "ACK\r" + errorLine(1872) + "\r:" << -15 << QList<uint>{7, 7};
}

void TestDisk::diskSpace()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QList<uint>, fields);

    // The 7s mark fields that were not written; none of the replies contains that number.
    Trakeye_disk_space_t space = {7, 7};
    fake->queueReply(reply);
    QCOMPARE(cameraDiskSpace(&space), result);
    QCOMPARE(fake->commands(), QStringList{"DS"});
    QCOMPARE((QList<uint>{space.freeSectorCount, space.usedSectorCount}), fields);
}

void TestDisk::diskInformation_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<uint>>("numbers");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("type");

    // The first two numbers are hexadecimal with a trailing h and letters in either case; the
    // other four are decimal.
    QTest::newRow("eight fields")
        << QByteArray("\"NO NAME    \" \"FAT32   \" 1A2B3C4Dh deadBEEFh 3903488 512 64 60992") << 0
        << QList<uint>{0x1A2B3C4D, 0xDEADBEEF, 3903488, 512, 64, 60992}
        << QByteArray("NO NAME    ") << QByteArray("FAT32   ");
    // The seventh field is stored and the eighth stays 99, so a failed record may be partly
    // filled.
    QTest::newRow("seven fields")
        << QByteArray("\"CAMERA     \" \"FAT16   \" 1h 2h 3 4 5") << -5
        << QList<uint>{1, 2, 3, 4, 5, 99} << QByteArray("CAMERA     ") << QByteArray("FAT16   ");
    // 100000000h is 2^32, one more than eight hexadecimal digits can express. Everything from that
    // field on keeps its 99.
    QTest::newRow("signature beyond 32 bits")
        << QByteArray("\"CAMERA     \" \"FAT16   \" 1h 100000000h 3 4 5 6") << -5
        << QList<uint>{1, 99, 99, 99, 99, 99} << QByteArray("CAMERA     ") << QByteArray("FAT16   ");
    // The label is taken as 11 characters after the opening quote, which here runs through the
    // closing quote into FAT. The next character is a 1 and not a quote, so parsing stops with the
    // type still empty.
    QTest::newRow("label too short") << QByteArray("\"SHORT\" \"FAT16   \" 1h 2h 3 4 5 6") << -5
                                     << QList<uint>{99, 99, 99, 99, 99, 99}
                                     << QByteArray("SHORT\" \"FAT") << QByteArray();
}

void TestDisk::diskInformation()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QList<uint>, numbers);
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, type);

    Trakeye_disk_information_t information;
    // Filling the record with x removes any NUL that happened to be there, so the terminators
    // checked below must come from the client.
    std::memset(&information, 'x', sizeof information);
    information.diskSignature = information.volumeIdentification = information.countOfDataSectors = 99;
    information.bytesPerSector = information.sectorsPerCluster = information.countOfClusters = 99;
    fake->queueReply("ACK\r" + line + "\r:");
    QCOMPARE(cameraDiskInformation(&information), result);
    QCOMPARE(fake->commands(), QStringList{"DI"});
    QCOMPARE((QList<uint>{information.diskSignature, information.volumeIdentification,
                          information.countOfDataSectors, information.bytesPerSector,
                          information.sectorsPerCluster, information.countOfClusters}),
             numbers);
    // The texts are NUL-terminated whatever was parsed.
    QCOMPARE(QByteArray(information.volumeLabel), label);
    QCOMPARE(QByteArray(information.fileSystemType), type);
}

void TestDisk::diskInformationReadsThePrompt()
{
    // A short record is judged only after the prompt has arrived.
    fake->queueReply(FakeCamera::Reply{{"ACK\r\"CAMERA     \" \"FAT16   \" 1h 2h 3 4 5\r", 0}, {":", 400}});
    Trakeye_disk_information_t information;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cameraDiskInformation(&information), -5);
    // An earlier return would mean that the prompt was left unread. The 50 ms below the delay
    // allow for timer tolerance.
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
}

void TestDisk::entryCommands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("command");

    QTest::newRow("change directory") << Operation([] { return cameraChangeDirectory(".."); }) << "CD \"..\"";
    QTest::newRow("make directory") << Operation([] { return cameraMakeDirectory("NEW DIR"); }) << "MK \"NEW DIR\"";
    QTest::newRow("remove") << Operation([] { return cameraRemoveEntry("OLD.TXT"); }) << "RM \"OLD.TXT\"";
    // Each name gets its own pair of quotes, with one blank between the two.
    QTest::newRow("move") << Operation([] { return cameraMoveEntry("A.TXT", "B/C.TXT"); }) << "MV \"A.TXT\" \"B/C.TXT\"";
    QTest::newRow("attributes") << Operation([] { return cameraChangeAttributes("A.TXT", "+R-H"); })
                                << "CA \"A.TXT\" \"+R-H\"";
    QTest::newRow("print line") << Operation([] { return cameraPrintLine("LOG.TXT", "hello, world"); })
                                << "PL \"LOG.TXT\" \"hello, world\"";
    // An empty text is legal and is still sent as a pair of quotes, so the camera receives both
    // arguments.
    QTest::newRow("empty text") << Operation([] { return cameraPrintLine("LOG.TXT", ""); }) << "PL \"LOG.TXT\" \"\"";
    QTest::newRow("format") << Operation([] { return cameraFormatDisk(); }) << "FM";
    QTest::newRow("unmount") << Operation([] { return cameraUnmountDisk(); }) << "UM";
    QTest::newRow("dump frame") << Operation([] { return cameraDumpFrame(1, 2); }) << "DF 1 2";
    QTest::newRow("dump bitmap") << Operation([] { return cameraDumpBitmap(); }) << "DB";
    const QByteArray longest(249, 'n'); // "CD \"" + 249 + "\"\r" = 255 characters
    // The lambda copies the byte array, since it runs after this function's local variable is
    // gone.
    QTest::newRow("longest name that fits")
        << Operation([longest] { return cameraChangeDirectory(longest.constData()); })
        << "CD \"" + QString::fromLatin1(longest) + "\"";
}

void TestDisk::entryCommands()
{
    QFETCH(Operation, operation);
    QFETCH(QString, command);

    fake->queueReply("ACK\r:");
    QCOMPARE(operation(), 0);
    // The quoted text has to match character for character, and the command must be sent once.
    QCOMPARE(fake->commands(), QStringList{command});
}

void TestDisk::slowCard_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::newRow("format") << Operation([] { return cameraFormatDisk(); }) << QByteArray() << 0;
    QTest::newRow("dump frame") << Operation([] { return cameraDumpFrame(0, 0); }) << QByteArray() << 0;
    // A MSG line comes before the size line and has to be skipped. The result 3 is the file size
    // although no buffer was given.
    QTest::newRow("file") << Operation([] { return cameraFilePrint("A", nullptr, 0, 0); })
                          << QByteArray("3\rabc") << 3;
}

void TestDisk::slowCard()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    // Card work may take long: the reply ends well after an ordinary one-second budget.
    fake->queueReply(FakeCamera::Reply{{"ACK\r", 0}, {"MSG working\r" + data, 700}, {":", 700}});
    // The prompt comes after 700 + 700 = 1400 ms. Giving up after the acknowledgement's usual wait
    // would report a failure for work that succeeds.
    QCOMPARE(operation(), result);
}

void TestDisk::cameraErrors_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");

    QTest::newRow("no card") << Operation([] { return cameraMakeDirectory("X"); })
                             << "ACK\r" + errorLine(1872) + "\r:" << -15;
    QTest::newRow("not found") << Operation([] { return cameraChangeDirectory("NOPE"); })
                               << "ACK\r" + errorLine(1730) + "\r:" << -22;
    // Sums 2148 and 2263 lead to the same -23, so a caller can test for one code whichever text
    // the camera sends.
    QTest::newRow("exists") << Operation([] { return cameraMoveEntry("A", "B"); })
                            << "ACK\r" + errorLine(2148) + "\r:" << -23;
    QTest::newRow("exists, other text") << Operation([] { return cameraMakeDirectory("A"); })
                                        << "ACK\r" + errorLine(2263) + "\r:" << -23;
    // A MSG line between the ACK and the error must not hide the error.
    QTest::newRow("not empty") << Operation([] { return cameraRemoveEntry("DIR"); })
                               << "ACK\rMSG x\r" + errorLine(2168) + "\r:" << -25;
    QTest::newRow("a file, not a directory") << Operation([] { return cameraChangeDirectory("A.TXT"); })
                                             << "ACK\r" + errorLine(1706) + "\r:" << -26;
    // The error stands where the size line belongs, so a file read has to look for it before
    // parsing a number.
    QTest::newRow("a directory, not a file") << Operation([] {
        char buffer[8];
        return cameraFilePrint("DCIM", buffer, 8, 0);
    }) << "ACK\r" + errorLine(1141) + "\r:" << -27;
    QTest::newRow("disk full") << Operation([] { return cameraPrintLine("A", "text"); })
                               << "ACK\r" + errorLine(1679) + "\r:" << -16;
    QTest::newRow("file system corrupted") << Operation([] {
        Trakeye_disk_information_t information;
        return cameraDiskInformation(&information);
    }) << "ACK\r" + errorLine(2368) + "\r:" << -13;
    // A sum that matches no known text falls back to -5.
    QTest::newRow("unknown error") << Operation([] { return cameraFormatDisk(); })
                                   << "ACK\r" + errorLine(1000) + "\r:" << -5;
    // Sum 1730 gave -22 above. Without the prompt behind it the reply counts as malformed, so the
    // result is -5.
    QTest::newRow("error without prompt") << Operation([] { return cameraUnmountDisk(); })
                                          << "ACK\r" + errorLine(1730) + "\rACK\r:" << -5;
    QTest::newRow("refused") << Operation([] { return cameraChangeAttributes("A", "?"); })
                             << QByteArray("NCK\r:") << -3;
}

void TestDisk::cameraErrors()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);

    fake->queueReply(reply);
    QCOMPARE(operation(), result);
    // A failed command is not sent a second time, which matters for commands that change the card.
    QCOMPARE(fake->commands().size(), 1);
}

void TestDisk::refusedNames_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("result");

    QTest::newRow("null name") << Operation([] { return cameraChangeDirectory(nullptr); }) << -1;
    QTest::newRow("null new name") << Operation([] { return cameraMoveEntry("A", nullptr); }) << -1;
    QTest::newRow("null old name") << Operation([] { return cameraMoveEntry(nullptr, "B"); }) << -1;
    QTest::newRow("null attributes") << Operation([] { return cameraChangeAttributes("A", nullptr); }) << -1;
    QTest::newRow("null text") << Operation([] { return cameraPrintLine("A", nullptr); }) << -1;
    QTest::newRow("null file name") << Operation([] {
        char bytes[8];
        return cameraFilePrint(nullptr, bytes, 8, 0);
    }) << -1;
    QTest::newRow("null space record") << Operation([] { return cameraDiskSpace(nullptr); }) << -1;
    QTest::newRow("null information record") << Operation([] { return cameraDiskInformation(nullptr); }) << -1;
    const QByteArray tooLong(250, 'n'); // 256 characters with the command around it
    // The command would be 4 + 250 + 2 = 256 characters, one more than the longest that is sent.
    // The result is -6 and not the -1 of a forbidden character.
    QTest::newRow("name one character too long")
        << Operation([tooLong] { return cameraChangeDirectory(tooLong.constData()); }) << -6;
    QTest::newRow("file name too long") << Operation([tooLong] {
        char bytes[8];
        return cameraFilePrint(tooLong.constData(), bytes, 8, 0);
    }) << -6;
    // A quote would end the quoted text and a CR would start a command of the text's choosing.
    QTest::newRow("quote in a name") << Operation([] { return cameraRemoveEntry("A\" \"B"); }) << -1;
    QTest::newRow("CR in a text")
        << Operation([] { return cameraPrintLine("LOG.TXT", "x\"\rFM\r"); }) << -1;
    // The second argument is checked like the first.
    QTest::newRow("CR in a new name") << Operation([] { return cameraMoveEntry("A", "B\rFM"); }) << -1;
    // The camera drops a line feed and would act on another name than the one asked for.
    QTest::newRow("line feed in a name") << Operation([] { return cameraMakeDirectory("A\nB"); }) << -1;
    QTest::newRow("tab in a text") << Operation([] { return cameraPrintLine("LOG.TXT", "a\tb"); }) << -1;
    // The escape character is a control character too, and names for reading a file follow the
    // same rule as names for changing one.
    QTest::newRow("escape in a file name") << Operation([] {
        char bytes[8];
        return cameraFilePrint("\x1b[2J", bytes, 8, 0);
    }) << -1;
    QTest::newRow("CR in a file name") << Operation([] {
        char bytes[8];
        return cameraFilePrint("A\rFM", bytes, 8, 0);
    }) << -1;
}

void TestDisk::refusedNames()
{
    QFETCH(Operation, operation);
    QFETCH(int, result);
    QCOMPARE(operation(), result);
    // The refusal comes before the idle step, so the line stays silent and a running stream would
    // not be stopped.
    QVERIFY(fake->written().isEmpty());
}

// Needs no display, like the other client tests; the moc include below is required by the Q_OBJECT
// class defined here.
QTEST_GUILESS_MAIN(TestDisk)
#include "tst_disk.moc"
