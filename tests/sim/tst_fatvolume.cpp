// The card model: names, listings, the camera's error codes for each refused operation, file
// contents, attributes and the space figures.
#include "fatvolume.h"

#include <QtTest>

using namespace sim;

// Exercises the FAT card model directly, without a camera or a serial line. Each test that needs a
// card builds its own, so no state passes from one test to another and they can run in any order.
// Operations return 0 or a negative camera code, and results are then read back through list(),
// read() and currentPath(). The import tests first lay out real files in a temporary folder, then
// compare what reached the card with the list of skipped entries.
class TestFatVolume : public QObject
{
    Q_OBJECT
private slots:
    void shortNames_data();
    void shortNames();
    void attributeText_data();
    void attributeText();
    void listingsHaveDotEntriesBelowTheRoot();
    void refusals_data();
    void refusals();
    void filesAndAttributes();
    void moveAndPaths();
    void spaceFigures();
    void importSkips_data();
    void importSkips();
    void importLinks();
    void freeNames();
};

void TestFatVolume::shortNames_data()
{
    // The rule behind the rows: one to eight characters, then optionally a single dot with one to
    // three more. Lower case is accepted, and of the symbols tried $ ~ ( ) and _ pass while + and
    // a blank do not.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QByteArray("README.TXT") << true;
    QTest::newRow("lower case") << QByteArray("readme.txt") << true;
    QTest::newRow("no extension") << QByteArray("FOLDER") << true;
    QTest::newRow("eight and three") << QByteArray("ABCDEFGH.IJK") << true;
    QTest::newRow("symbols") << QByteArray("A$B~1.(_)") << true;
    QTest::newRow("nine characters") << QByteArray("ABCDEFGHI") << false;
    QTest::newRow("long extension") << QByteArray("A.HTML") << false;
    QTest::newRow("two dots") << QByteArray("A.B.C") << false;
    QTest::newRow("blank") << QByteArray("A B") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("dot only extension") << QByteArray("A.") << false;
    QTest::newRow("plus") << QByteArray("A+B") << false;
}

void TestFatVolume::shortNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(FatVolume::validShortName(name), valid);
}

void TestFatVolume::attributeText_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QByteArray>("text");
    // The text has a fixed place for each of the six low bits, R first and A last, and a clear bit
    // shows as an underscore. 0x3F sets all six, so no underscore is left.
    QTest::newRow("none") << 0 << QByteArray("______");
    QTest::newRow("directory") << int(FatDirectory) << QByteArray("____D_");
    QTest::newRow("read-only archive") << int(FatReadOnly | FatArchive) << QByteArray("R____A");
    QTest::newRow("all") << 0x3F << QByteArray("RHSVDA");
}

void TestFatVolume::attributeText()
{
    QFETCH(int, attributes);
    QFETCH(QByteArray, text);
    QCOMPARE(FatVolume::attributeText(uint8_t(attributes)), text);
}

void TestFatVolume::listingsHaveDotEntriesBelowTheRoot()
{
    FatVolume card;
    QVERIFY(card.list().isEmpty());
    // Created in lower case but listed as SUB: names are stored upper-cased.
    QCOMPARE(card.makeDirectory("sub"), 0);
    QCOMPARE(card.list().size(), 1);
    QCOMPARE(card.list()[0].name, QByteArray("SUB"));
    QCOMPARE(card.list()[0].attributes, uint8_t(FatDirectory));
    QCOMPARE(card.changeDirectory("SUB"), 0);
    QCOMPARE(card.currentPath(), QByteArray("/SUB"));
    const QList<FatListing> inside = card.list();
    QCOMPARE(inside.size(), 2);
    QCOMPARE(inside[0].name, QByteArray("."));
    QCOMPARE(inside[1].name, QByteArray(".."));
    QCOMPARE(card.changeDirectory(".."), 0);
    QCOMPARE(card.currentPath(), QByteArray("/"));
    // A missing parent gets the same code as any other name that is not found, and the path stays
    // at the root.
    QCOMPARE(card.changeDirectory(".."), -22); // the root has no ".."
}

