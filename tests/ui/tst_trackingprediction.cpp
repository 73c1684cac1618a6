// The predicted tracking on small frames whose masks are worked out by hand: the ranges and their
// edges, the inverted filter, the noise filter's run lengths, the tracking window's edges, YCbCr,
// the sample points of frames of other sizes, the 80 x 60 reduction and the agreement.

#include "trackingprediction.h"

#include "scene.h"
#include "sensor.h"
#include "vision.h"

#include <QPainter>
#include <QtTest>

// Checks the predicted tracking against masks written as rectangles, then against the virtual
// camera's own result. Small grey frames with coloured rectangles go through trackingImage, which
// samples them to 160 x 120 in the thresholds' colour space, and then through predictTracking,
// which yields a mask, a pixel count and an 80 x 60 bitmap. The bitmap reduction, the comparison
// of two bitmaps and the overlay images have tests of their own on hand-set bits. The metatype
// lets a TrackingRule travel through the test tables as a column.
Q_DECLARE_METATYPE(TrackingRule)

namespace {

// The background has to fail redRanges and red has to pass: 100 is below the first minimum of 150
// and above the other two maxima of 60, while (200, 30, 20) lies inside all three ranges.
const QRgb grey = qRgb(100, 100, 100);
const QRgb red = qRgb(200, 30, 20);

// A frame of one colour with rectangles painted in other colours.
QImage frame(int width, int height, const QList<QPair<QRect, QRgb>> &paint = {})
{
    // Rectangles are painted in list order, so a later one covers an earlier one where they
    // overlap. An empty list leaves the frame plain grey.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(grey);
    QPainter painter(&image);
    for (const auto &[rectangle, colour] : paint)
        painter.fillRect(rectangle, QColor(colour));
    return image;
}

// Thresholds are minimum and maximum pairs in channel order: red, green, blue for RGB, and Cr, Y,
// Cb for YCbCr. The window is left, top, right, bottom in tracking pixels with both corners
// included, so the default covers the whole 160 x 120 picture.
TrackingRule makeRule(std::array<int, 6> thresholds, bool inverted = false, int noiseFilter = 0,
                  std::array<int, 4> window = {0, 0, 159, 119})
{
    TrackingRule r;
    r.thresholds = thresholds;
    r.inverted = inverted;
    r.noiseFilter = noiseFilter;
    r.window = window;
    return r;
}

const std::array<int, 6> redRanges = {150, 255, 0, 60, 0, 60};

// The tracked pixels as the smallest list of rectangles a reader checks by eye.
QList<QRect> trackedPixels(const std::vector<uint8_t> &mask, const QList<QRect> &expected)
{
    // Collects each pixel where mask and expectation differ, whether tracked by mistake or missed,
    // as a 1 x 1 rectangle. An empty list therefore means an exact match, and callers compare the
    // result with one. The mask is read row by row, and a value other than zero counts as tracked.
    QList<QRect> wrong;
    for (int y = 0; y < kTrackingHeight; ++y)
        for (int x = 0; x < kTrackingWidth; ++x) {
            bool inside = false;
            for (const QRect &r : expected)
                inside = inside || r.contains(x, y);
            if (bool(mask[size_t(y * kTrackingWidth + x)]) != inside)
                wrong << QRect(x, y, 1, 1);
        }
    return wrong;
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without the
// ending runs once for each row of it. Renaming one means renaming the other.
class TrackingPredictionTest : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void samplePoints_data();
    void samplePoints();
    void bitmapReduction();
    void agreement();
    void overlays();
    void agreesWithVirtualCamera_data();
    void agreesWithVirtualCamera();
};

void TrackingPredictionTest::rule_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("space"); // ColourSpace of the thresholds; the frames are RGB
    QTest::addColumn<TrackingRule>("trackingRule");
    QTest::addColumn<QList<QRect>>("expected");

