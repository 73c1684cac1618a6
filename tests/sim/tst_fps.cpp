// The virtual camera's stream frame rate (--fps): the sensor's 30 frames a second by default, a
// slower or faster rate on request, no limit with 0; and the option's wrong values.
#include "simprocess.h"
#include "trakeye.h"

#include <QElapsedTimer>

class TestSimFps : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void frameRate_data();
    void frameRate();
    void wrongValues_data();
    void wrongValues();
};

void TestSimFps::cleanup()
{
    SimProcess::disconnectClient();
}

void TestSimFps::frameRate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("atLeastMs"); // the frames' spacing: the first packet comes at once
    QTest::addColumn<int>("atMostMs");  // far below what the sensor's rate would take
    QTest::newRow("default 30") << QStringList() << 16 << 450 << 60000;
    QTest::newRow("10") << QStringList{"--fps", "10"} << 6 << 450 << 60000;
    QTest::newRow("0, no limit") << QStringList{"--fps", "0"} << 900 << 0 << 15000;
    QTest::newRow("300, above the sensor") << QStringList{"--fps", "300"} << 600 << 1800 << 15000;
}

void TestSimFps::frameRate()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, packets);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    SimProcess sim(arguments);
    QVERIFY(sim.started());
    QVERIFY(sim.connectClient());

    Trakeye_tracking_data_t first = {}, last = {};
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.trackColor(), 0);
    QCOMPARE(camera.getTypeTDataPacket(&first), 0);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i < packets; ++i)
        QCOMPARE(camera.getTypeTDataPacket(&last), 0);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(camera.idleCamera(), 0);
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString("%1 ms").arg(elapsed)));
    // Faster than the sensor the packets still track the ball.
    QVERIFY(last.pixels > 0);
}

void TestSimFps::wrongValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("negative") << "-1";
    QTest::newRow("not a number") << "fast";
    QTest::newRow("infinite") << "inf";
}

void TestSimFps::wrongValues()
{
    QFETCH(QString, value);
    SimProcess sim({"--fps", value});
    QVERIFY(sim.hasEnded(10000));
    QCOMPARE(sim.process.exitCode(), 2);
    QVERIFY(sim.process.readAllStandardError().contains("--fps"));
}

QTEST_GUILESS_MAIN(TestSimFps)
#include "tst_fps.moc"
