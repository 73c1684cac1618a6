// The gain search on its own. Its plan against model servo loops, compared with a scan of every
// gain pair on a fine grid: it finds gains that settle as soon as the best there, within the
// limits, and never tries the same gains twice. The search against a stand-in for the pages: how
// each kind of end (the time limit, Cancel, a failed step, a pulled cable, nothing to measure)
// stops it, always with the camera's state noted once and put back once.
#include "fakesteplink.h"
#include "gainplan.h"
#include "gainsearch.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <set>

Q_DECLARE_METATYPE(GainSearch::Outcome)

namespace {
constexpr double frameSeconds = 1.0 / 30;

// A servo loop as a camera closes it: each frame the error (whole pixels, as the camera reports
// the centroid) moves the view by a PD step of `strength` times the correction the gains ask for,
// `late` frames later; the error starts 21 px off. Reversed, it steers the wrong way.
struct Loop {
    double strength = 1;
    int late = 0;
    bool reversed = false;

    QVector<double> errors(const PdGains &gains, int frames) const
    {
        QVector<double> reported;
        QVector<double> moves(frames + late + 1, 0.0);
        double view = 21, last = 0;
        for (int k = 0; k < frames; ++k) {
            view -= moves[k];
            const double e = std::round(view);
            reported << e;
            const double step = strength * (gains.proportional * e + gains.derivative * (e - last)) / 1000;
            moves[k + 1 + late] += reversed ? -step : step;
            last = e;
        }
        return reported;
    }
    StepRun run(const PdGains &gains, double seconds = 3) const
    {
        StepRun r;
        r.proportional = gains.proportional;
        r.derivative = gains.derivative;
        const QVector<double> e = errors(gains, int(seconds / frameSeconds));
        for (int k = 0; k < e.size(); ++k)
            r.samples.append({k * frameSeconds, e[k]});
        r.figures = stepFigures(r.samples);
        return r;
    }
};
} // namespace

Q_DECLARE_METATYPE(Loop)

class TestGainSearch : public QObject
{
    Q_OBJECT
private slots:
    void planFindsTheBest_data();
    void planFindsTheBest();
    void planWithNothingToRefine();
    void ends_data();
    void ends();
};

void TestGainSearch::planFindsTheBest_data()
{
    QTest::addColumn<Loop>("loop");
    QTest::newRow("at once") << Loop{1, 0, false};
    QTest::newRow("a frame late") << Loop{1, 1, false};
    QTest::newRow("a weak servo") << Loop{0.5, 0, false};
    QTest::newRow("a weak servo, a frame late") << Loop{0.6, 1, false};
}

void TestGainSearch::planFindsTheBest()
{
    QFETCH(Loop, loop);
    const PdGains start{400, 100};
    GainPlan plan(start);
    std::set<std::pair<int, int>> tried;
    int runs = 0;
    for (std::optional<PdGains> gains; (gains = plan.next());) {
        QVERIFY(tried.insert({gains->proportional, gains->derivative}).second);
        QVERIFY(gains->proportional >= 0 && gains->proportional <= 1000 && gains->derivative >= 0
                && gains->derivative <= 1000);
        if (runs == 0)
            QCOMPARE(*gains, start);
        plan.report(*gains, scoreRun(loop.run(*gains)));
        QVERIFY2(++runs < 100, "the plan does not end");
    }
    // The best of every gain pair 25 apart.
    GainScore scanned;
    PdGains scannedGains;
    for (int p = 0; p <= 1000; p += 25)
        for (int d = 0; d <= 1000; d += 25)
            if (const GainScore score = scoreRun(loop.run({p, d})); betterScore(score, scanned)) {
                scanned = score;
                scannedGains = {p, d};
            }
    QVERIFY(scanned.admissible);
    QVERIFY(plan.hasBest());
    const StepRun best = loop.run(plan.best());
    const QString figures = QStringLiteral("%1 runs; best P %2 D %3 settles in %4 s, overshoot %5 %; the scan's P %6 D %7 in %8 s")
                                .arg(runs)
                                .arg(plan.best().proportional)
                                .arg(plan.best().derivative)
                                .arg(best.figures.settlingSeconds)
                                .arg(best.figures.overshootPercent)
                                .arg(scannedGains.proportional)
                                .arg(scannedGains.derivative)
                                .arg(scanned.settlingSeconds);
    QVERIFY2(best.figures.settled && best.figures.settlingSeconds <= scanned.settlingSeconds + 1e-6,
             qPrintable(figures));
    QVERIFY2(!(best.figures.overshootPercent > 10) && std::abs(best.figures.finalError) <= 2, qPrintable(figures));
}