    const QImage block = frame(160, 120, {{QRect(10, 20, 20, 20), red}});
    const int rgb = int(ColourSpace::Rgb), yCbCr = int(ColourSpace::YCbCr);
    QTest::newRow("inside the ranges") << block << rgb << makeRule(redRanges) << QList<QRect>{QRect(10, 20, 20, 20)};
    // The block's red of 200 is one below the minimum of 201.
    QTest::newRow("nothing in range") << block << rgb << makeRule({201, 255, 0, 60, 0, 60}) << QList<QRect>{};
    // Red and blue still pass here, but green 30 is one below its minimum of 31, and a single
    // failing channel is enough to reject a pixel.
    QTest::newRow("one channel out of range") << block << rgb << makeRule({150, 255, 31, 60, 0, 60}) << QList<QRect>{};
    // Red 149, 150, 255 and 0 at the minimum's and maximum's edges, in a row of their own.
    const QImage edges = frame(160, 120, {{QRect(0, 5, 1, 1), qRgb(149, 30, 20)}, {QRect(1, 5, 1, 1), qRgb(150, 30, 20)},
                                          {QRect(3, 5, 1, 1), qRgb(200, 60, 20)}, {QRect(5, 5, 1, 1), qRgb(200, 61, 20)}});
    // Red 149 at x 0 is out and 150 at x 1 is in; green 60 at x 3 is in and 61 at x 5 is out.
    QTest::newRow("range edges are inclusive") << edges << rgb << makeRule(redRanges)
                                               << QList<QRect>{QRect(1, 5, 1, 1), QRect(3, 5, 1, 1)};
    // The four rectangles tile everything around the block without overlapping: 3200 + 12800 + 200
    // + 2600 = 18800 pixels, which is 19200 less the block's 400.
    QTest::newRow("inverted") << block << rgb << makeRule(redRanges, true)
                              << QList<QRect>{QRect(0, 0, 160, 20), QRect(0, 40, 160, 80), QRect(0, 20, 10, 20),
                                              QRect(30, 20, 130, 20)};
    // Runs of 3, 4 and 5 pixels: a filter of 3 keeps runs longer than 3.
    const QImage runs = frame(160, 120, {{QRect(10, 50, 3, 1), red}, {QRect(20, 50, 4, 1), red}, {QRect(30, 50, 5, 1), red}});
    QTest::newRow("noise filter 0") << runs << rgb << makeRule(redRanges)
                                    << QList<QRect>{QRect(10, 50, 3, 1), QRect(20, 50, 4, 1), QRect(30, 50, 5, 1)};
    QTest::newRow("noise filter 3") << runs << rgb << makeRule(redRanges, false, 3)
                                    << QList<QRect>{QRect(20, 50, 4, 1), QRect(30, 50, 5, 1)};
    // A run has to be longer than the filter value, so the run of exactly 4 pixels goes and the
    // run of 5 stays.
    QTest::newRow("noise filter 4") << runs << rgb << makeRule(redRanges, false, 4) << QList<QRect>{QRect(30, 50, 5, 1)};
    // With the inverted filter the grey gaps between the runs are the runs: 7 and 6 pixels wide.
    QTest::newRow("noise filter on inverted runs")
        << runs << rgb << makeRule(redRanges, true, 6, {10, 50, 34, 50}) << QList<QRect>{QRect(13, 50, 7, 1)};
    // The block spans x 10..29 and y 20..39, so a window starting at (20, 30) leaves its lower
    // right quarter, 10 x 10 pixels.
    QTest::newRow("window clips") << block << rgb << makeRule(redRanges, false, 0, {20, 30, 159, 119})
                                  << QList<QRect>{QRect(20, 30, 10, 10)};
    QTest::newRow("window corners are inclusive") << block << rgb << makeRule({0, 255, 0, 255, 0, 255}, false, 0, {5, 6, 7, 9})
                                                  << QList<QRect>{QRect(5, 6, 3, 4)};
    // Inversion applies within the window alone. In x 0..29, y 0..39 that leaves the 20 rows above
    // the block and the 10 columns to its left.
    QTest::newRow("inverted stays inside the window") << block << rgb << makeRule(redRanges, true, 0, {0, 0, 29, 39})
                                                      << QList<QRect>{QRect(0, 0, 30, 20), QRect(0, 20, 10, 20)};
    // A run of 6 (x 7..12) cut by the window's left edge at 10 is 3 pixels long: filter 2 keeps it,
    // filter 3 drops it, though the whole run is longer.
    const QImage crossing = frame(160, 120, {{QRect(7, 60, 6, 1), red}});
    QTest::newRow("run cut at the window's edge kept") << crossing << rgb << makeRule(redRanges, false, 2, {10, 0, 159, 119})
                                                       << QList<QRect>{QRect(10, 60, 3, 1)};
    QTest::newRow("run cut at the window's edge dropped") << crossing << rgb << makeRule(redRanges, false, 3, {10, 0, 159, 119})
                                                          << QList<QRect>{};
    // A right and bottom edge beyond 159 and 119 must neither fail nor add pixels. What remains is
    // the block's corner at x 25..29, y 35..39.
    QTest::newRow("window past the picture") << block << rgb << makeRule(redRanges, false, 0, {25, 35, 400, 300})
                                             << QList<QRect>{QRect(25, 35, 5, 5)};
    // The left edge 30 lies past the right edge 20, and top past bottom likewise. Such a window
    // holds no pixels; the corners are not swapped.
    QTest::newRow("empty window") << block << rgb << makeRule(redRanges, false, 0, {30, 30, 20, 20}) << QList<QRect>{};
    // Pure red is Cr 255, Y 76, Cb 85 (Y = 77 * 255 >> 8 = 76; Cb = 128 + (-43 * 255 >> 8) =
    // 128 - 43; Cr = 128 + (128 * 255 >> 8) = 255); grey 100 is Cr 128, Y 100, Cb 128.
    const QImage pureRed = frame(160, 120, {{QRect(40, 10, 8, 8), qRgb(255, 0, 0)}});
    QTest::newRow("YCbCr") << pureRed << yCbCr << makeRule({250, 255, 70, 80, 80, 90}) << QList<QRect>{QRect(40, 10, 8, 8)};
    // Ranges one value wide pin the conversion exactly: a rounding difference of 1 in any channel
    // would lose the block.
    QTest::newRow("YCbCr edges") << pureRed << yCbCr << makeRule({255, 255, 76, 76, 85, 85}) << QList<QRect>{QRect(40, 10, 8, 8)};
    QTest::newRow("YCbCr grey") << pureRed << yCbCr << makeRule({128, 128, 100, 100, 128, 128})
                                << QList<QRect>{QRect(0, 0, 160, 10), QRect(0, 18, 160, 102), QRect(0, 10, 40, 8),
                                                QRect(48, 10, 112, 8)};
    // The ranges that matched in YCbCr are now applied to plain RGB. Red 255 passes, but green 0
    // is outside 70..80, so a conversion done when none was asked for would show up here.
    QTest::newRow("YCbCr ranges on RGB") << pureRed << rgb << makeRule({250, 255, 70, 80, 80, 90}) << QList<QRect>{};
}

