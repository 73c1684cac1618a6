// The conversions of camera pictures to images that Save Frame, Save Bitmap and the tool share,
// and the saving of those images: by suffix, at the PNG level asked for, whole or not at all.

#include "filesizelimit.h"
#include "frameimage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <vector>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// Qt's PNG writer loses the row pointers it allocates when libpng fails in the middle of a file
// (the error jumps past their release). What it allocates during one such save is not a leak of
// ours, so the leak checker of a sanitized build leaves it out; everything else stays checked.
class QtAllocationsUnchecked
{
public:
    QtAllocationsUnchecked()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~QtAllocationsUnchecked()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    QtAllocationsUnchecked(const QtAllocationsUnchecked &) = delete;
    QtAllocationsUnchecked &operator=(const QtAllocationsUnchecked &) = delete;
};
} // namespace

class FrameImageTest : public QObject
{
    Q_OBJECT

private slots:
    void rgb565_data();
    void rgb565();
    void frameLayout();
    void bitmapPixels_data();
    void bitmapPixels();
    void saveBySuffix_data();
    void saveBySuffix();
    void pngLevels_data();
    void pngLevels();
    void lossyQuality_data();
    void lossyQuality();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
};

void FrameImageTest::rgb565_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("white") << 0xFFFF << 255 << 255 << 255;
    QTest::newRow("black") << 0x0000 << 0 << 0 << 0;
    QTest::newRow("red") << 0xF800 << 255 << 0 << 0;
    QTest::newRow("green") << 0x07E0 << 0 << 255 << 0;
    QTest::newRow("blue") << 0x001F << 0 << 0 << 255;
    // Halfway values show the truncating expansion (Qt's own RGB16 conversion gives 132 here).
    QTest::newRow("middle grey") << 0x8410 << 131 << 129 << 131;
    QTest::newRow("lowest steps") << 0x0821 << 8 << 4 << 8;
}

void FrameImageTest::rgb565()
{
    QFETCH(int, value);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QCOMPARE(rgb565ToRgb(uint16_t(value)), qRgb(red, green, blue));
    const uint16_t pixel = uint16_t(value);
    const QImage image = frameToImage(&pixel, 1, 1);
    QCOMPARE(image.pixel(0, 0), qRgb(red, green, blue));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
}

void FrameImageTest::frameLayout()
{
    // Row-major: element y * width + x is pixel (x, y).
    const uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    const QImage image = frameToImage(pixels, 3, 2);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(0, 1), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(2, 1), qRgb(131, 129, 131));
    QVERIFY(frameToImage(nullptr, 3, 2).isNull());
    QVERIFY(frameToImage(pixels, 0, 2).isNull());
}

void FrameImageTest::bitmapPixels_data()
{
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<int>("byteValue");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("first bit of row 0") << 0 << 0x80 << QPoint(0, 0);
    QTest::newRow("last bit of the first byte") << 0 << 0x01 << QPoint(7, 0);
    QTest::newRow("second byte") << 1 << 0x80 << QPoint(8, 0);
    QTest::newRow("row 1") << 10 << 0x40 << QPoint(1, 1);
    QTest::newRow("last pixel") << 599 << 0x01 << QPoint(79, 59);
}

void FrameImageTest::bitmapPixels()
{
    QFETCH(int, byteIndex);
    QFETCH(int, byteValue);
    QFETCH(QPoint, pixel);
    Trakeye_image_data_t bitmap{};
    bitmap.bitmap[byteIndex] = uint8_t(byteValue);
    const QImage image = bitmapToImage(bitmap);
    QCOMPARE(image.size(), QSize(80, 60));
    int white = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QRgb colour = image.pixel(x, y);
            if (colour == qRgb(255, 255, 255))
                ++white;
            else
                QCOMPARE(colour, qRgb(0, 0, 0));
        }
    }
    QCOMPARE(white, 1);
    QCOMPARE(image.pixel(pixel), qRgb(255, 255, 255));
    // An overlay in blue over see-through pixels.
    const QImage overlay = bitmapToImage(bitmap, qRgb(0, 0, 255), qRgba(0, 0, 0, 0));
    QVERIFY(overlay.hasAlphaChannel());
    QCOMPARE(overlay.pixel(pixel), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(overlay.pixel(pixel.x() == 0 ? 1 : 0, pixel.y())), 0);
}

void FrameImageTest::saveBySuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // empty: saving must fail
    QTest::newRow("png") << "frame.png" << QByteArray("png");
    QTest::newRow("bmp") << "frame.bmp" << QByteArray("bmp");
    QTest::newRow("upper-case suffix") << "FRAME.PNG" << QByteArray("png");
    QTest::newRow("ppm") << "frame.ppm" << QByteArray("ppm");
    QTest::newRow("no suffix") << "frame" << QByteArray();
    QTest::newRow("unknown suffix") << "frame.txt" << QByteArray();
    QTest::newRow("missing folder") << "no/such/folder/frame.png" << QByteArray();
}

