// A step test's sequence against a stand-in for the pages: the order of its steps, its ends
// (settled, the time limit, nothing to measure, Cancel at a step or while recording, a failed
// step, a stream that stops by itself), that the camera is put back every time, and a series of
// runs with their own gains that puts it back once.
#include "fakesteplink.h"
#include "steptest.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// QSignalSpy stores the arguments of finished as QVariants, and the tests read them back with
// value<StepTest::Result>(), which needs the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(StepTest::Result)

namespace {
// The axis 0 and the pulse 1700 go with start(0, 200); other arguments would need another list.
const QStringList fullRun{"prepare 0", "park 0 1700", "gains", "automatic", "stream", "stop", "restore"};
} // namespace

class TestStepTest : public QObject
{
    Q_OBJECT
private slots:
    void settles();
    void timeLimit();
    void ends_data();
    void ends();
    void nothingToMeasure_data();
    void nothingToMeasure();
    void series();
};

void TestStepTest::settles()
{
    FakeStepLink link;
    StepTest test(&link);
    link.test = &test;
    QSignalSpy finished(&test, &StepTest::finished);
    test.start(0, 200);
    QVERIFY(test.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 10000);
    QCOMPARE(link.calls, fullRun);
    QCOMPARE(finished.size(), 1);
    const auto result = finished[0][0].value<StepTest::Result>();
    QCOMPARE(result.end, StepTest::End::Settled);
    QVERIFY(result.figures.settled);
    QCOMPARE(result.samples.first().error, 21.0);
    QCOMPARE(result.proportional, 400);
}

void TestStepTest::timeLimit()
{
    FakeStepLink link;
    link.error = [](double t) { return 10 * std::cos(2 * M_PI * t); }; // swings for good
    StepTest test(&link);
    link.test = &test;
    QSignalSpy finished(&test, &StepTest::finished);
    QElapsedTimer clock;
    clock.start();
    test.start(0, 200);
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 20000);
    QVERIFY(clock.elapsed() >= 5000);
    QCOMPARE(link.calls, fullRun);
    QCOMPARE(finished.size(), 1);
    const auto result = finished[0][0].value<StepTest::Result>();
    QCOMPARE(result.end, StepTest::End::TimedOut);
    QVERIFY(!result.figures.settled && !result.cutShort);
}

void TestStepTest::ends_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("cancelAtPark");
    QTest::addColumn<int>("cancelAfterPackets");
    QTest::addColumn<double>("streamStops");
    QTest::addColumn<QStringList>("calls");
    const QStringList early{"prepare 0", "park 0 1700", "restore"};
    QTest::newRow("refused") << "prepare 0" << false << -1 << -1.0 << QStringList{"prepare 0"};
    QTest::newRow("parking fails") << "park 0 1700" << false << -1 << -1.0 << early;
    QTest::newRow("the stream fails to start") << "stream" << false << -1 << -1.0
                                               << QStringList{"prepare 0", "park 0 1700", "gains", "automatic",
                                                              "stream", "restore"};
    QTest::newRow("Cancel while parking") << "" << true << -1 << -1.0 << early;
    QTest::newRow("Cancel while recording") << "" << false << 3 << -1.0 << fullRun;
    QTest::newRow("the stream stops by itself") << "" << false << -1 << 0.05
                                                << QStringList{"prepare 0", "park 0 1700", "gains", "automatic",
                                                               "stream", "restore"};
}

void TestStepTest::ends()
{
    QFETCH(QString, failAt);
    QFETCH(bool, cancelAtPark);
    QFETCH(int, cancelAfterPackets);
    QFETCH(double, streamStops);
    QFETCH(QStringList, calls);
    FakeStepLink link;
    link.error = [](double) { return 21.0; }; // never settles by itself within the test
    link.failAt = failAt;
    link.stopStreamAfter = streamStops;
    StepTest test(&link);
    link.test = &test;
    if (cancelAtPark)
        link.duringPark = [&test] { test.cancel(); };
    QSignalSpy finished(&test, &StepTest::finished);
    QSignalSpy running(&test, &StepTest::runningChanged);
    test.start(0, 200);
    if (cancelAfterPackets >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(link.packetsSent() >= cancelAfterPackets, 5000);
        test.cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 3000);
    QCOMPARE(link.calls, calls);
    QCOMPARE(finished.size(), 0); // no figures for a run that did not run its course
    QCOMPARE(running.size(), failAt == QLatin1String("prepare 0") ? 0 : 2);
}

void TestStepTest::nothingToMeasure_data()
{
    QTest::addColumn<bool>("fillsFrame");
    QTest::addColumn<double>("error");
    QTest::newRow("the target fills the frame") << true << 0.0;
    QTest::newRow("the error never leaves the band") << false << 1.0;
}

// Half a second tells: the run ends then, with the figures saying why there is nothing to read.
void TestStepTest::nothingToMeasure()
{
    QFETCH(bool, fillsFrame);
    QFETCH(double, error);
    FakeStepLink link;
    link.fillFrame = fillsFrame;
    link.error = [error](double) { return error; };
    StepTest test(&link);
    link.test = &test;
    QSignalSpy finished(&test, &StepTest::finished);
    test.start(0, 200);
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 10000);
    QCOMPARE(link.calls, fullRun);
    QCOMPARE(finished.size(), 1);
    const auto result = finished[0][0].value<StepTest::Result>();
    QCOMPARE(result.end, StepTest::End::NothingToMeasure);
    QCOMPARE(result.fillsFrame, fillsFrame);
    QVERIFY(!result.figures.settled);
    QVERIFY(!measuredStep(result));
    QVERIFY2(result.samples.last().seconds < StepTest::longestSeconds - 1, "it waited for the time limit");
}

void TestStepTest::series()
{
    FakeStepLink link;
    // Gains of 0 leave the error where the park put it; others bring it back.
    link.error = [&link](double t) { return link.applied.proportional == 0 ? 21 : 21 * std::exp(-t / 0.1); };
    StepTest test(&link);
    link.test = &test;
    QSignalSpy finished(&test, &StepTest::finished);
    QSignalSpy ended(&test, &StepTest::ended);
    QVERIFY(test.beginSeries(0));
    test.start(0, 200); // a single test waits for the series to end
    QVERIFY(!test.isRunning());
    test.runTrial(200, {600, 0}, 5);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    test.runTrial(-200, {0, 0}, 0.6); // never settles: the run's own limit ends it
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
    QVERIFY(test.endSeries());
    QCOMPARE(link.calls, QStringList({"prepare 0", "park 0 1700", "gains 600 0", "automatic", "stream", "stop",
                                      "park 0 1300", "gains 0 0", "automatic", "stream", "stop", "restore"}));
    QCOMPARE(ended[0][0].value<StepTest::End>(), StepTest::End::Settled);
    QCOMPARE(ended[1][0].value<StepTest::End>(), StepTest::End::TimedOut);
    QCOMPARE(finished.size(), 2);
    const auto stuck = finished[1][0].value<StepTest::Result>();
    QCOMPARE(stuck.proportional, 0);
    QVERIFY(stuck.cutShort); // stopped by its own limit, not the step test's 5 s
    QVERIFY(stuck.samples.last().seconds < 1.5);
    QCOMPARE(link.applied, PdGains({400, 100})); // the restore put the user's gains back
    QVERIFY(!test.endSeries());                  // once
}

// The fake's QTimer needs an application object and its event dispatcher, which this main
// provides.
QTEST_MAIN(TestStepTest)
#include "tst_steptest.moc"