void TrackingPredictionTest::rule()
{
    QFETCH(QImage, image);
    QFETCH(int, space);
    QFETCH(TrackingRule, trackingRule);
    QFETCH(QList<QRect>, expected);
    // The frame is declared as RGB and converted to the space the thresholds are meant for, so the
    // rule is applied to channels that are already in its own order.
    const TrackingPrediction prediction =
        predictTracking(trackingImage(image, ColourSpace::Rgb, ColourSpace(space)), trackingRule);
    QCOMPARE(trackedPixels(prediction.mask, expected), QList<QRect>());
    // The areas are simply added up, so the rectangles of a row in the table must not overlap; an
    // overlap would be counted twice here although the mask check above would still pass.
    int pixels = 0;
    for (const QRect &r : expected)
        pixels += r.width() * r.height();
    QCOMPARE(prediction.pixels, pixels);
    // The bitmap delivered with the prediction has to equal a separate reduction of its mask, so
    // the two cannot drift apart.
    const Trakeye_image_data_t reduced = reduceToBitmap(prediction.mask);
    QVERIFY(std::equal(std::begin(prediction.bitmap.bitmap), std::end(prediction.bitmap.bitmap),
                       std::begin(reduced.bitmap)));
}

void TrackingPredictionTest::samplePoints_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("painted");     // frame pixels
    QTest::addColumn<QList<QRect>>("expected"); // tracking pixels
    // Tracking pixel (10, 20) is the frame pixel under its centre: (42, 82) of 640 x 480,
    // (21, 41) of 320 x 240, (10, 20) of 160 x 120, (5, 10) of 80 x 60 (which covers 2 x 2).
    QTest::newRow("640 x 480 sample point") << QSize(640, 480) << QRect(42, 82, 1, 1) << QList<QRect>{QRect(10, 20, 1, 1)};
    // Tracking pixel (10, 20) stands for frame pixels x 40..43, y 80..83. Painting four of them
    // without touching (42, 82) tracks nothing, which shows that one pixel is sampled and the
    // block is not averaged.
    QTest::newRow("640 x 480 between") << QSize(640, 480) << QRect(40, 80, 2, 2) << QList<QRect>{};
    QTest::newRow("320 x 240") << QSize(320, 240) << QRect(21, 41, 1, 1) << QList<QRect>{QRect(10, 20, 1, 1)};
    QTest::newRow("320 x 240 between") << QSize(320, 240) << QRect(20, 40, 1, 1) << QList<QRect>{};
    QTest::newRow("160 x 120") << QSize(160, 120) << QRect(10, 20, 1, 1) << QList<QRect>{QRect(10, 20, 1, 1)};
    QTest::newRow("80 x 60") << QSize(80, 60) << QRect(5, 10, 1, 1) << QList<QRect>{QRect(10, 20, 2, 2)};
    // Each axis scales by itself: x 42 is the sample of tracking column 10 alone, while frame row
    // 10 serves tracking rows 20 and 21.
    QTest::newRow("640 x 60") << QSize(640, 60) << QRect(42, 10, 1, 1) << QList<QRect>{QRect(10, 20, 1, 2)};
    // Sizes that don't divide evenly round down. Column 0 samples x 1 and column 1 samples x 4,
    // just right of the painted 0..3; row 0 samples y 1 and row 1 samples y 3, just below the
    // painted 0..1.
    QTest::newRow("opened 500 x 300") << QSize(500, 300) << QRect(0, 0, 4, 2) << QList<QRect>{QRect(0, 0, 1, 1)};
}

