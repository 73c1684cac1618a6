// Suggest Gains and the step test's "nothing to measure" against the virtual camera, which looks
// at a still picture of a red disc: a search that beats the default gains by the promised margin
// within its time limit, the camera given its original gains back after the time limit, Cancel
// and a pulled cable, and runs that cannot measure anything saying so.
#include "gainpresets.h"
#include "screenshot.h"
#include "steptest.h"
#include "targetwindow.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

Q_DECLARE_METATYPE(GainSearch::Outcome)
Q_DECLARE_METATYPE(StepTest::Result)

namespace {
// A search with the default time limit, at most, plus the runs' commands and the put-back.
constexpr int searchWaitMs = (GainSearch::defaultSeconds + 60) * 1000;
} // namespace

class GainSearchTest : public QObject, private TargetWindow
{
    Q_OBJECT
private slots:
    void cleanup();
    void suggestsFasterGains();
    void endsWithTheOriginalGains_data();
    void endsWithTheOriginalGains();
    void pulledCable_data();
    void pulledCable();
    void nothingToMeasure_data();
    void nothingToMeasure();

private:
    void applyPanGains(int proportional, int derivative);
    QString simGains(); // the camera's pan gains, as its status tells them
    QPushButton *button(const char *name) const;
    GainSearch::Outcome search(QSignalSpy &progressed, const std::function<void()> &whileSearching = {});
};

void GainSearchTest::cleanup()
{
    disconnectWindow();
}

void GainSearchTest::applyPanGains(int proportional, int derivative)
{
    ui->APPGainSpinBox->setValue(proportional);
    ui->APDGainSpinBox->setValue(derivative);
    window->optionsPage()->automaticPanApply();
}

QString GainSearchTest::simGains()
{
    const QString status = sim->control();
    const int pan = status.indexOf(QLatin1String("pan: "));
    const int p = status.indexOf(QLatin1String("(P "), pan);
    return status.mid(p + 1, status.indexOf(QLatin1Char(')'), p) - p - 1);
}

QPushButton *GainSearchTest::button(const char *name) const
{
    return view->findChild<QPushButton *>(QLatin1String(name));
}

// Presses Suggest Gains, runs `whileSearching` after the second run, and waits for the outcome.
GainSearch::Outcome GainSearchTest::search(QSignalSpy &progressed, const std::function<void()> &whileSearching)
{
    QSignalSpy finished(gainSearch, &GainSearch::finished);
    view->suggestGainsButton()->click();
    if (whileSearching) {
        if (!QTest::qWaitFor([&] { return progressed.size() >= 2 || !finished.isEmpty(); }, searchWaitMs))
            return {};
        whileSearching();
    }
    if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, searchWaitMs))
        return {};
    return finished[0][0].value<GainSearch::Outcome>();
}

