// The virtual camera's servo loop: with automatic pan or tilt on, each tracking frame moves the
// servo by a PD step of the gains set with PP or TP, and the view follows. The camera looks at a
// still picture of a red disc with a servo parked off the centre, as a step test does.
#include "simprocess.h"
#include "targetpicture.h"
#include "trakeye.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {
constexpr int centre[2] = {80, 60};                       // of the 160 x 120 tracking image
constexpr double microsecondsPerPixel[2] = {9.375, 12.5}; // 750 us move the view 320 / 240 of 640 / 480
constexpr int offset = 200;                               // us from the centre where the servo is parked
} // namespace

class TestSimServoLoop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void steps_data();
    void steps();

private:
    QTemporaryDir folder;
    std::unique_ptr<SimProcess> sim;
};

void TestSimServoLoop::initTestCase()
{
    const QString picture = writeTargetPicture(folder.path());
    QVERIFY(!picture.isEmpty());
    sim = std::make_unique<SimProcess>(QStringList{"--scene", picture});
    QVERIFY(sim->started());
    QVERIFY(sim->connectClient());
}

void TestSimServoLoop::cleanupTestCase()
{
    SimProcess::disconnectClient();
    sim.reset();
}

void TestSimServoLoop::steps_data()
{
    QTest::addColumn<int>("servo"); // 0 pan, 1 tilt
    QTest::addColumn<int>("proportional");
    QTest::addColumn<int>("derivative");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("pan 400/100") << 0 << 400 << 100 << false;
    QTest::newRow("tilt 400/100") << 1 << 400 << 100 << false;
    QTest::newRow("pan 1000/100: past the centre") << 0 << 1000 << 100 << false;
    QTest::newRow("tilt 250/0: slower") << 1 << 250 << 0 << false;
    QTest::newRow("pan reversed") << 0 << 400 << 100 << true;
}

void TestSimServoLoop::steps()
{
    QFETCH(int, servo);
    QFETCH(int, proportional);
    QFETCH(int, derivative);
    QFETCH(bool, reversed);
    QCOMPARE(camera.reset(), 0);
    const int *t = targetThresholds;
    QCOMPARE(camera.setTrackingParameters(t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    QCOMPARE(camera.setServoPosition(servo, 1, 1500 + offset), 0);
    QCOMPARE(servo == 0 ? camera.automaticPanParameters(proportional, derivative)
                        : camera.automaticTiltParameters(proportional, derivative),
             0);
    QCOMPARE(servo == 0 ? camera.automaticPan(1, reversed) : camera.automaticTilt(1, reversed), 0);
    QCOMPARE(camera.trackColor(), 0);
    QVector<int> errors;
    Trakeye_tracking_data_t data{};
    for (int frame = 0; frame < 60; ++frame) {
        QCOMPARE(camera.getTypeTDataPacket(&data), 0);
        if (data.pixels == 0)
            break; // the disc has left the view
        errors << (servo == 0 ? data.mx : data.my) - centre[servo];
        QVERIFY(std::abs((servo == 0 ? data.my : data.mx) - centre[1 - servo]) <= 1); // the other axis stays
    }
    QCOMPARE(camera.idleCamera(), 0);
    const QString trace = QStringLiteral("errors: %1").arg(
        [&] { QStringList s; for (int e : errors) s << QString::number(e); return s.join(' '); }());
    QVERIFY2(errors.size() >= 2, qPrintable(trace));

    // The view starts where the parked servo points it: the offset in tracking pixels.
    const double first = errors[0];
    QVERIFY2(std::abs(std::abs(first) - offset / microsecondsPerPixel[servo]) <= 1.5, qPrintable(trace));
    // The first step moves the servo by (P e + D (e - 0)) / 1000 of the full correction.
    const double step = (proportional + derivative) / 1000.0 * first * (reversed ? -1 : 1);
    QVERIFY2(std::abs(errors[1] - (first - step)) <= 1.5, qPrintable(trace));
    if (reversed) {
        // Steered away: the error grows until the disc leaves the view or the servo's end stops it.
        for (int i = 1; i < errors.size(); ++i)
            QVERIFY2(std::abs(errors[i]) >= std::abs(errors[i - 1]), qPrintable(trace));
        QVERIFY2(errors.size() < 60 || std::abs(errors.last()) > 3 * std::abs(first), qPrintable(trace));
        return;
    }
    // Steered back: the view comes to rest on the disc.
    for (int i = errors.size() - 10; i < errors.size(); ++i)
        QVERIFY2(std::abs(errors[i]) <= 2, qPrintable(trace));
    QCOMPARE(camera.getServoPosition(servo) != 1500 + offset, true);
}

QTEST_GUILESS_MAIN(TestSimServoLoop)
#include "tst_servoloop.moc"