void TrackingPredictionTest::samplePoints()
{
    QFETCH(QSize, size);
    QFETCH(QRect, painted);
    QFETCH(QList<QRect>, expected);
    const QImage image = frame(size.width(), size.height(), {{painted, red}});
    // Source and target space are both RGB, so no conversion takes part and a failure points to
    // the choice of sample points.
    const TrackingPrediction prediction = predictTracking(trackingImage(image, ColourSpace::Rgb, ColourSpace::Rgb),
                                                          makeRule(redRanges));
    QCOMPARE(trackedPixels(prediction.mask, expected), QList<QRect>());
}

void TrackingPredictionTest::bitmapReduction()
{
    std::vector<uint8_t> mask(size_t(kTrackingWidth * kTrackingHeight), 0);
    mask[0] = 1;                                        // (0, 0) -> bitmap (0, 0): top bit of byte 0
    // A bitmap row takes 10 bytes with the leftmost pixel in the top bit, so (79, 59) is byte 59 *
    // 10 + 9 = 599, lowest bit.
    mask[size_t(119 * 160 + 159)] = 1;                  // (159, 119) -> (79, 59): bit 0 of byte 599
    // Bitmap pixel (1, 2) covers mask columns 2..3 and rows 4..5. It lands in byte 2 * 10 = 20 as
    // the second bit from the top, 0x40.
    mask[size_t(5 * 160 + 3)] = mask[size_t(4 * 160 + 2)] = 1; // both in (1, 2)
    const Trakeye_image_data_t bitmap = reduceToBitmap(mask);
    QCOMPARE(int(bitmap.bitmap[0]), 0x80);
    QCOMPARE(int(bitmap.bitmap[599]), 0x01);
    QCOMPARE(int(bitmap.bitmap[20]), 0x40);
    // Four mask pixels are set but three bits are expected, because two of them share a bitmap
    // pixel. The total also catches stray bits in bytes not looked at above.
    int set = 0;
    for (uint8_t b : bitmap.bitmap)
        set += __builtin_popcount(b);
    QCOMPARE(set, 3);
    QVERIFY(bitmapBit(bitmap, 2, 1)); // row 2, column 1
    // bitmapBit takes the row first. The swapped position is clear, so mixing up the arguments
    // fails one of these two checks.
    QVERIFY(!bitmapBit(bitmap, 1, 2));
}

