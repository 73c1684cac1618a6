// Tracking, statistics and histogram maths on small synthetic images whose answers are known.
#include "sensor.h"
#include "vision.h"

#include <QtTest>

using namespace sim;

namespace {

// A 160 x 120 grey (100, 100, 100) image with a red (200, 30, 20) rectangle, corners inclusive.
Image imageWithRectangle(int x1, int y1, int x2, int y2)
{
    Image image(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            uint8_t *p = image.pixel(x, y);
            // Both ends count, so x1 = 10 and x2 = 29 give 20 columns; the pixel counts expected
            // below depend on this.
            const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            p[0] = inside ? 200 : 100;
            p[1] = inside ? 30 : 100;
            p[2] = inside ? 20 : 100;
        }
    return image;
}

// The rectangle's (200, 30, 20) lies inside all three ranges, while grey (100, 100, 100) fails on
// each: red is under 150, green and blue are over 60.
const Thresholds kRed = {150, 255, 0, 60, 0, 60};

} // namespace

class TestVision : public QObject
{
    Q_OBJECT
private slots:
    void trackRectangle_data();
    void trackRectangle();
    void invertedFilter();
    void noiseFilterDropsShortRuns();
    void bitmapLayout();
    void statisticsOfKnownValues();
    void histogramBins_data();
    void histogramBins();
    void histogramOfTrackedPixels();
    void windowColour();
    void sensorSettings();
    void settingsEquality_data();
    void settingsEquality();
};

void TestVision::trackRectangle_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::addColumn<TrackingWindow>("window");
    QTest::addColumn<QList<int>>("expected"); // mx my x1 y1 x2 y2 pixels confidence
    const TrackingWindow full;
    // 20 x 20 pixels make 400. The mean column is (10 + 29) / 2 = 19.5 and the mean row 29.5, so
    // 20 and 30 pin rounding up at a half. Confidence is 255 because the tracked pixels fill their
    // bounding box.
    QTest::newRow("inside") << 10 << 20 << 29 << 39 << full << QList<int>{20, 30, 10, 20, 29, 39, 400, 255};
    // The last pixel of the image proves that a default window reaches column 159 and row 119
    // inclusive.
    QTest::newRow("single pixel") << 159 << 119 << 159 << 119 << full
                                  << QList<int>{159, 119, 159, 119, 159, 119, 1, 255};
    // Only columns 20..29 remain: 10 x 20 = 200 pixels with a mean column of 24.5, reported as 25.
    // The box shrinks with them, so confidence stays at 255.
    QTest::newRow("clipped by the window") << 10 << 20 << 29 << 39 << TrackingWindow{20, 0, 159, 119}
                                           << QList<int>{25, 30, 20, 20, 29, 39, 200, 255};
    // With nothing tracked every field must be 0, including the means and the confidence, which
    // would otherwise divide by a zero count.
    QTest::newRow("outside the window") << 10 << 20 << 29 << 39 << TrackingWindow{100, 100, 159, 119}
                                        << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void TestVision::trackRectangle()
{
    // QFETCH looks a column up by the variable's name and type, so these must stay in step with
    // the addColumn calls.
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    QFETCH(TrackingWindow, window);
    QFETCH(QList<int>, expected);
    const TrackingResult r = track(imageWithRectangle(x1, y1, x2, y2), window, kRed, false, 0);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QList<int>{r.mx, r.my, r.x1, r.y1, r.x2, r.y2, r.pixels, r.confidence}), expected);
}

void TestVision::invertedFilter()
{
    // The left half is red, so the inverted filter must track the grey right half, columns
    // 80..159, which fills its box completely.
    const TrackingResult r = track(imageWithRectangle(0, 0, 79, 119), TrackingWindow(), kRed, true, 0);
    QCOMPARE(r.pixels, 80 * 120);
    QCOMPARE(r.x1, 80);
    QCOMPARE(r.x2, 159);
    QCOMPARE(r.confidence, 255);
}

void TestVision::noiseFilterDropsShortRuns()
{
    // Rows of a 3-pixel wide bar and one isolated pixel: a filter of 3 keeps runs of 4 or more.
    Image image = imageWithRectangle(10, 10, 12, 50);
    uint8_t *p = image.pixel(100, 100);
    p[0] = 200; p[1] = 30; p[2] = 20;
    // The bar covers rows 10..50, which is 41 runs of 3 pixels, plus the lone pixel: 124 with the
    // filter off. A filter of 2 drops only the lone pixel; a filter of 3 drops the bar's runs as
    // well.
    QCOMPARE(track(image, TrackingWindow(), kRed, false, 0).pixels, 3 * 41 + 1);
    QCOMPARE(track(image, TrackingWindow(), kRed, false, 2).pixels, 3 * 41);
    QCOMPARE(track(image, TrackingWindow(), kRed, false, 3).pixels, 0);
}

