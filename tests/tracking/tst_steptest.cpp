// A step test's sequence against a stand-in for the pages: the order of its steps, its ends
// (settled, the time limit, Cancel at a step or while recording, a failed step, a stream that
// stops by itself) and that the camera is put back every time.
#include "steptest.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>

// QSignalSpy stores the arguments of finished as QVariants, and the tests read them back with
// value<StepTest::Result>(), which needs the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(StepTest::Result)

namespace {
// Plays the pages: each step is logged; tracking packets come every 33 ms from `error(t)`.
class FakeLink : public StepTestLink
{
public:
    QStringList calls;
    QString failAt;                  // the step that fails
    std::function<void()> duringPark; // runs inside park's wait, as a click would
    // By default the error decays from 21 px and is down to 2 px at 0.1 ln 10.5 = 0.235 s, so a
    // run can settle quickly.
    std::function<double(double)> error = [](double t) { return 21 * std::exp(-t / 0.1); };
    double stopStreamAfter = -1; // seconds, as a pulled cable would
    // Set after construction, because StepTest takes the link's address first. It must be set
    // before start(): the packet timer calls through it unchecked.
    StepTest *test = nullptr;

    FakeLink()
    {
        packets.setInterval(33);
        QObject::connect(&packets, &QTimer::timeout, [this] {
            // Time is counted in frames and not read from a clock, so a late timer on a busy
            // machine leaves the error series unchanged.
            const double t = 0.033 * sent++; // the frames' times
            // With 0.05 the frames at 0 and 0.033 s are delivered and the one at 0.066 s ends the
            // stream instead. Nothing is logged here, so a "stop" in the calls can only come from
            // stopTracking().
            if (stopStreamAfter >= 0 && t >= stopStreamAfter) {
                streaming = false;
                packets.stop();
                return;
            }
            Trakeye_tracking_data_t data{};
            // Whole pixels about the centre (80, 60): at 0.033 s the default error is 15.1, so mx
            // is 95. The tilt error stays 0.
            data.mx = int(std::lround(80 + error(t)));
            data.my = 60;
            data.pixels = 100;
            test->trackingPacket(t, data);
        });
    }
    bool step(const QString &name)
    {
        // Logged before the outcome is decided, so a failing step still shows in the calls.
        calls << name;
        return name != failAt;
    }
    bool prepare(int axis) override { return step(QStringLiteral("prepare %1").arg(axis)); }
    bool park(int axis, int pulse) override
    {
        // Runs before the step is logged and before its result is returned. Park still succeeds
        // after a Cancel here, so the test object has to notice the Cancel by itself.
        if (duringPark)
            duringPark();
        return step(QStringLiteral("park %1 %2").arg(axis).arg(pulse));
    }
    bool applyGains(int, int *p, int *d, bool *reversed) override
    {
        *p = 400;
        *d = 100;
        *reversed = false;
        return step(QStringLiteral("gains"));
    }
    bool automaticOn(int) override { return step(QStringLiteral("automatic")); }
    bool startTracking() override
    {
        // A refused start leaves the timer stopped and trackingRuns() false, so no packet follows
        // it.
        if (!step(QStringLiteral("stream")))
            return false;
        streaming = true;
        sent = 0;
        packets.start();
        return true;
    }
    bool trackingRuns() const override { return streaming; }
    void stopTracking() override
    {
        step(QStringLiteral("stop"));
        streaming = false;
        packets.stop();
    }
    void restore() override { step(QStringLiteral("restore")); }

private:
    bool streaming = false;
    QTimer packets;
    int sent = 0;
};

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
};

// The normal course: every step once and in order, then one finished signal. The first sample is
// 21 because the frame at t = 0 carries mx = 101, and 400 is what applyGains() handed out.
void TestStepTest::settles()
{
    FakeLink link;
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
    FakeLink link;
    link.error = [](double t) { return 10 * std::cos(2 * M_PI * t); }; // swings for good
    StepTest test(&link);
    link.test = &test;
    QSignalSpy finished(&test, &StepTest::finished);
    // Started before the run, so the 5000 ms lower bound also covers the steps ahead of the
    // recording; the 20 s wait leaves room for a slow machine.
    QElapsedTimer clock;
    clock.start();
    test.start(0, 200);
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 20000);
    QVERIFY(clock.elapsed() >= 5000);
    QCOMPARE(link.calls, fullRun);
    QCOMPARE(finished.size(), 1);
    const auto result = finished[0][0].value<StepTest::Result>();
    QCOMPARE(result.end, StepTest::End::TimedOut);
    QVERIFY(!result.figures.settled);
}

// In the rows -1 switches off cancelAfterMs or streamStops, and an empty failAt matches no step's
// name. A run refused at prepare expects no restore; each later end does. "stop" is expected only
// where a stream is still running at the end.
void TestStepTest::ends_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("cancelAtPark");
    QTest::addColumn<int>("cancelAfterMs");
    QTest::addColumn<double>("streamStops");
    QTest::addColumn<QStringList>("calls");
    const QStringList early{"prepare 0", "park 0 1700", "restore"};
    QTest::newRow("refused") << "prepare 0" << false << -1 << -1.0 << QStringList{"prepare 0"};
    QTest::newRow("parking fails") << "park 0 1700" << false << -1 << -1.0 << early;
    QTest::newRow("the stream fails to start") << "stream" << false << -1 << -1.0
                                               << QStringList{"prepare 0", "park 0 1700", "gains", "automatic",
                                                              "stream", "restore"};
    QTest::newRow("Cancel while parking") << "" << true << -1 << -1.0 << early;
    QTest::newRow("Cancel while recording") << "" << false << 100 << -1.0 << fullRun;
    QTest::newRow("the stream stops by itself") << "" << false << -1 << 0.05
                                                << QStringList{"prepare 0", "park 0 1700", "gains", "automatic",
                                                               "stream", "restore"};
}

void TestStepTest::ends()
{
    QFETCH(QString, failAt);
    QFETCH(bool, cancelAtPark);
    QFETCH(int, cancelAfterMs);
    QFETCH(double, streamStops);
    QFETCH(QStringList, calls);
    FakeLink link;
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
    if (cancelAfterMs >= 0) {
        // qWait keeps the event loop turning, so packets arrive meanwhile. The row expects the
        // full list of calls, so the stream must have started within these 100 ms.
        QTest::qWait(cancelAfterMs);
        test.cancel();
    }
    // Shorter than the 5 s that timeLimit() requires of a run, so a Cancel that had no effect
    // cannot pass by running into the time limit.
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), 3000);
    QCOMPARE(link.calls, calls);
    QCOMPARE(finished.size(), 0); // no figures for a run that did not run its course
    // A run refused at prepare never counts as running; the others change once to running and once
    // back.
    QCOMPARE(running.size(), failAt == QLatin1String("prepare 0") ? 0 : 2);
}

// The fake's QTimer needs an application object and its event dispatcher, which this main
// provides.
QTEST_MAIN(TestStepTest)
#include "tst_steptest.moc"