// From the defaults after Begin, the suggestion settles at least 30 % sooner with at most 10 %
// overshoot, in the search's figures and again in a step test of its own after Apply.
void GainSearchTest::suggestsFasterGains()
{
    QVERIFY(connectWindow(true));
    ModalAnswerer answerer;
    QCOMPARE(view->suggestGainsButton()->objectName(), QStringLiteral("suggestGainsButton"));
    QSignalSpy progressed(gainSearch, &GainSearch::progressed);
    QSignalSpy runs(page->findChild<StepTest *>(), &StepTest::finished);
    QElapsedTimer clock;
    clock.start();
    const GainSearch::Outcome outcome = search(progressed, [&] {
        QCOMPARE(view->suggestGainsButton()->text(), QStringLiteral("Cancel Search"));
        QVERIFY(!view->stepTestButton()->isEnabled());
        QVERIFY(view->runCount() >= 1); // each run is overlaid as it ends
    });
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
    const QString text = TuningView::outcomeText(outcome);
    QVERIFY2(outcome.end == GainSearch::End::Done || outcome.end == GainSearch::End::OutOfTime, qPrintable(text));
    QVERIFY2(outcome.found && outcome.restored && outcome.runs == runs.size(), qPrintable(text));
    QVERIFY2(outcome.seconds <= GainSearch::defaultSeconds, qPrintable(text));
    QVERIFY(clock.elapsed() < searchWaitMs);
    QCOMPARE(outcome.baseline.proportional, 400);
    QCOMPARE(outcome.baseline.derivative, 100);
    const StepFigures &before = outcome.baseline.figures, &after = outcome.best.figures;
    QVERIFY2(before.settled && after.settled, qPrintable(text));
    QVERIFY2(after.settlingSeconds <= 0.7 * before.settlingSeconds, qPrintable(text));
    QVERIFY2(after.overshootPercent <= 10 && qAbs(after.finalError) <= 2, qPrintable(text));

    // The camera has the defaults again, and the page offers the suggestion.
    QCOMPARE(simGains(), QStringLiteral("P 400, D 100"));
    QCOMPARE(window->cameraSettings()->accepted().lastPanGains[0], 400);
    QVERIFY(!ui->APGroupBox->isChecked());
    QCOMPARE(view->suggestGainsButton()->text(), QStringLiteral("Suggest Gains"));
    const QString shown = view->findChild<QLabel *>(QStringLiteral("gainSearchLabel"))->text();
    QVERIFY2(shown.startsWith(QStringLiteral("Suggested: P %1 D %2").arg(outcome.best.proportional).arg(outcome.best.derivative))
                 && shown.contains(QLatin1String("sooner than P 400 D 100")),
             qPrintable(shown));
    // The suggestion is drawn last, its four figures below the plots.
    QCOMPARE(view->run(view->runCount() - 1).proportional, outcome.best.proportional);
    const QString figures = view->findChild<QLabel *>(QStringLiteral("stepFiguresLabel"))->text();
    QVERIFY2(figures.contains(QLatin1String("overshoot")) && figures.contains(QLatin1String("rise time"))
                 && figures.contains(QLatin1String("settling time")) && figures.contains(QLatin1String("steady-state error")),
             qPrintable(figures));
    saveScreenshot(window.get(), QStringLiteral("tracking-gain-search"));

    answerer.chooseItem(QStringLiteral("suggested"));
    button("saveSuggestedGainsButton")->click();
    ServoGains kept;
    QVERIFY(GainPresets::load(QStringLiteral("suggested"), &kept));
    QCOMPARE(kept, ServoGains({outcome.best.proportional, outcome.best.derivative, 400, 100}));

    button("applySuggestedGainsButton")->click();
    QCOMPARE(window->cameraSettings()->accepted().lastPanGains[0], outcome.best.proportional);
    QCOMPARE(simGains(), QStringLiteral("P %1, D %2").arg(outcome.best.proportional).arg(outcome.best.derivative));
    const QString applied = view->findChild<QLabel *>(QStringLiteral("gainSearchLabel"))->text();
    QVERIFY2(applied.endsWith(QStringLiteral("Applied: the camera has P %1 D %2 now.")
                                  .arg(outcome.best.proportional)
                                  .arg(outcome.best.derivative)),
             qPrintable(applied));
    view->stepTestButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<StepTest *>()->isRunning(), 20000);
    const auto confirmed = runs.last()[0].value<StepTest::Result>();
    QVERIFY2(confirmed.figures.settled && confirmed.figures.settlingSeconds <= 0.7 * before.settlingSeconds
                 && confirmed.figures.overshootPercent <= 10,
             qPrintable(TuningView::figuresText(confirmed)));
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
}

void GainSearchTest::endsWithTheOriginalGains_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the time limit") << 10 << false;
    QTest::newRow("Cancel") << GainSearch::defaultSeconds << true;
}