void TestFatVolume::refusals_data()
{
    // Each row runs on a card holding /DIR/INNER.TXT, /FILE.TXT (read-only) and /EMPTY.
    QTest::addColumn<QString>("operation");
    // What first and second mean depends on the operation: second is the text for append, the
    // target for move and the attribute text for attr, and is empty for the others.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("code");
    QTest::newRow("cd into a file") << "cd" << QByteArray("FILE.TXT") << QByteArray() << -26;
    QTest::newRow("cd missing") << "cd" << QByteArray("NOPE") << QByteArray() << -22;
    QTest::newRow("cd bad name") << "cd" << QByteArray("WAY TOO LONG NAME") << QByteArray() << -18;
    // A missing directory in the middle of a path gives -19, whereas a missing last part gives -22
    // as in the row above.
    QTest::newRow("cd bad intermediate") << "cd" << QByteArray("NOPE/DEEPER") << QByteArray() << -19;
    // Lower case on purpose: dir has to collide with the existing DIR.
    QTest::newRow("mk existing") << "mk" << QByteArray("dir") << QByteArray() << -23;
    QTest::newRow("rm non-empty") << "rm" << QByteArray("DIR") << QByteArray() << -25;
    QTest::newRow("rm read-only") << "rm" << QByteArray("FILE.TXT") << QByteArray() << -21;
    QTest::newRow("rm missing") << "rm" << QByteArray("GONE.TXT") << QByteArray() << -22;
    QTest::newRow("rm dot") << "rm" << QByteArray(".") << QByteArray() << -20;
    // -27 answers a directory where a file is needed, and -26 the reverse, as in the first row.
    QTest::newRow("read directory") << "read" << QByteArray("DIR") << QByteArray() << -27;
    QTest::newRow("read missing") << "read" << QByteArray("GONE.TXT") << QByteArray() << -22;
    QTest::newRow("append to read-only") << "append" << QByteArray("FILE.TXT") << QByteArray("x") << -21;
    QTest::newRow("append to directory") << "append" << QByteArray("DIR") << QByteArray("x") << -27;
    // An existing target is refused, not overwritten.
    QTest::newRow("move onto existing") << "move" << QByteArray("EMPTY") << QByteArray("FILE.TXT") << -23;
    QTest::newRow("move missing") << "move" << QByteArray("GONE") << QByteArray("NEW") << -22;
    // Allowing this would hang DIR below itself and cut it off from the root.
    QTest::newRow("move into itself") << "move" << QByteArray("DIR") << QByteArray("DIR/SUB") << -20;
    // The D letter must agree with what the entry is, since attributes cannot turn a file into a
    // directory or back. FILE.TXT is read-only here, yet the answer is -26 and not -21.
    QTest::newRow("attributes: D on a file") << "attr" << QByteArray("FILE.TXT") << QByteArray("____D_") << -26;
    QTest::newRow("attributes: no D on a dir") << "attr" << QByteArray("DIR") << QByteArray("_____A") << -27;
    QTest::newRow("attributes: volume id") << "attr" << QByteArray("FILE.TXT") << QByteArray("___V__") << -20;
}

void TestFatVolume::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, code);
    FatVolume card;
    QCOMPARE(card.makeDirectory("DIR"), 0);
    QCOMPARE(card.appendLine("DIR/INNER.TXT", "inside"), 0);
    QCOMPARE(card.appendLine("FILE.TXT", "text"), 0);
    // Has to follow the append above, because a read-only file refuses further text with -21.
    QCOMPARE(card.changeAttributes("FILE.TXT", "R____A"), 0);
    QCOMPARE(card.makeDirectory("EMPTY"), 0);
    QByteArray content;
    // No row expects 1, so an operation name that matches no branch below fails at the comparison.
    int result = 1;
    if (operation == "cd")
        result = card.changeDirectory(first);
    else if (operation == "mk")
        result = card.makeDirectory(first);
    else if (operation == "rm")
        result = card.remove(first);
    else if (operation == "read")
        result = card.read(first, &content);
    else if (operation == "append")
        result = card.appendLine(first, second);
    else if (operation == "move")
        result = card.move(first, second);
    else if (operation == "attr")
        result = card.changeAttributes(first, second);
    QCOMPARE(result, code);
    // DIR, FILE.TXT and EMPTY are the three; the root lists no dot entries.
    QCOMPARE(card.list().size(), 3); // nothing changed
}