void TestVision::bitmapLayout()
{
    // Tracked pixels (158..159, 118..119) are bitmap row 59, column 79: bit 0 of byte 599.
    TrackingResult r = track(imageWithRectangle(158, 118, 159, 119), TrackingWindow(), kRed, false, 0);
    // A row of 80 columns takes 10 bytes, so the byte is 59 * 10 + 79 / 8 = 599. Columns run from
    // the top bit down, and 79 % 8 = 7 is the lowest bit.
    QCOMPARE(int(r.bitmap.bytes[599]), 0x01);
    int set = 0;
    for (uint8_t b : r.bitmap.bytes)
        set += __builtin_popcount(b);
    QCOMPARE(set, 1);
    // Pixel (0, 0) alone: row 0, column 0 is the top bit of byte 0.
    r = track(imageWithRectangle(0, 0, 0, 0), TrackingWindow(), kRed, false, 0);
    // One tracked pixel out of the 2 x 2 that share a bitmap cell is enough to set its bit.
    QCOMPARE(int(r.bitmap.bytes[0]), 0x80);
    QVERIFY(r.bitmap.get(0, 0));
    // A 20 x 20 block at (10..29, 20..39) is bitmap columns 5..14, rows 10..19.
    r = track(imageWithRectangle(10, 20, 29, 39), TrackingWindow(), kRed, false, 0);
    // Every cell is compared, so a stray bit outside the block fails as well as a missing one.
    // Note that get takes the row first, whereas pixel takes x first.
    for (int row = 0; row < 60; ++row)
        for (int column = 0; column < 80; ++column)
            QCOMPARE(r.bitmap.get(row, column), row >= 10 && row <= 19 && column >= 5 && column <= 14);
}

void TestVision::statisticsOfKnownValues()
{
    // Window of 4 pixels with red values 10, 20, 20, 70: mean 30, median 20, mode 20,
    // deviation sqrt(((20^2) + 10^2 + 10^2 + 40^2) / 4) = sqrt(550) = 23.45 -> 23.
    Image image(160, 120);
    const int reds[4] = {10, 20, 20, 70};
    for (int i = 0; i < 4; ++i)
        image.pixel(i, 0)[0] = uint8_t(reds[i]);
    const Statistics s = statistics(image, TrackingWindow{0, 0, 3, 0});
    QCOMPARE(s.mean[0], 30);
    QCOMPARE(s.median[0], 20);
    QCOMPARE(s.mode[0], 20);
    QCOMPARE(s.stdev[0], 23);
    // Green and blue are never written here, so these two checks rely on a new Image starting at
    // zero.
    QCOMPARE(s.mean[1], 0);
    QCOMPARE(s.stdev[2], 0);
}

void TestVision::histogramBins_data()
{
    QTest::addColumn<int>("exponent");
    for (int e = 0; e <= 6; ++e)
        QTest::addRow("%d bins", 1 << e) << e;
}

void TestVision::histogramBins()
{
    QFETCH(int, exponent);
    // Red 200 on a quarter of the image, 100 elsewhere.
    const Image image = imageWithRectangle(0, 0, 79, 59);
    // A null mask counts every pixel in the window; the 80 x 60 rectangle is 4800 of 19200.
    const std::vector<int> bins = histogram(image, TrackingWindow(), 0, exponent, nullptr);
    QCOMPARE(int(bins.size()), 1 << exponent);
    // A value's bin is its top exponent bits. For 4 bins the shift is 6, so 100 falls in bin 1 and
    // 200 in bin 3.
    const int shift = 8 - exponent;
    for (int i = 0; i < int(bins.size()); ++i) {
        int expected = 0;
        if (i == (100 >> shift))
            expected += 191; // 3/4 of 255, rounded
        // A separate if, not an else: with one bin both values land in bin 0, which must then hold
        // 191 + 64 = 255.
        if (i == (200 >> shift))
            expected += 64;
        QCOMPARE(bins[size_t(i)], expected);
    }
}

void TestVision::histogramOfTrackedPixels()
{
    const Image image = imageWithRectangle(0, 0, 79, 59);
    const TrackingResult r = track(image, TrackingWindow(), kRed, false, 0);
    // Bins are scaled to the number of masked pixels, not to the window, so a quarter of the image
    // still gives a full 255.
    const std::vector<int> bins = histogram(image, TrackingWindow(), 0, 2, &r.mask);
    QCOMPARE(bins, (std::vector<int>{0, 0, 0, 255})); // only the red 200s count
    const TrackingResult none = track(image, TrackingWindow{100, 100, 159, 119}, kRed, false, 0);
    // The histogram's own window is the whole image, so only the empty mask excludes pixels; a
    // count of zero must give zeros.
    QCOMPARE(histogram(image, TrackingWindow(), 0, 2, &none.mask), (std::vector<int>{0, 0, 0, 0}));
}