void TrackingPredictionTest::agreement()
{
    Trakeye_image_data_t predicted = {}, camera = {};
    predicted.bitmap[0] = 0xC0; // (0, 0) and (1, 0)
    camera.bitmap[0] = 0x60;    // (1, 0) and (2, 0)
    camera.bitmap[599] = 0x01;  // (79, 59)
    const BitmapAgreement a = compareBitmaps(predicted, camera);
    QCOMPARE(a.both, 1);
    QCOMPARE(a.predictedOnly, 1);
    QCOMPARE(a.cameraOnly, 2);
    QCOMPARE(a.neither, 4800 - 4);
    // The overlap counts the tracked pixels only: 1 of 4, where the whole bitmap agrees on 99.9 %.
    QCOMPARE(a.overlapPercent(), 25.0);
    QCOMPARE(a.wholeBitmapPercent(), 100.0 * 4797 / 4800);
    QCOMPARE(compareBitmaps(camera, camera).overlapPercent(), 100.0);
    const Trakeye_image_data_t empty = {};
    QCOMPARE(compareBitmaps(empty, empty).overlapPercent(), 100.0); // nothing tracked: nothing missed
}

void TrackingPredictionTest::overlays()
{
    Trakeye_image_data_t predicted = {}, camera = {};
    predicted.bitmap[0] = 0xC0;
    camera.bitmap[0] = 0x60;
    // The two bytes give one pixel of each kind: column 0 is predicted alone, 1 is in both, 2 is
    // the camera's alone, and 3 is in neither and has to stay transparent so the frame shows
    // through.
    const DiffColours colours;
    const QImage diff = diffImage(predicted, camera);
    QCOMPARE(diff.size(), QSize(80, 60));
    QCOMPARE(diff.pixel(0, 0), colours.predictedOnly);
    QCOMPARE(diff.pixel(1, 0), colours.both);
    QCOMPARE(diff.pixel(2, 0), colours.cameraOnly);
    QCOMPARE(qAlpha(diff.pixel(3, 0)), 0);

    const TrackingPrediction prediction = predictTracking(
        trackingImage(frame(160, 120, {{QRect(10, 20, 2, 1), red}}), ColourSpace::Rgb, ColourSpace::Rgb), makeRule(redRanges));
    // The mask overlay keeps the full 160 x 120 tracking resolution, unlike the 80 x 60 diff.
    // Tracked pixels take the given colour with its alpha, the rest are transparent.
    const QImage mask = maskImage(prediction, qRgba(255, 0, 255, 160));
    QCOMPARE(mask.size(), QSize(160, 120));
    QCOMPARE(mask.pixel(10, 20), qRgba(255, 0, 255, 160));
    QCOMPARE(mask.pixel(11, 20), qRgba(255, 0, 255, 160));
    QCOMPARE(qAlpha(mask.pixel(12, 20)), 0);
}

