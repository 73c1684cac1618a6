// The packet store: its two bounds, time lookups and the plot's points against every packet.
#include "packethistory.h"
#include "packets.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {
Trakeye_tracking_data_t tracking(int x, int y = 0)
{
    return trackingPacket(x, y, 0, 0);
}

Trakeye_statistics_data_t statistics(int red)
{
    return statisticsPacket(red);
}
} // namespace

class TestPacketHistory : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheLastHour();
    void keepsTwoMillionPackets();
    void dropsTheOlderKindFirst();
    void findsPacketsByTime();
    void pointsSumUpEveryPacket_data();
    void pointsSumUpEveryPacket();
};

void TestPacketHistory::keepsTheLastHour()
{
    PacketHistory history;
    // Ten packets a second for 3700 s: the first 100 s go, an hour stays.
    for (int i = 0; i <= 37000; ++i)
        history.addTracking(i / 10.0, tracking(i % 160));
    QCOMPARE(history.lastSeconds(), 3700.0);
    QCOMPARE(history.firstSeconds(), 100.0);
    QCOMPARE(history.count(PacketHistory::Tracking), 36001);
    QCOMPARE(history.sample(PacketHistory::Tracking, 0).values[0], 1000 % 160);
}

void TestPacketHistory::keepsTwoMillionPackets()
{
    PacketHistory history;
    const int extra = 1000;
    for (int i = 0; i < PacketHistory::keptPackets + extra; ++i)
        history.addTracking(i / 1000.0, tracking(i & 0xffff));
    QCOMPARE(history.size(), PacketHistory::keptPackets);
    QCOMPARE(history.sample(PacketHistory::Tracking, 0).values[0], extra);
    QCOMPARE(history.firstSeconds(), extra / 1000.0);
}

void TestPacketHistory::dropsTheOlderKindFirst()
{
    PacketHistory history(3600, 4);
    history.addStatistics(1, statistics(10));
    history.addTracking(2, tracking(20));
    history.addTracking(3, tracking(30));
    history.addStatistics(4, statistics(40));
    history.addTracking(5, tracking(50)); // the statistics packet at 1 s goes
    QCOMPARE(history.size(), 4);
    QCOMPARE(history.count(PacketHistory::Statistics), 1);
    QCOMPARE(history.firstSeconds(), 2.0);
    history.addStatistics(6, statistics(60)); // then the tracking packet at 2 s
    QCOMPARE(history.count(PacketHistory::Tracking), 2);
    QCOMPARE(history.firstSeconds(), 3.0);
    history.clear();
    QVERIFY(history.isEmpty());
    QCOMPARE(history.lastSeconds(), 0.0);
}

void TestPacketHistory::findsPacketsByTime()
{
    PacketHistory history;
    history.addTracking(1.0, tracking(10));
    history.addTracking(2.0, tracking(20));
    history.addTracking(1.5, tracking(30)); // late: kept at the newest time
    QCOMPARE(history.sample(PacketHistory::Tracking, 2).seconds, 2.0);
    QVERIFY(!history.at(PacketHistory::Tracking, 0.5));
    QCOMPARE(history.at(PacketHistory::Tracking, 1.7)->values[0], 10);
    QCOMPARE(history.at(PacketHistory::Tracking, 9)->values[0], 30);
    QVERIFY(!history.at(PacketHistory::Statistics, 9));
    QCOMPARE(history.lowerBound(PacketHistory::Tracking, 1.2), 1);
}

void TestPacketHistory::pointsSumUpEveryPacket_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("dropped"); // packets pushed out of a store bounded to `packets`
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("bursts"); // packets come in bursts of 1000 with gaps between, not evenly
    QTest::newRow("few: every packet") << 300 << 0 << 0.0 << 1e9 << 500 << false;
    QTest::newRow("many: columns") << 100000 << 0 << 0.0 << 1e5 << 700 << false;
    QTest::newRow("a span inside") << 100000 << 0 << 1234.5 << 5678.9 << 333 << false;
    QTest::newRow("after drops, blocks cut at the front") << 50000 << 12345 << 0.0 << 7e4 << 100 << false;
    QTest::newRow("one column") << 9000 << 77 << 10.0 << 8000.0 << 1 << false;
    QTest::newRow("bursts: empty and single-packet columns") << 30000 << 0 << 0.0 << 320.0 << 1000 << true;
    QTest::newRow("a span ending past the newest") << 20000 << 0 << 5000.0 << 3e4 << 640 << false;
}

void TestPacketHistory::pointsSumUpEveryPacket()
{
    QFETCH(int, packets);
    QFETCH(int, dropped);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, columns);
    QFETCH(bool, bursts);
    PacketHistory history(1e9, packets);
    QRandomGenerator random(42);
    QVector<double> times, values;
    for (int i = 0; i < packets + dropped; ++i) {
        const double t = bursts ? (i / 1000) * 10 + (i % 1000) * 0.001 : i + random.bounded(0.5);
        const int v = random.bounded(-1000, 1000);
        history.addTracking(t, tracking(0, v));
        times << t;
        values << v;
    }
    times.remove(0, dropped);
    values.remove(0, dropped);

    QVector<QPointF> points;
    double low = INFINITY, high = -INFINITY;
    history.points(PacketHistory::CentroidY, from, to, columns, &points, &low, &high);

    // What the plot must show: the packets inside, with the one just outside each end.
    const qsizetype begin = std::lower_bound(times.begin(), times.end(), from) - times.begin();
    const qsizetype end = std::upper_bound(times.begin(), times.end(), to) - times.begin();
    QCOMPARE(low, *std::min_element(values.begin() + begin, values.begin() + end));
    QCOMPARE(high, *std::max_element(values.begin() + begin, values.begin() + end));
    QVector<QPointF> expected;
    if (begin > 0)
        expected << QPointF(times[begin - 1], values[begin - 1]);
    if (end - begin <= 2 * columns) {
        for (qsizetype i = begin; i < end; ++i)
            expected << QPointF(times[i], values[i]);
    } else {
        // Each column's stretch of time, its packets' lowest and highest value.
        qsizetype a = begin;
        for (int c = 0; c < columns; ++c) {
            qsizetype b = a;
            while (b < end && (c + 1 == columns || times[b] < from + (to - from) * (c + 1) / columns))
                ++b;
            if (b - a == 1)
                expected << QPointF(times[a], values[a]);
            else if (b > a)
                expected << QPointF(times[a], *std::min_element(values.begin() + a, values.begin() + b))
                         << QPointF(times[b - 1], *std::max_element(values.begin() + a, values.begin() + b));
            a = b;
        }
    }
    if (end < times.size())
        expected << QPointF(times[end], values[end]);
    QCOMPARE(points, expected);
}

QTEST_APPLESS_MAIN(TestPacketHistory)
#include "tst_packethistory.moc"
