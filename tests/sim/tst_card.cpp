// The client's card commands against the virtual camera's card: listings, files, attributes,
// every refusal with its code, disk figures, dumps, format and unmount; no card; a card filled
// from a folder.
#include "simprocess.h"
#include "trakeye.h"

#include <QImage>

#include <memory>
#include <vector>

namespace {

// Reads at most 64 entries, starting with the first. The raw result goes to count, so a caller can
// see a refusal code there, while the returned list is then simply empty.
QList<Trakeye_directory_entry_t> listing(int *count = nullptr)
{
    std::vector<Trakeye_directory_entry_t> entries(64);
    const int n = camera.listDirectory(entries.data(), unsigned(entries.size()), 0);
    if (count)
        *count = n;
    QList<Trakeye_directory_entry_t> list;
    // n counts the whole directory, even the entries that did not fit, and is negative after a
    // refusal. The second bound keeps the loop inside the 64 slots.
    for (int i = 0; i < n && i < 64; ++i)
        list.append(entries[size_t(i)]);
    return list;
}

// Entry names come padded with spaces to twelve characters, so they are trimmed before comparison.
// A refused listing also gives an empty list, just like an empty directory.
QStringList names()
{
    QStringList list;
    for (const Trakeye_directory_entry_t &e : listing())
        list << QString::fromLatin1(e.name).trimmed();
    return list;
}

// The size that filePrint returns is the whole file's, not the number of bytes stored, so files
// read here must fit the 1 MiB buffer. The explicit length keeps zero bytes, which the BMP files
// need. A refusal gives an empty array.
QByteArray readFile(const char *name)
{
    std::vector<char> buffer(1 << 20);
    const int size = camera.filePrint(name, buffer.data(), unsigned(buffer.size()), 0);
    return size < 0 ? QByteArray() : QByteArray(buffer.data(), size);
}

} // namespace

// The tests share one camera and one card, and QtTest runs them in the order of declaration.
// filesAndDirectories needs the fresh, empty card and leaves it empty again. Later tests format
// the card where they depend on what is on it.
class TestSimCard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void filesAndDirectories();
    void refusals_data();
    void refusals();
    void diskFigures();
    void dumps();
    void formatAndUnmount_data();
    void formatAndUnmount();
    void noCard();
    void cardFromFolder();

private:
    // Created in initTestCase and destroyed in cleanupTestCase, so the camera process lives
    // exactly as long as the tests. The client's port is global, so a test that connects to
    // another camera must connect back to this one.
    std::unique_ptr<SimProcess> sim;
};

void TestSimCard::initTestCase()
{
    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->connectClient());
}

// The client lets go of the port first, while the camera still holds the other end. Destroying the
// SimProcess then terminates the child.
void TestSimCard::cleanupTestCase()
{
    SimProcess::disconnectClient();
    sim.reset();
}

