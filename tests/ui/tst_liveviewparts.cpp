// The parts of Live View that need no camera: the tracked region's box and centroid from a bitmap
// and their marks over the bitmap layer, and the frames a second.

#include "bitmapregion.h"
#include "ratemeter.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QtTest>

namespace {

Trakeye_image_data_t bitmapOf(const QList<QPoint> &pixels)
{
    Trakeye_image_data_t bitmap = {};
    for (const QPoint &p : pixels)
        setBitmapBit(bitmap, p.y(), p.x());
    return bitmap;
}

} // namespace

class LiveViewPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void region_data();
    void region();
    void marker();
    void rate_data();
    void rate();
};

void LiveViewPartsTest::region_data()
{
    QTest::addColumn<QList<QPoint>>("pixels");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QPointF>("centroid");
    QTest::newRow("none") << QList<QPoint>{} << 0 << QRect() << QPointF();
    QTest::newRow("corner pixel") << QList<QPoint>{{0, 0}} << 1 << QRect(0, 0, 1, 1) << QPointF(0.5, 0.5);
    QTest::newRow("last pixel") << QList<QPoint>{{79, 59}} << 1 << QRect(79, 59, 1, 1) << QPointF(79.5, 59.5);
    // Three pixels: the box spans them, the centroid is the mean of their centres.
    QTest::newRow("three") << QList<QPoint>{{10, 20}, {14, 20}, {12, 26}} << 3 << QRect(10, 20, 5, 7)
                           << QPointF(12.5, 22.5);
}

void LiveViewPartsTest::region()
{
    QFETCH(QList<QPoint>, pixels);
    QFETCH(int, count);
    QFETCH(QRect, box);
    QFETCH(QPointF, centroid);
    const BitmapRegion r = bitmapRegion(bitmapOf(pixels));
    QCOMPARE(r.pixels, count);
    QCOMPARE(r.box, box);
    QCOMPARE(r.centroid, centroid);
}

void LiveViewPartsTest::marker()
{
    QGraphicsScene scene;
    auto *bitmapItem = scene.addPixmap(QPixmap(80, 60));
    bitmapItem->setTransform(QTransform::fromScale(2, 2)); // over a 160 x 120 frame
    bitmapItem->setOpacity(0.5);
    RegionMarker marker(bitmapItem, nullptr);
    QVERIFY(!marker.isShown());
    marker.show(bitmapRegion(bitmapOf({{10, 20}, {14, 20}, {12, 26}})));
    QVERIFY(marker.isShown());
    QCOMPARE(marker.box(), QRectF(10, 20, 5, 7));
    QCOMPARE(marker.centre(), QPointF(12.5, 22.5));
    // In frame pixels the box follows the layer's scale, at full strength over the half-transparent bitmap.
    QGraphicsItem *box = scene.itemAt(QPointF(20, 47), QTransform());
    QVERIFY(box && box != bitmapItem);
    QCOMPARE(box->mapRectToScene(marker.box()), QRectF(20, 40, 10, 14));
    QCOMPARE(box->effectiveOpacity(), 1.0);
    marker.show(bitmapRegion(bitmapOf({})));
    QVERIFY(!marker.isShown());
}

void LiveViewPartsTest::rate_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<double>("rate");
    QTest::newRow("none") << QList<qint64>{} << 0.0;
    QTest::newRow("one") << QList<qint64>{100} << 0.0;
    QTest::newRow("two a half second apart") << QList<qint64>{100, 600} << 2.0;
    // A window of 5 intervals: the slow start is forgotten once six faster events follow.
    QTest::newRow("window") << QList<qint64>{0, 5000, 5250, 5500, 5750, 6000, 6250} << 4.0;
}

void LiveViewPartsTest::rate()
{
    QFETCH(QList<qint64>, times);
    QFETCH(double, rate);
    RateMeter meter(5);
    for (qint64 t : times)
        meter.add(t);
    QCOMPARE(meter.rate(), rate);
    meter.reset();
    QCOMPARE(meter.rate(), 0.0);
}

QTEST_MAIN(LiveViewPartsTest)
#include "tst_liveviewparts.moc"