void TestFatVolume::filesAndAttributes()
{
    FatVolume card;
    QCOMPARE(card.appendLine("log.txt", "first"), 0);
    // The first append creates the file and this one extends it, because names match without
    // regard to case. Each call adds CR LF, so the size becomes 7 + 8 = 15 bytes.
    QCOMPARE(card.appendLine("LOG.TXT", "second"), 0);
    QByteArray content;
    QCOMPARE(card.read("Log.Txt", &content), 0);
    QCOMPARE(content, QByteArray("first\r\nsecond\r\n"));
    QCOMPARE(card.list()[0].size, uint32_t(content.size()));
    QCOMPARE(card.list()[0].attributes, uint8_t(FatArchive));

    // The new text replaces the whole set instead of adding to it: the archive flag the file got
    // on creation is gone afterwards.
    QCOMPARE(card.changeAttributes("LOG.TXT", "RHS___"), 0);
    QCOMPARE(FatVolume::attributeText(card.list()[0].attributes), QByteArray("RHS___"));
    // Clearing R comes before the removal, which would otherwise be refused with -21. It also
    // shows that a read-only file still accepts attribute changes.
    QCOMPARE(card.changeAttributes("LOG.TXT", "______"), 0);
    QCOMPARE(card.remove("LOG.TXT"), 0);
    QVERIFY(card.list().isEmpty());

    // The length is given because the first byte is zero and would end a plain C string. Unlike
    // appendLine, writeFile must keep the bytes as they are, with no line end added.
    const QByteArray binary("\0\r:\xFF", 4);
    QCOMPARE(card.writeFile("DATA.BIN", binary), 0);
    QCOMPARE(card.read("DATA.BIN", &content), 0);
    QCOMPARE(content, binary);
}

void TestFatVolume::moveAndPaths()
{
    FatVolume card;
    QCOMPARE(card.makeDirectory("A"), 0);
    QCOMPARE(card.makeDirectory("A/B"), 0);
    // The leading slash starts at the root, while the other paths here start at the current
    // directory.
    QCOMPARE(card.appendLine("/A/B/NOTE.TXT", "n"), 0);
    QCOMPARE(card.changeDirectory("A/B"), 0);
    QCOMPARE(card.currentPath(), QByteArray("/A/B"));
    // Moves and renames in one step: from /A/B the target resolves to /A/MOVED.TXT.
    QCOMPARE(card.move("NOTE.TXT", "../MOVED.TXT"), 0);
    QVERIFY(card.list().size() == 2); // "." and ".."
    // Leaves /A/B first, since a directory cannot be removed while it is the current one.
    QCOMPARE(card.changeDirectory("/"), 0);
    QByteArray content;
    QCOMPARE(card.read("A/MOVED.TXT", &content), 0);
    // B counts as empty although its listing still shows the two dot entries.
    QCOMPARE(card.remove("A/B"), 0);
    QCOMPARE(card.remove("A"), -25);
    QCOMPARE(card.changeDirectory("A"), 0);
    // A still holds MOVED.TXT, which gave -25 from outside. From inside the answer is -20, so
    // being the current directory is what decides.
    QCOMPARE(card.remove("/A"), -20); // the current directory stays
}

void TestFatVolume::spaceFigures()
{
    FatVolume card;
    const FatInformation info = card.information();
    QCOMPARE(info.bytesPerSector, 512u);
    QCOMPARE(info.sectorsPerCluster, 8u);
    // Padded with blanks to the fixed eight-byte width of the FAT boot sector field; the label
    // below has eleven in the same way.
    QCOMPARE(info.fileSystemType, QByteArray("FAT32   "));
    QCOMPARE(info.label.size(), 11);
    // Whole clusters only: the division drops sectors left over at the end, so the total below is
    // taken from the clusters and not from dataSectors.
    QCOMPARE(info.clusters, info.dataSectors / 8);
    QVERIFY(info.clusters > 65525); // FAT32 needs that many
    const uint32_t total = info.clusters * 8;
    QCOMPARE(card.usedSectors() + card.freeSectors(), total);
    // Taken as a baseline, so the test does not assume that a fresh card uses zero sectors.
    const uint32_t before = card.usedSectors();
    // A cluster is 8 * 512 = 4096 bytes. The 12289 bytes are one more than three clusters hold, so
    // a fourth is taken and usage grows by 32 sectors.
    QCOMPARE(card.writeFile("BIG.BIN", QByteArray(4096 * 3 + 1, 'x')), 0);
    QCOMPARE(card.usedSectors(), before + 4 * 8);
    card.format();
    QCOMPARE(card.usedSectors(), before);
    QVERIFY(card.list().isEmpty());
    // Formatting empties the card and also gives it a new volume id, so the two can be told apart.
    QVERIFY(card.information().volumeId != info.volumeId);
}

void TestFatVolume::importSkips_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("warning");
    QTest::newRow("long name") << "a rather long name.txt" << int(FatSkipped::NotShortName)
                               << "a rather long name.txt is not an 8.3 name; left off the card";
    QTest::newRow("long extension") << "notes.text" << int(FatSkipped::NotShortName)
                                    << "notes.text is not an 8.3 name; left off the card";
    // Needs a host file system that keeps SHORT.TXT and Short.Txt apart, as the test writes both
    // into one folder. The one imported first keeps the name.
    QTest::newRow("same name upper-cased") << "Short.Txt" << int(FatSkipped::SameName)
                                           << "Short.Txt would be SHORT.TXT on the card, the name of a file before it; "
                                              "left off the card";
}