void TestSimCard::filesAndDirectories()
{
    // Starts at -1 so that the 0 below must come from the camera. An empty root lists nothing,
    // while a new subdirectory already has its two dot entries.
    int count = -1;
    listing(&count);
    QCOMPARE(count, 0);
    QCOMPARE(camera.makeDirectory("logs"), 0);
    // Made as "logs" and entered as "LOGS": names match whatever their case, and listings show
    // them in capitals.
    QCOMPARE(camera.changeDirectory("LOGS"), 0);
    QList<Trakeye_directory_entry_t> inside = listing(&count);
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(inside[0].name), QByteArray(".           "));
    QCOMPARE(QByteArray(inside[1].name), QByteArray("..          "));
    QCOMPARE(camera.isDirectory(&inside[1]), 1);
    QCOMPARE(QByteArray(inside[1].attributes), QByteArray("____D_"));

    QCOMPARE(camera.printLine("a.txt", "hello"), 0);
    // The same file under a different case, so this line is appended. With CR and LF added, each
    // line takes 5 + 2 = 7 bytes, which gives the size of 14.
    QCOMPARE(camera.printLine("A.TXT", "world"), 0);
    inside = listing(&count);
    QCOMPARE(count, 3);
    QCOMPARE(QByteArray(inside[2].name), QByteArray("A.TXT       "));
    QCOMPARE(inside[2].size, 14u);
    QCOMPARE(camera.isArchive(&inside[2]), 1);
    QCOMPARE(camera.isDirectory(&inside[2]), 0);
    QCOMPARE(readFile("A.TXT"), QByteArray("hello\r\nworld\r\n"));
    // A window of the file: the size is always the whole file's.
    char part[4] = {};
    QCOMPARE(camera.filePrint("A.TXT", part, 3, 2), 14);
    QCOMPARE(QByteArray(part, 3), QByteArray("llo"));
    // The listing window: entries 1 and 2 only; the count is still all of them.
    Trakeye_directory_entry_t two[2] = {};
    QCOMPARE(camera.listDirectory(two, 2, 1), 3);
    QCOMPARE(QByteArray(two[1].name).trimmed(), QByteArray("A.TXT"));

    // Attributes are a string of six places, with an underscore for one that is not set: R, H and
    // S come first, D is fifth and A is last.
    QCOMPARE(camera.changeAttributes("A.TXT", "RHS__A"), 0);
    inside = listing();
    QCOMPARE(QByteArray(inside[2].attributes), QByteArray("RHS__A"));
    QCOMPARE(camera.isReadOnly(&inside[2]), 1);
    QCOMPARE(camera.isHidden(&inside[2]), 1);
    QCOMPARE(camera.isSystem(&inside[2]), 1);
    QCOMPARE(camera.printLine("A.TXT", "more"), -21);
    QCOMPARE(camera.removeEntry("A.TXT"), -21);
    // The read-only flag has just blocked both writing and removal with -21. It has to go before
    // the file can be removed further down.
    QCOMPARE(camera.changeAttributes("A.TXT", "_____A"), 0);
    QCOMPARE(camera.moveEntry("A.TXT", "B.TXT"), 0);
    QCOMPARE(names(), (QStringList{".", "..", "B.TXT"}));
    QCOMPARE(camera.changeDirectory(".."), 0);
    // The directory still holds B.TXT, so it is refused until the file has been removed by its
    // path from the root.
    QCOMPARE(camera.removeEntry("LOGS"), -25);
    QCOMPARE(camera.removeEntry("LOGS/B.TXT"), 0);
    QCOMPARE(camera.removeEntry("LOGS"), 0);
    QVERIFY(names().isEmpty());
}

// Each row names an operation, its argument and the code expected on the card that refusals() lays
// out. A missing last name gives -22, but a missing directory on the way to it gives -19.
void TestSimCard::refusals_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("cd missing") << QByteArray("cd") << QByteArray("NOPE") << -22;
    QTest::newRow("cd into a file") << QByteArray("cd") << QByteArray("FILE.TXT") << -26;
    QTest::newRow("read a directory") << QByteArray("read") << QByteArray("DIR") << -27;
    QTest::newRow("read missing") << QByteArray("read") << QByteArray("NONE.TXT") << -22;
    QTest::newRow("make existing") << QByteArray("mk") << QByteArray("DIR") << -23;
    QTest::newRow("move onto existing") << QByteArray("mv") << QByteArray("DIR") << -23;
    QTest::newRow("bad name") << QByteArray("mk") << QByteArray("much too long") << -18;
    QTest::newRow("bad path") << QByteArray("mk") << QByteArray("NOPE/X") << -19;
    QTest::newRow("remove non-empty") << QByteArray("rm") << QByteArray("DIR") << -25;
    QTest::newRow("attributes of a dot") << QByteArray("ca") << QByteArray(".") << -20;
}

