// The step-response figures against hand-made error series with known figures, and the tracking
// error they are figures of.
#include "packets.h"
#include "stepresponse.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr double none = -1; // a figure that has no meaning for the series (NaN expected)

QVector<StepSample> series(const QVector<double> &errors, double interval = 0.1)
{
    QVector<StepSample> samples;
    for (int i = 0; i < errors.size(); ++i)
        samples.append({i * interval, errors[i]});
    return samples;
}

QVector<StepSample> sampled(double seconds, const std::function<double(double)> &error)
{
    QVector<StepSample> samples;
    for (int i = 0; i * 0.1 <= seconds + 1e-9; ++i)
        samples.append({i * 0.1, error(i * 0.1)});
    return samples;
}

void compareFigure(double actual, double expected, double within, const char *what)
{
    if (expected == none)
        QVERIFY2(std::isnan(actual), qPrintable(QStringLiteral("%1: %2, expected none").arg(what).arg(actual)));
    else
        QVERIFY2(std::abs(actual - expected) <= within,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(actual).arg(expected)));
}
} // namespace

class TestStepResponse : public QObject
{
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void trackingError_data();
    void trackingError();
};

void TestStepResponse::trackingError_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("tilt");
    QTest::newRow("centre") << 80 << 60 << 0 << 0;
    QTest::newRow("top left corner") << 0 << 0 << -80 << -60;
    QTest::newRow("bottom right corner") << 159 << 119 << 79 << 59;
    QTest::newRow("right of and above the centre") << 100 << 50 << 20 << -10;
}

// The centroid's distance from the centre of the 160 x 120 tracking image, each axis on its own.
void TestStepResponse::trackingError()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, pan);
    QFETCH(int, tilt);
    const Trakeye_tracking_data_t data = trackingPacket(x, y, 100, 50);
    QCOMPARE(::trackingError(data, 0), pan);
    QCOMPARE(::trackingError(data, 1), tilt);
}

void TestStepResponse::figures_data()
{
    QTest::addColumn<QVector<StepSample>>("samples");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<double>("overshoot");
    QTest::addColumn<double>("rise");
    QTest::addColumn<double>("settling");
    QTest::addColumn<double>("final");
    QTest::addColumn<bool>("known"); // false: the other figures of a run that never settled are what they are
    QTest::addColumn<bool>("noStep");
    QTest::addColumn<double>("endOff"); // the furthest from the centre over the last half second

    // Past zero by 5 of the 20 pixels; the last sample outside 2 px is -3 at 0.5 s. Rise from 18
    // (0.025 s, between 20 and 12) to 2 (0.225 s, between 4 and -4).
    QVector<double> under{20, 12, 4, -4, -5, -3, -1, 0.5, 1, 0.5};
    under.append(QVector<double>(11, 0));
    QTest::newRow("underdamped") << series(under) << true << 25.0 << 0.2 << 0.6 << 0.0 << true << false
                                << 0.0;

    // 20 e^(-t / 0.3): no overshoot; within 2 px from 0.3 ln 10 = 0.69 s, so from the sample at
    // 0.7 s; 10 % to 90 % from 0.3 ln(20/18) = 0.032 s to 0.69 s (between samples: a little later).
    QTest::newRow("overdamped") << sampled(3, [](double t) { return 20 * std::exp(-t / 0.3); }) << true << 0.0
                                << 0.66 << 0.7 << 0.0 << true << false << 0.0;

    // Comes to rest 3 px off the centre: that is the steady-state error, and the step is 17 px
    // (10 % at 18.3 px, 0.019 s; 90 % at 4.7 px, 0.252 s).
    QTest::newRow("steady-state error") << series({20, 11, 6, 3.5, 3, 3, 3, 3, 3, 3, 3}) << true << 0.0 << 0.233
                                        << 0.3 << 3.0 << true << false << 3.0;

    // Grows 20 % a sample: no final value to settle at (nor one worth comparing).
    QTest::newRow("growing") << sampled(5, [](double t) { return 20 * std::pow(1.2, t * 10); }) << false << none
                             << none << none << 0.0 << false << false
                             << 20 * std::pow(1.2, 50);

    // Driven away and held at the servo's end, 75 px off: at rest, but not settled.
    QVector<double> away{-22, -33, -47, -67};
    away.append(QVector<double>(20, -75));
    QTest::newRow("held away") << series(away) << false << none << none << none << -75.0 << true << false << 75.0;

    // Swings 10 px either way about the centre for good: 100 % past it; 10 % to 90 % from 0.052 s
    // to 0.234 s (between samples).
    QTest::newRow("oscillating") << sampled(5, [](double t) { return 10 * std::cos(2 * M_PI * t); }) << false
                                 << 100.0 << 0.182 << none << 0.0 << true << false << 10.0;

    // An error that never left the band around the centre: nothing to measure, and no settling
    // time of 0 s.
    QTest::newRow("no step") << series({1.5, 1, 1, 1, 1, 1, 1, 1}) << false << none << none << none << 1.0 << true
                             << true << 1.0;
    // A loop that does nothing: the error stays where the park put it, within its own band but
    // far from the centre. It did not settle, and is still that far off.
    QTest::newRow("never moved") << series(QVector<double>(20, 21)) << false << none << none << none << 21.0 << true
                                 << false << 21.0;
}

void TestStepResponse::figures()
{
    QFETCH(QVector<StepSample>, samples);
    QFETCH(bool, settled);
    QFETCH(double, overshoot);
    QFETCH(double, rise);
    QFETCH(double, settling);
    QFETCH(double, final);
    QFETCH(bool, known);
    QFETCH(bool, noStep);
    QFETCH(double, endOff);

    const StepFigures f = stepFigures(samples);
    QCOMPARE(f.settled, settled);
    QCOMPARE(f.noStep, noStep);
    QCOMPARE(f.recordedSeconds, samples.last().seconds);
    compareFigure(f.endOffPixels, endOff, std::max(0.01, 0.01 * endOff), "end off");
    compareFigure(f.settlingSeconds, settling, 1e-9, "settling");
    if (!known)
        return;
    compareFigure(f.overshootPercent, overshoot, 0.01, "overshoot");
    compareFigure(f.riseSeconds, rise, 0.02, "rise");
    compareFigure(f.finalError, final, 0.01, "final");
}

QTEST_APPLESS_MAIN(TestStepResponse)
#include "tst_stepresponse.moc"