// The virtual camera is the reference: on its still scene, a frame as the host receives it (any
// of the two sizes whose pixels the tracking image holds) predicts exactly the camera's tracking.
void TrackingPredictionTest::agreesWithVirtualCamera_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("yCbCr");
    QTest::addColumn<TrackingRule>("trackingRule");
    const TrackingRule ball = makeRule({130, 255, 0, 90, 0, 90});
    for (const QSize size : {QSize(160, 120), QSize(640, 480)}) {
        // The size becomes part of the row name, which keeps the rows of the two passes apart in
        // the test output.
        const QByteArray at = QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
        QTest::newRow("ball " + at) << size << false << ball;
        QTest::newRow("wall, noise filter " + at) << size << false << makeRule({120, 170, 110, 160, 90, 140}, false, 3);
        QTest::newRow("inverted in a window " + at) << size << false << makeRule({130, 255, 0, 90, 0, 90}, true, 2, {30, 40, 120, 100});
        QTest::newRow("YCbCr " + at) << size << true << makeRule({150, 255, 0, 255, 0, 120});
    }
}

void TrackingPredictionTest::agreesWithVirtualCamera()
{
    QFETCH(QSize, size);
    QFETCH(bool, yCbCr);
    QFETCH(TrackingRule, trackingRule);
    const sim::Scene scene;
    sim::SensorSettings settings;
    settings.yCbCr = yCbCr;
    // Both captures below use the same time, so they show the same moment of the scene. With
    // different times the ball could sit elsewhere and the masks would differ for no fault of the
    // prediction.
    const double t = 1.7;
    // The camera tracks on its own 160 x 120 capture, while the prediction gets the frame in the
    // size under test. Equal results therefore also confirm the sample points.
    const sim::Image tracking = sim::asReceived(sim::captureFrame(scene, settings, t, 3, 0, 0, 160, 120, true));
    const sim::Image sent = sim::asReceived(sim::captureFrame(scene, settings, t, 4, 0, 0, size.width(), size.height(), true));
    QImage received(sent.width, sent.height, QImage::Format_RGB32);
    for (int y = 0; y < sent.height; ++y)
        for (int x = 0; x < sent.width; ++x) {
            const uint8_t *p = sent.pixel(x, y);
            // The three channels are copied as they come. In YCbCr mode the red, green and blue
            // places of the QRgb hold Cr, Y and Cb.
            received.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    const std::array<int, 6> &r = trackingRule.thresholds;
    const std::array<int, 4> &w = trackingRule.window;
    const sim::TrackingResult camera = sim::track(tracking, sim::TrackingWindow{w[0], w[1], w[2], w[3]},
                                                  sim::Thresholds{r[0], r[1], r[2], r[3], r[4], r[5]},
                                                  trackingRule.inverted, trackingRule.noiseFilter);
    // The frame carries Cr, Y, Cb already when the camera is in YCbCr mode.
    const ColourSpace space = yCbCr ? ColourSpace::YCbCr : ColourSpace::Rgb;
    // The same space is passed as source and target, so nothing is converted; converting Cr, Y, Cb
    // values a second time would spoil them.
    const TrackingPrediction prediction = predictTracking(trackingImage(received, space, space), trackingRule);
    // Two empty masks would agree as well, so the comparison counts for something only when the
    // camera tracked a fair number of pixels.
    QVERIFY2(camera.pixels > 50, qPrintable(QString::number(camera.pixels))); // the rule selects something
    QCOMPARE(prediction.pixels, camera.pixels);
    QVERIFY(prediction.mask == camera.mask);
    // 600 bytes are 80 * 60 bits. The explicit length keeps zero bytes from ending the comparison
    // early.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(prediction.bitmap.bitmap), 600),
             QByteArray(reinterpret_cast<const char *>(camera.bitmap.bytes.data()), 600));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it; without that the program does not link.
QTEST_MAIN(TrackingPredictionTest)
#include "tst_trackingprediction.moc"