// Formats and refills the card for each row, so no row depends on the one before. DIR is not
// empty, as the "remove non-empty" row needs, and FILE.TXT is both the source of the move and the
// target of "cd into a file".
void TestSimCard::refusals()
{
    QFETCH(QByteArray, operation);
    QFETCH(QByteArray, name);
    QFETCH(int, code);
    QCOMPARE(camera.formatDisk(), 0);
    QCOMPARE(camera.makeDirectory("DIR"), 0);
    QCOMPARE(camera.printLine("DIR/IN.TXT", "x"), 0);
    QCOMPARE(camera.printLine("FILE.TXT", "x"), 0);
    // The expected codes are all negative, so an operation that matches no branch keeps this 1 and
    // fails the comparison.
    int result = 1;
    if (operation == "cd")
        result = camera.changeDirectory(name.constData());
    else if (operation == "read")
        result = camera.filePrint(name.constData(), nullptr, 0, 0);
    else if (operation == "mk")
        result = camera.makeDirectory(name.constData());
    else if (operation == "mv")
        result = camera.moveEntry("FILE.TXT", name.constData());
    else if (operation == "rm")
        result = camera.removeEntry(name.constData());
    else if (operation == "ca")
        result = camera.changeAttributes(name.constData(), "______");
    QCOMPARE(result, code);
    QCOMPARE(names(), (QStringList{"DIR", "FILE.TXT"})); // nothing changed, and the card answers
}

void TestSimCard::diskFigures()
{
    Trakeye_disk_information_t info{};
    QCOMPARE(camera.diskInformation(&info), 0);
    QCOMPARE(QByteArray(info.volumeLabel), QByteArray("VIRTUAL CAM"));
    QCOMPARE(QByteArray(info.fileSystemType), QByteArray("FAT32   "));
    QCOMPARE(info.bytesPerSector, 512u);
    QCOMPARE(info.sectorsPerCluster, 8u);
    // Integer division: data sectors left over after the last whole cluster belong to no cluster.
    // The free and used counts below therefore add up to the clusters times 8, not to the data
    // sectors.
    QCOMPARE(info.countOfClusters, info.countOfDataSectors / 8);
    QVERIFY(info.countOfDataSectors > 3800000u); // a 2 GB card
    QVERIFY(info.volumeIdentification != 0);
    Trakeye_disk_space_t space{};
    QCOMPARE(camera.diskSpace(&space), 0);
    QCOMPARE(space.freeSectorCount + space.usedSectorCount, info.countOfClusters * 8);
    // A file of 10000 bytes takes three 4 KB clusters.
    QCOMPARE(camera.formatDisk(), 0);
    QCOMPARE(camera.diskSpace(&space), 0);
    // Taken after the format, so that the file's own sectors can be told from those the empty card
    // already uses.
    const uint32_t used = space.usedSectorCount;
    QCOMPARE(camera.printLine("BIG.TXT", QByteArray(9998, 'x').constData()), -6); // over the command buffer
    // 50 lines of 198 + 2 bytes make the 10000 bytes, and 10000 / 4096 rounds up to 3 clusters of
    // 8 sectors. Had the refused line above been written as well, the file would take 5 clusters.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(camera.printLine("BIG.TXT", QByteArray(198, 'x').constData()), 0);
    QCOMPARE(camera.diskSpace(&space), 0);
    QCOMPARE(space.usedSectorCount, used + 3 * 8);
}

// Frames and bitmaps are numbered separately: the second frame is FRAME001 although a bitmap was
// written between the two. The arguments halve 640 x 480 repeatedly, so 2 gives 160 x 120 and 3
// gives 80 x 60.
void TestSimCard::dumps()
{
    QCOMPARE(camera.formatDisk(), 0);
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.dumpFrame(2, 2), 0);
    QCOMPARE(camera.dumpBitmap(), 0);
    QCOMPARE(camera.dumpFrame(3, 3), 0);
    QCOMPARE(names(), (QStringList{"FRAME000.BMP", "TRACK000.BMP", "FRAME001.BMP"}));
    const QImage frame = QImage::fromData(readFile("FRAME000.BMP"), "BMP");
    QCOMPARE(frame.size(), QSize(160, 120));
    QCOMPARE(QImage::fromData(readFile("FRAME001.BMP"), "BMP").size(), QSize(80, 60));
    const QImage bitmap = QImage::fromData(readFile("TRACK000.BMP"), "BMP");
    QCOMPARE(bitmap.size(), QSize(80, 60));
    int white = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            white += qGray(bitmap.pixel(x, y)) > 128;
    // Out of 80 * 60 = 4800 pixels. An all-black picture fails the lower bound and an all-white
    // one the upper.
    QVERIFY(white > 20 && white < 800); // the ball
}