// A loop that steers away settles with no gains: the plan tries its grid and ends without a best.
void TestGainSearch::planWithNothingToRefine()
{
    const Loop away{1, 0, true};
    GainPlan plan({300, 50});
    int runs = 0;
    for (std::optional<PdGains> gains; (gains = plan.next()); ++runs)
        QVERIFY(!plan.report(*gains, scoreRun(away.run(*gains))));
    QVERIFY(!plan.hasBest());
    QCOMPARE(runs, 16); // the start and the 5 x 3 grid
}

void TestGainSearch::ends_data()
{
    QTest::addColumn<double>("seconds");  // the search's time limit
    QTest::addColumn<int>("cancelAtRun"); // Cancel while this run records (1 the first), or 0
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("cablePulled"); // the streams stop by themselves and nothing can be put back
    QTest::addColumn<bool>("nothingToMeasure");
    QTest::addColumn<GainSearch::End>("end");
    using End = GainSearch::End;
    QTest::newRow("the time limit") << 3.0 << 0 << "" << false << false << End::OutOfTime;
    QTest::newRow("Cancel") << 60.0 << 3 << "" << false << false << End::Cancelled;
    QTest::newRow("a step fails") << 60.0 << 0 << "gains 400 0" << false << false << End::Failed;
    QTest::newRow("a pulled cable") << 60.0 << 0 << "" << true << false << End::Failed;
    QTest::newRow("nothing to measure") << 60.0 << 0 << "" << false << true << End::NothingToMeasure;
}

void TestGainSearch::ends()
{
    QFETCH(double, seconds);
    QFETCH(int, cancelAtRun);
    QFETCH(QString, failAt);
    QFETCH(bool, cablePulled);
    QFETCH(bool, nothingToMeasure);
    QFETCH(GainSearch::End, end);

    FakeStepLink link;
    const Loop loop;
    link.error = [&](double t) {
        return nothingToMeasure ? 0.0 : loop.errors(link.applied, int(std::lround(t / 0.033)) + 1).last();
    };
    link.failAt = failAt;
    if (cablePulled) {
        link.stopStreamAfter = 0.1;
        link.restoreFails = true;
    }
    link.shown = {300, 50};
    StepTest test(&link);
    link.test = &test;
    GainSearch search(&test);
    QSignalSpy finished(&search, &GainSearch::finished);
    QSignalSpy running(&search, &GainSearch::runningChanged);
    int streams = 0;
    QObject::connect(&test, &StepTest::runningChanged, &test, [&](bool on) {
        if (on && ++streams == cancelAtRun)
            QTimer::singleShot(100, &search, &GainSearch::cancel);
    });
    search.start(0, 200, link.shown, seconds);
    QVERIFY(search.isRunning());
    QVERIFY(finished.wait(int(seconds + 30) * 1000));
    const auto outcome = finished[0][0].value<GainSearch::Outcome>();
    QCOMPARE(outcome.end, end);
    QCOMPARE(running.size(), 2);
    QVERIFY(!search.isRunning() && !test.isRunning() && !test.inSeries());
    QVERIFY2(outcome.seconds <= seconds, qPrintable(QString::number(outcome.seconds)));
    // One note before the first run, the user's gains tried first, one put-back at the end.
    QCOMPARE(link.calls.count(QStringLiteral("prepare 0")), 1);
    QCOMPARE(link.calls.value(2), QStringLiteral("gains 300 50"));
    QCOMPARE(link.calls.count(QStringLiteral("restore")), 1);
    QCOMPARE(link.calls.last(), QStringLiteral("restore"));
    QCOMPARE(outcome.restored, !cablePulled);
    QCOMPARE(outcome.original, PdGains({300, 50}));
    if (end == GainSearch::End::OutOfTime || end == GainSearch::End::Cancelled) {
        // What was found so far stands, from more than the first run.
        QVERIFY(outcome.found && outcome.runs >= 2);
        QCOMPARE(outcome.baseline.proportional, 300);
    }
    if (end == GainSearch::End::NothingToMeasure)
        QCOMPARE(outcome.runs, 1);
}

QTEST_MAIN(TestGainSearch)
#include "tst_gainsearch.moc"