// However it ends, the camera has the gains it had before, and the page says so.
void GainSearchTest::endsWithTheOriginalGains()
{
    QFETCH(int, seconds);
    QFETCH(bool, cancel);
    QVERIFY(connectWindow(true));
    ModalAnswerer answerer;
    applyPanGains(300, 50);
    view->findChild<QSpinBox *>(QStringLiteral("gainSearchSecondsSpinBox"))->setValue(seconds);
    QSignalSpy progressed(gainSearch, &GainSearch::progressed);
    const GainSearch::Outcome outcome = search(progressed, [&] {
        if (cancel)
            view->suggestGainsButton()->click();
    });
    const QString text = TuningView::outcomeText(outcome);
    if (cancel) {
        QVERIFY2(outcome.end == GainSearch::End::Cancelled, qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Search cancelled: ")), qPrintable(text));
    } else {
        QVERIFY2(outcome.end == GainSearch::End::OutOfTime || outcome.end == GainSearch::End::Done, qPrintable(text));
        QVERIFY2(outcome.seconds <= seconds, qPrintable(text));
    }
    QVERIFY2(outcome.restored, qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("The camera has P 300 D 50")), qPrintable(text));
    QCOMPARE(simGains(), QStringLiteral("P 300, D 50"));
    QCOMPARE(window->cameraSettings()->accepted().lastPanGains[0], 300);
    QCOMPARE(ui->APPGainSpinBox->value(), 300);
    QVERIFY(!ui->APGroupBox->isChecked());
    QVERIFY(busyLockFree());
    QVERIFY(!gainSearch->isRunning() && !page->findChild<StepTest *>()->isRunning());
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

void GainSearchTest::pulledCable_data()
{
    QTest::addColumn<bool>("killed"); // the camera is gone for good, not only its cable
    QTest::newRow("cable pulled") << false;
    QTest::newRow("camera killed") << true;
}

// The camera goes during the search: the gains cannot be sent back, the page says so, the window
// is free again, and (the cable put back) a reconnect gives the camera the original gains again.
void GainSearchTest::pulledCable()
{
    QFETCH(bool, killed);
    QVERIFY(connectWindow(true));
    applyPanGains(300, 50);
    // The user reads a box for half a second before closing it, as the search's runs go on
    // ticking behind it; then the answerer takes over.
    QTimer reader;
    int openFor = 0, read = 0;
    QObject::connect(&reader, &QTimer::timeout, &reader, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (box && ++openFor >= 5) {
            openFor = 0;
            ++read;
            box->close();
        }
    });
    reader.start(100);
    QSignalSpy progressed(gainSearch, &GainSearch::progressed);
    const GainSearch::Outcome outcome = search(progressed, [&] {
        if (killed)
            sim->process.kill();
        else
            sim->process.write("hangup 0\n");
    });
    const QString text = TuningView::outcomeText(outcome);
    QVERIFY2(outcome.end == GainSearch::End::Failed && !outcome.restored, qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("could not be put back to P 300 D 50")), qPrintable(text));
    QVERIFY(button("applySuggestedGainsButton")->isHidden());
    QCOMPARE(view->suggestGainsButton()->text(), QStringLiteral("Suggest Gains"));
    QVERIFY(read <= 1); // the lost port, told once
    reader.stop();
    ModalAnswerer answerer;
    QVERIFY(busyLockFree());
    QVERIFY(!page->findChild<StepTest *>()->isRunning() && !page->streamRunning());
    if (killed)
        return;

    QVERIFY(reconnectWhenOffered(answerer));
    QCOMPARE(simGains(), QStringLiteral("P 300, D 50"));
}

void GainSearchTest::nothingToMeasure_data()
{
    QTest::addColumn<bool>("trackTheDisc");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("why");
    QTest::newRow("every pixel tracked") << false << 200 << "nothing to measure: the target fills the frame";
    QTest::newRow("parked on the target") << true << 0 << "nothing to measure: the error never left the 2 px band";
}

// A step test that cannot measure says why, with no settling time; a search stops at its first run.
void GainSearchTest::nothingToMeasure()
{
    QFETCH(bool, trackTheDisc);
    QFETCH(int, offset);
    QFETCH(QString, why);
    QVERIFY(connectWindow(trackTheDisc));
    ModalAnswerer answerer;
    view->findChild<QSpinBox *>(QStringLiteral("stepOffsetSpinBox"))->setValue(offset);
    QSignalSpy runs(page->findChild<StepTest *>(), &StepTest::finished);
    view->stepTestButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<StepTest *>()->isRunning(), 20000);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0][0].value<StepTest::Result>().end, StepTest::End::NothingToMeasure);
    const QString figures = view->findChild<QLabel *>(QStringLiteral("stepFiguresLabel"))->text();
    QVERIFY2(figures.contains(why) && !figures.contains(QLatin1String("settling time")), qPrintable(figures));

    QSignalSpy progressed(gainSearch, &GainSearch::progressed);
    const GainSearch::Outcome outcome = search(progressed);
    const QString text = TuningView::outcomeText(outcome);
    QVERIFY2(outcome.end == GainSearch::End::NothingToMeasure && outcome.runs == 1 && outcome.restored, qPrintable(text));
    QVERIFY2(text.startsWith(QLatin1String("Nothing to search: ")) && text.contains(why), qPrintable(text));
    QVERIFY(button("applySuggestedGainsButton")->isHidden());
    QCOMPARE(simGains(), QStringLiteral("P 400, D 100"));
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

TRAKEYE_UI_TEST_MAIN(GainSearchTest)
#include "tst_mainwindowgainsearch.moc"