void TestSimCard::formatAndUnmount_data()
{
    QTest::addColumn<bool>("unmount"); // else the host begins again, which resets the camera
    QTest::newRow("unmounted") << true;
    QTest::newRow("camera reset") << false;
}

// Makes SUB the current directory and then checks that either way of starting the card afresh
// leads back to the root. A listing with ".." would mean the camera was still in SUB.
void TestSimCard::formatAndUnmount()
{
    QFETCH(bool, unmount);
    QCOMPARE(camera.printLine("KEEP.TXT", "x"), 0);
    QCOMPARE(camera.makeDirectory("SUB"), 0);
    QCOMPARE(camera.changeDirectory("SUB"), 0);
    QCOMPARE(unmount ? camera.unmountDisk() : camera.begin(), 0);
    // The next card command finds the card at its root.
    const QStringList found = names();
    // Checks for single names rather than the whole list, because the files from dumps() may still
    // be on the card.
    QVERIFY2(found.contains("KEEP.TXT") && found.contains("SUB") && !found.contains(".."), qPrintable(found.join(' ')));
    // Also clears the card for the next row, where making SUB again would otherwise be refused as
    // existing.
    QCOMPARE(camera.formatDisk(), 0);
    QVERIFY(names().isEmpty());
}

// Runs a second camera beside the shared one. Everything that needs the card is refused with -15,
// and the button query at the end shows that the camera still answers other commands.
void TestSimCard::noCard()
{
    SimProcess empty({"--no-card"});
    QVERIFY(empty.connectClient());
    Trakeye_disk_space_t space{};
    QCOMPARE(camera.listDirectory(nullptr, 0, 0), -15);
    QCOMPARE(camera.makeDirectory("X"), -15);
    QCOMPARE(camera.diskSpace(&space), -15);
    QCOMPARE(camera.dumpFrame(3, 3), -15);
    QCOMPARE(camera.dumpBitmap(), -15);
    QCOMPARE(camera.getButtonState(), 0);
    SimProcess::disconnectClient();
    // The global client was pointed at the other camera, so it must be connected to the shared one
    // again for the tests that follow.
    QVERIFY(sim->connectClient());
}

void TestSimCard::cardFromFolder()
{
    QTemporaryDir folder;
    // The QFile closes when the lambda returns, so the bytes are on disk before the camera is
    // started on the folder. A failing QVERIFY leaves just the lambda, but still marks the test as
    // failed.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("notes.txt", "line one\r\n");
    write("a name far too long.txt", "x");
    QVERIFY(QDir(folder.path()).mkdir("pics"));
    write("pics/ONE.BMP", "BM..");
    SimProcess filled({"--card", folder.path()});
    QVERIFY(filled.connectClient());
    // Directories come before files here, and the names are in capitals. The file with the long
    // name is left off the card and reported on standard error instead.
    QCOMPARE(names(), (QStringList{"PICS", "NOTES.TXT"}));
    QCOMPARE(readFile("NOTES.TXT"), QByteArray("line one\r\n"));
    QCOMPARE(readFile("PICS/ONE.BMP"), QByteArray("BM.."));
    if (!qEnvironmentVariableIsSet("TRAKEYE_SIM_TRACE")) // else standard error goes to the trace file
        QVERIFY(filled.process.readAllStandardError().contains("a name far too long.txt"));
    SimProcess::disconnectClient();
    QVERIFY(sim->connectClient());
}

// Needs no display: the main function creates a QCoreApplication, and QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestSimCard)
#include "tst_card.moc"