void TestFatVolume::importSkips()
{
    QFETCH(QString, file);
    QFETCH(int, reason);
    QFETCH(QString, warning);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The file is closed when the lambda returns, so its bytes are on disk before the import. A
    // failed check in here leaves only the lambda, but the test is still marked as failed.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile out(folder.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write("SHORT.TXT", "abc");
    write(file, "x");
    // A lower-case folder is no reason to skip: it arrives as PICS with its content, and the
    // single skipped entry stays the one from the row.
    QVERIFY(QDir(folder.path()).mkdir("pics"));
    write("pics/ONE.BMP", "BM");
    FatVolume card;
    QList<FatSkipped> skipped;
    card.importFolder(folder.path(), &skipped);
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(int(skipped[0].reason), reason);
    QCOMPARE(skipped[0].path, folder.filePath(file));
    // The warning begins with the full path. Since the expected text begins with the file name,
    // filePath() can put the folder in front of the whole sentence.
    QCOMPARE(FatVolume::skippedText(skipped[0]), folder.filePath(warning));
    QByteArray content;
    QCOMPARE(card.read("SHORT.TXT", &content), 0);
    // The content must be "abc" and not "x", which proves that a later file of the same name did
    // not overwrite the first.
    QCOMPARE(content, QByteArray("abc"));
    QCOMPARE(card.read("PICS/ONE.BMP", &content), 0);
    QCOMPARE(content, QByteArray("BM"));
}

void TestFatVolume::importLinks()
{
    // Links inside the folder are followed; a link out of it, or back to a folder it is in (which
    // would nest copies without end), is left off with a warning.
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    // The card folder sits one level down, so that the parent can hold a file that is outside it
    // yet still removed with the temporary directory.
    const QString folder = parent.filePath("card");
    QVERIFY(QDir().mkpath(folder + "/sub"));
    QFile text(folder + "/a.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("abc");
    text.close();
    QFile secret(parent.filePath("secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("x");
    secret.close();
    QVERIFY(QFile::link(folder + "/a.txt", folder + "/b.txt"));
    QVERIFY(QFile::link(parent.filePath("secret.txt"), folder + "/out.txt"));
    // The parent contains the card folder, so following this link would also come round again, but
    // it is reported as leading outside.
    QVERIFY(QFile::link(parent.path(), folder + "/up"));
    QVERIFY(QFile::link(folder, folder + "/sub/back"));
    // Points to a sibling that itself contains the back link, so the loop check also has to hold
    // when sub is entered through another name.
    QVERIFY(QFile::link(folder + "/sub", folder + "/self"));

    FatVolume card;
    QList<FatSkipped> skipped;
    card.importFolder(folder, &skipped);
    // Keyed by file name, so a link met under both sub and self folds into one entry. The
    // comparison below covers the whole map: any other skipped name, such as b.txt or self, fails
    // it.
    QMap<QString, int> reasons;
    for (const FatSkipped &file : skipped)
        reasons.insert(QFileInfo(file.path).fileName(), int(file.reason));
    const QMap<QString, int> expected{{"out.txt", int(FatSkipped::LinkOutside)},
                                      {"up", int(FatSkipped::LinkOutside)},
                                      {"back", int(FatSkipped::LinkLoop)}};
    QCOMPARE(reasons, expected);
    QByteArray content;
    // The copy carries the name of the link and the content of its target.
    QCOMPARE(card.read("B.TXT", &content), 0);
    QCOMPARE(content, QByteArray("abc"));
    QVERIFY(card.read("OUT.TXT", &content) != 0);
    // A link to a sibling folder inside the card folder is an ordinary copy.
    QVERIFY(card.changeDirectory("SELF") == 0);
    // first() needs a non-empty list, which the map comparison above has already ensured.
    QCOMPARE(FatVolume::skippedText(skipped.first()).endsWith("left off the card"), true);
}

void TestFatVolume::freeNames()
{
    FatVolume card;
    // Five letters and a three-digit number fill the eight characters of a short name exactly.
    // Numbering starts at 000 and moves on once a file with that name is on the card.
    QCOMPARE(card.freeName("FRAME", "BMP"), QByteArray("FRAME000.BMP"));
    QCOMPARE(card.writeFile("FRAME000.BMP", "x"), 0);
    QCOMPARE(card.freeName("FRAME", "BMP"), QByteArray("FRAME001.BMP"));
}

QTEST_APPLESS_MAIN(TestFatVolume)
#include "tst_fatvolume.moc"
