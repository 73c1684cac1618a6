// The tracking-bitmap helpers and the attribute tests of a listing entry: pure functions of
// their records, no camera involved.
#include "trakeye.h"

#include <QtTest>

#include <cstring>


namespace {
// Checks pixel access, bitmap combination and the attribute tests by comparing whole results with
// values worked out here, so that a change to a neighbouring bit or byte fails as well. The images
// come from two builders, a uniform fill and a seeded pattern, and are judged by one byte-wise
// comparison. The data functions supply rows that Qt Test feeds one by one to the function of the
// same name. The single client member is never connected, and no order of calls matters between
// the tests.
Trakeye_image_data_t filled(uint8_t value)
{
    Trakeye_image_data_t image;
    std::memset(image.bitmap, value, sizeof image.bitmap);
    return image;
}

// Since 37 is odd, 256 consecutive bytes take 256 different values, so an index mistake shows up
// as a wrong byte. Different seeds give images that differ in every byte: byte 1 is 38 for seed 1
// and 127 for seed 90.
Trakeye_image_data_t pattern(uint8_t seed)
{
    Trakeye_image_data_t image;
    for (int i = 0; i < 600; ++i)
        image.bitmap[i] = uint8_t(i * 37 + seed);
    return image;
}

// Compares the whole bitmap, which catches stray writes far from the pixel or byte under test.
bool same(const Trakeye_image_data_t &a, const Trakeye_image_data_t &b)
{
    return std::memcmp(a.bitmap, b.bitmap, sizeof a.bitmap) == 0;
}
}

class TestBitmaps : public QObject
{
    Q_OBJECT

private slots:
    void pixelAddressing_data();
    void pixelAddressing();
    void pixelOutside_data();
    void pixelOutside();
    void combine_data();
    void combine();
    void combineIntoASource();
    void nullImages();
    void attributeTests_data();
    void attributeTests();

private:
    Trakeye client; // the helpers need no connection
};

void TestBitmaps::pixelAddressing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("mask");
    QTest::newRow("top left is the high bit") << 0 << 0 << 0 << 0x80;
    QTest::newRow("column 7 is the low bit") << 0 << 7 << 0 << 0x01;
    QTest::newRow("column 8 starts byte 1") << 0 << 8 << 1 << 0x80;
    QTest::newRow("row 1 starts at byte 10") << 1 << 0 << 10 << 0x80;
    // Rows are 10 bytes long and the high bit is the leftmost pixel: 3 * 10 + 42 / 8 = 35, and 42
    // % 8 = 2 gives 0x80 >> 2 = 0x20.
    QTest::newRow("row 3 column 42") << 3 << 42 << 35 << 0x20;
    QTest::newRow("bottom right is bit 0 of byte 599") << 59 << 79 << 599 << 0x01;
}

void TestBitmaps::pixelAddressing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, byte);
    QFETCH(int, mask);

    Trakeye_image_data_t image = filled(0);
    QCOMPARE(client.setBitmapPixel(&image, row, column, 7), 0); // any non-zero value sets
    Trakeye_image_data_t expected = filled(0);
    expected.bitmap[byte] = uint8_t(mask);
    QVERIFY(same(image, expected));
    QCOMPARE(client.bitmapPixel(&image, row, column), 1);

    // Starting from all ones proves that clearing touches one bit; on the zero image above, a
    // clear that wiped the whole byte would go unnoticed.
    image = filled(0xFF);
    QCOMPARE(client.setBitmapPixel(&image, row, column, 0), 0);
    expected = filled(0xFF);
    // The complement is computed as an int, so the cast is needed to get back to a byte: mask 0x80
    // becomes 0x7F.
    expected.bitmap[byte] = uint8_t(~mask);
    QVERIFY(same(image, expected));
    QCOMPARE(client.bitmapPixel(&image, row, column), 0);
}

void TestBitmaps::pixelOutside_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row 60") << 60 << 0;
    QTest::newRow("row -1") << -1 << 5;
    // Column 80 would land in byte 10, the start of row 1, which is still inside the array. A
    // check of the byte index alone would let it through, so the column needs its own range check.
    QTest::newRow("column 80") << 0 << 80;
    QTest::newRow("column -1") << 10 << -1;
}

void TestBitmaps::pixelOutside()
{
    QFETCH(int, row);
    QFETCH(int, column);
    const Trakeye_image_data_t original = pattern(3);
    // A patterned image, unlike a blank one, shows both a stray set and a stray clear.
    Trakeye_image_data_t image = original;
    QCOMPARE(client.setBitmapPixel(&image, row, column, 1), -1);
    QCOMPARE(client.setBitmapPixel(&image, row, column, 0), -1);
    QVERIFY(same(image, original));
    QCOMPARE(client.bitmapPixel(&image, row, column), -1);
}

void TestBitmaps::combine_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("and") << "and";
    QTest::newRow("or") << "or";
    QTest::newRow("xor") << "xor";
}