void TestVision::windowColour()
{
    const Image image = imageWithRectangle(10, 20, 29, 39);
    // The sample window lies wholly inside the rectangle. Each channel's mean is widened by its
    // own tolerance and clamped: 200 ± 30 gives 170..230, 30 ± 40 gives 0..70 and 20 ± 250 gives
    // 0..255.
    const Thresholds t = windowThresholds(image, TrackingWindow{12, 22, 20, 30}, 30, 40, 250);
    QCOMPARE((QList<int>{t.redMin, t.redMax, t.greenMin, t.greenMax, t.blueMin, t.blueMax}),
             (QList<int>{170, 230, 0, 70, 0, 255}));
    // Tracking with them finds the whole rectangle again.
    QCOMPARE(track(image, TrackingWindow(), t, false, 0).pixels, 400);
}

void TestVision::sensorSettings()
{
    // Colour bars: white first, black last; mirror swaps them; negative inverts.
    const Scene scene;
    SensorSettings settings;
    settings.testPattern = true;
    Image bars = captureFrame(scene, settings, 0, 0, 0, 0, 80, 60);
    QCOMPARE(toRgb565(bars.pixel(0, 0)), uint16_t(0xFFFF));
    QCOMPARE(toRgb565(bars.pixel(79, 59)), uint16_t(0x0000));
    QCOMPARE(toRgb565(bars.pixel(50, 10)), uint16_t(0xF800)); // the red bar
    settings.mirror = true;
    bars = captureFrame(scene, settings, 0, 0, 0, 0, 80, 60);
    QCOMPARE(toRgb565(bars.pixel(0, 0)), uint16_t(0x0000));
    // The settings object carries over from step to step, so each change is undone before the next
    // one is tested.
    settings.mirror = false;
    settings.negative = true;
    bars = captureFrame(scene, settings, 0, 0, 0, 0, 80, 60);
    QCOMPARE(toRgb565(bars.pixel(0, 0)), uint16_t(0x0000));
    settings.negative = false;
    settings.brightness = -127;
    settings.contrast = -31;
    bars = captureFrame(scene, settings, 0, 0, 0, 0, 80, 60);
    // This pixel is in the white bar, the brightest, so a value under 10 can only come from the
    // lowered brightness and contrast.
    QVERIFY(bars.pixel(0, 0)[0] < 10);
    settings = SensorSettings();
    settings.testPattern = true;
    settings.yCbCr = true; // white: Cr 128, Y 255, Cb 128 (in R, G, B)
    bars = captureFrame(scene, settings, 0, 0, 0, 0, 80, 60);
    QVERIFY(qAbs(bars.pixel(0, 0)[0] - 128) <= 2);
    QVERIFY(bars.pixel(0, 0)[1] >= 253);
    QVERIFY(qAbs(bars.pixel(0, 0)[2] - 128) <= 2);

    // The rendered ball is found by the camera's default red thresholds where the scene puts it.
    settings = SensorSettings();
    for (double t : {0.0, 2.5, 7.0}) {
        const Image frame = captureFrame(scene, settings, t, 1, 0, 0, 160, 120);
        const TrackingResult r = track(frame, TrackingWindow(), Thresholds{130, 255, 0, 90, 0, 90}, false, 0);
        double bx, by;
        Scene::ballCentre(t, &bx, &by);
        // Checked before the position, because an empty result has its centre at (0, 0) and says
        // nothing about the ball.
        QVERIFY2(r.pixels > 100, qPrintable(QString::number(r.pixels)));
        // The scene's coordinates are four times those of the 160 x 120 frame: a ball at x = 320
        // should be tracked near column 80.
        QVERIFY(qAbs(r.mx - bx / 4) <= 3);
        QVERIFY(qAbs(r.my - by / 4) <= 3);
    }
}

// Thresholds and a tracking window are equal field by field: one field changed makes them differ.
void TestVision::settingsEquality_data()
{
    QTest::addColumn<int>("field");
    for (int field = 0; field < 10; ++field)
        QTest::addRow("field %d", field) << field;
}

void TestVision::settingsEquality()
{
    QFETCH(int, field);
    sim::Thresholds thresholds, otherThresholds;
    sim::TrackingWindow window, otherWindow;
    QVERIFY(thresholds == otherThresholds && window == otherWindow);
    // The order matters: entries 0..5 belong to the thresholds and 6..9 to the window, which is
    // what the comparisons with 6 below rely on.
    int *const fields[10] = {&otherThresholds.redMin, &otherThresholds.redMax, &otherThresholds.greenMin,
                             &otherThresholds.greenMax, &otherThresholds.blueMin, &otherThresholds.blueMax,
                             &otherWindow.xMin, &otherWindow.yMin, &otherWindow.xMax, &otherWindow.yMax};
    *fields[field] += 1;
    QVERIFY(thresholds != otherThresholds || window != otherWindow);
    // Only the structure that owns the changed field may differ. For field 6, xMin, the thresholds
    // still compare equal and the windows do not.
    QCOMPARE(thresholds == otherThresholds, field >= 6);
    QCOMPARE(window == otherWindow, field < 6);
}

QTEST_APPLESS_MAIN(TestVision)
#include "tst_vision.moc"