void FrameImageTest::saveBySuffix()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0x8410};
    const QImage image = frameToImage(pixels, 2, 2);
    const QString path = dir.filePath(fileName);
    QString error;
    QCOMPARE(saveImage(image, path, &error), !format.isEmpty());
    if (format.isEmpty()) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage loaded = reader.read();
    QCOMPARE(loaded.pixel(1, 1), qRgb(131, 129, 131));
    QCOMPARE(loaded.pixel(0, 0), qRgb(255, 0, 0));
}

void FrameImageTest::pngLevels_data()
{
    // Each level against the next stronger one: the file never grows as the level rises, and the
    // default sits between none and the strongest.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("stronger");
    QTest::newRow("none against the default") << 0 << -1;
    QTest::newRow("the default against 9") << -1 << 9;
    QTest::newRow("1 against 9") << 1 << 9;
}

void FrameImageTest::pngLevels()
{
    QFETCH(int, level);
    QFETCH(int, stronger);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A picture with structure and noise, as a camera frame has.
    std::vector<uint16_t> pixels(320 * 240);
    uint32_t seed = 1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels[i] = uint16_t((i % 320) * 64 / 320 << 11 | (i / 320) % 64 << 5 | (seed >> 16) % 4);
    }
    const QImage image = frameToImage(pixels.data(), 320, 240);
    const QString weak = dir.filePath("weak.png"), strong = dir.filePath("strong.png");
    QVERIFY(saveImage(image, weak, nullptr, level));
    QVERIFY(saveImage(image, strong, nullptr, stronger));
    QVERIFY2(QFileInfo(weak).size() > QFileInfo(strong).size(),
             qPrintable(QStringLiteral("%1 bytes against %2").arg(QFileInfo(weak).size()).arg(QFileInfo(strong).size())));
    QCOMPARE(QImage(weak).convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(QImage(strong).convertToFormat(QImage::Format_RGB32), image);
}

void FrameImageTest::lossyQuality_data()
{
    // The PNG level never reaches a lossy format: with or without a level asked for, the file is
    // byte for byte the one Qt writes at its default quality.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("level");
    QTest::newRow("jpg") << "frame.jpg" << -1;
    QTest::newRow("jpeg, level 9") << "frame.jpeg" << 9;
    QTest::newRow("upper-case JPG, level 0") << "FRAME.JPG" << 0;
    QTest::newRow("webp") << "frame.webp" << -1;
}

void FrameImageTest::lossyQuality()
{
    QFETCH(QString, fileName);
    QFETCH(int, level);
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("Qt has no writer for this format here");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<uint16_t> pixels(160 * 120);
    uint32_t seed = 7;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels[i] = uint16_t((i % 160) * 32 / 160 << 11 | (i / 160) % 64 << 5 | (seed >> 16) % 32);
    }
    const QImage image = frameToImage(pixels.data(), 160, 120);
    const QString path = dir.filePath(fileName);
    QVERIFY(saveImage(image, path, nullptr, level));
    QBuffer expected;
    QVERIFY(expected.open(QIODevice::WriteOnly));
    QVERIFY(QImageWriter(&expected, format).write(image));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY2(bytes == expected.data(), qPrintable(QStringLiteral("%1 bytes against %2 at the default quality")
                                                      .arg(bytes.size()).arg(expected.data().size())));
}

void FrameImageTest::failedSaveKeepsEarlierFile_data()
{
    // A save that fails leaves neither a partial file nor a damaged earlier one of that name.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("nullImage");
    QTest::newRow("disk full, bmp") << "frame.bmp" << false;
    QTest::newRow("disk full, png") << "frame.png" << false;
    QTest::newRow("empty image") << "frame.png" << true;
}

void FrameImageTest::failedSaveKeepsEarlierFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, nullImage);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    const QByteArray earlier(1000, 'e');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    // Noise, so that no format packs it into the 5000 bytes the disk has room for.
    std::vector<uint16_t> pixels(320 * 240);
    uint32_t seed = 3;
    for (uint16_t &pixel : pixels) {
        seed = seed * 1103515245u + 12345u;
        pixel = uint16_t(seed >> 16);
    }
    const QImage image = nullImage ? QImage() : frameToImage(pixels.data(), 320, 240);
    QString error;
    bool saved = true;
    {
        const FileSizeLimit limit(5000);
        QVERIFY(limit.isActive());
        const QtAllocationsUnchecked failingPngWriter;
        saved = saveImage(image, path, &error);
    }
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}

QTEST_GUILESS_MAIN(FrameImageTest)
#include "tst_frameimage.moc"