void TestBitmaps::combine()
{
    QFETCH(QString, operation);
    const Trakeye_image_data_t first = pattern(1);
    const Trakeye_image_data_t second = pattern(90);
    // The destination starts with unrelated content, so the old bytes must be replaced and not
    // merged into the result.
    Trakeye_image_data_t result = filled(0x5A);
    int code = -100;
    if (operation == "and")
        code = client.andBitmaps(&result, &first, &second);
    else if (operation == "or")
        code = client.orBitmaps(&result, &first, &second);
    else
        code = client.xorBitmaps(&result, &first, &second);
    QCOMPARE(code, 0);
    // Byte 1 tells the three operations apart: 0x26 and 0x7F give 0x26 for and, 0x7F for or, and
    // 0x59 for xor.
    for (int i = 0; i < 600; ++i) {
        const uint8_t a = first.bitmap[i], b = second.bitmap[i];
        const uint8_t expected = operation == "and" ? (a & b) : operation == "or" ? (a | b) : (a ^ b);
        QCOMPARE(result.bitmap[i], expected);
    }
}

void TestBitmaps::combineIntoASource()
{
    // The destination may be one of the sources: each byte is read before it is written.
    Trakeye_image_data_t image = pattern(7);
    QCOMPARE(client.xorBitmaps(&image, &image, &image), 0);
    QVERIFY(same(image, filled(0)));

    // One image as both sources clears a separate destination and leaves the source alone.
    const Trakeye_image_data_t source = pattern(7);
    Trakeye_image_data_t destination = pattern(9);
    QCOMPARE(client.xorBitmaps(&destination, &source, &source), 0);
    QVERIFY(same(destination, filled(0)));
    QVERIFY(same(source, pattern(7)));

    Trakeye_image_data_t first = pattern(11);
    const Trakeye_image_data_t second = pattern(200);
    const Trakeye_image_data_t before = first;
    // The first source is overwritten here, so the expected bytes come from the copy taken before
    // the call. Byte 0 is 11 | 200 = 203.
    QCOMPARE(client.orBitmaps(&first, &first, &second), 0);
    for (int i = 0; i < 600; ++i)
        QCOMPARE(first.bitmap[i], uint8_t(before.bitmap[i] | second.bitmap[i]));

    Trakeye_image_data_t inverted = pattern(5);
    QCOMPARE(client.invertBitmap(&inverted), 0);
    // Byte 0 traces as ~5 & 11 = 0xFA & 0x0B = 0x0A.
    QCOMPARE(client.andBitmaps(&inverted, &inverted, &before), 0); // ~p5 & p11
    const Trakeye_image_data_t p5 = pattern(5);
    for (int i = 0; i < 600; ++i)
        QCOMPARE(inverted.bitmap[i], uint8_t(~p5.bitmap[i] & before.bitmap[i]));
}

void TestBitmaps::nullImages()
{
    Trakeye_image_data_t image = pattern(1);
    const Trakeye_image_data_t original = image;
    QCOMPARE(client.bitmapPixel(nullptr, 0, 0), -1);
    QCOMPARE(client.setBitmapPixel(nullptr, 0, 0, 1), -1);
    QCOMPARE(client.invertBitmap(nullptr), -1);
    // The null moves through destination, first source and second source over these three calls,
    // because each pointer needs its own check before a byte is written.
    QCOMPARE(client.andBitmaps(nullptr, &image, &image), -1);
    QCOMPARE(client.orBitmaps(&image, nullptr, &image), -1);
    QCOMPARE(client.xorBitmaps(&image, &image, nullptr), -1);
    QVERIFY(same(image, original));
}

void TestBitmaps::attributeTests_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QByteArray>("expected"); // R H S V D A results as digits
    QTest::newRow("none") << QByteArray("------") << QByteArray("000000");
    QTest::newRow("all") << QByteArray("RHSVDA") << QByteArray("111111");
    QTest::newRow("directory") << QByteArray("----D-") << QByteArray("000010");
    QTest::newRow("read-only archive") << QByteArray("R----A") << QByteArray("100001");
    // Each test looks at its own position only.
    QTest::newRow("letters shifted") << QByteArray("-RHSVD") << QByteArray("000000");
    // The directory letter belongs at position 4. At position 0 it is neither a directory mark nor
    // the R that the read-only test wants.
    QTest::newRow("D at position 0") << QByteArray("D-----") << QByteArray("000000");
}

void TestBitmaps::attributeTests()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QByteArray, expected);
    Trakeye_directory_entry_t entry{};
    // Copies the six letters without a terminator; the rest of the entry is already zero.
    std::memcpy(entry.attributes, attributes.constData(), 6);
    // The order of the calls must match the digits of the expected column, R H S V D A.
    const int results[6] = {client.isReadOnly(&entry), client.isHidden(&entry),
                            client.isSystem(&entry), client.isVolumeId(&entry),
                            client.isDirectory(&entry), client.isArchive(&entry)};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(results[i], expected.at(i) - '0');

    QCOMPARE(client.isReadOnly(nullptr), -1);
    QCOMPARE(client.isHidden(nullptr), -1);
    QCOMPARE(client.isSystem(nullptr), -1);
    QCOMPARE(client.isVolumeId(nullptr), -1);
    QCOMPARE(client.isDirectory(nullptr), -1);
    QCOMPARE(client.isArchive(nullptr), -1);
}

// Runs on a core application without a GUI, so no display is needed. The moc include below has to
// stay, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBitmaps)
#include "tst_bitmaps.moc"
