// The tuning workbench's widgets on their own: the live error, the runs overlay with its legend
// and its five-run bound, the figures text, and the preset row against the settings file.
#include "gainpresetbar.h"
#include "runtimefolder.h"
#include "tuningview.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {
// Thirty samples 0.1 s apart. A settling run falls as 20, 10, 6.67 and so on to 0.67 without
// crossing zero; the other climbs by 20 a sample to 600. The figures come from the real
// stepFigures(), so the texts checked below depend on it too.
TuningView::Run run(int proportional, bool settles)
{
    TuningView::Run r;
    r.proportional = proportional;
    r.derivative = 100;
    for (int i = 0; i < 30; ++i)
        r.samples.append({i / 10.0, settles ? 20.0 / (i + 1) : 20.0 * (i + 1)});
    r.figures = stepFigures(r.samples);
    return r;
}
} // namespace

class TestTuningView : public QObject
{
    Q_OBJECT
private slots:
    void liveError();
    void keepsFiveRuns();
    void suggestionDrawnOnce();
    void figuresText();
    void presets();
};

// Graph 0 holds the pan error, 90 - 80 = 10, and graph 1 the tilt error, 55 - 60 = -5. A lost
// target is stored as a NaN point, which QCustomPlot draws as a break in the line, so it still
// counts in dataCount().
void TestTuningView::liveError()
{
    TuningView view;
    Trakeye_tracking_data_t t{};
    t.mx = 90;
    t.my = 55;
    t.pixels = 10;
    view.addTrackingPacket(1, t);
    t.pixels = 0; // lost: a gap
    view.addTrackingPacket(2, t);
    QCPGraph *pan = view.errorPlot()->graph(0);
    QCOMPARE(pan->dataCount(), 2);
    QCOMPARE(pan->data()->at(0)->value, 10.0);
    QVERIFY(qIsNaN(pan->data()->at(1)->value));
    // The window now begins at 11.5 - 10 = 1.5 s, which leaves the points at 2 and 11.5 s.
    view.addTrackingPacket(11.5, t); // ten seconds are kept: the packet at 1 s goes
    QCOMPARE(pan->dataCount(), 2);
    QCOMPARE(pan->data()->at(0)->key, 2.0);
    view.clearLive();
    QCOMPARE(pan->dataCount(), 0);
    t.pixels = 10;
    // Time goes back from 11.5 to 1 s here, as in a new stream: after clearLive() the earlier time
    // must be accepted.
    view.addTrackingPacket(1, t);
    QCOMPARE(view.errorPlot()->graph(1)->data()->at(0)->value, -5.0);
}

// Seven runs, P 100 to 700, go in, and 300 to 700 remain with the oldest at index 0. The plot's
// graphs follow the same order, so graph 4 is the newest.
void TestTuningView::keepsFiveRuns()
{
    TuningView view;
    for (int p = 100; p <= 700; p += 100)
        view.addRun(run(p, true));
    QCOMPARE(view.runCount(), TuningView::keptRuns);
    QCOMPARE(view.run(0).proportional, 300); // the two oldest went
    QCustomPlot *plot = view.runsPlot();
    QCOMPARE(plot->graphCount(), 5);
    QCOMPARE(plot->graph(4)->name(), QStringLiteral("Pan P 700 D 100"));
    QCOMPARE(plot->graph(4)->dataCount(), 30);
    // Found by object name, so renaming the button in the widget breaks this lookup.
    view.findChild<QPushButton *>(QStringLiteral("clearRunsButton"))->click();
    QCOMPARE(view.runCount(), 0);
    QCOMPARE(plot->graphCount(), 0);
}

void TestTuningView::suggestionDrawnOnce()
{
    // A search's best run is one of the runs it tried and drew: its outcome draws it last, once.
    TuningView view;
    view.addRun(run(400, true));
    view.addRun(run(500, true));
    GainSearch::Outcome outcome;
    outcome.found = true;
    outcome.restored = true;
    outcome.best = run(400, true);
    view.showSearchOutcome(outcome);
    QCustomPlot *plot = view.runsPlot();
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("Pan P 500 D 100"));
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("Pan P 400 D 100"));
}

void TestTuningView::figuresText()
{
    const QString settled = TuningView::figuresText(run(400, true));
    QVERIFY2(settled.contains(QLatin1String("settling time")) && settled.contains(QLatin1String("overshoot 0 %"))
                 && settled.contains(QLatin1String("steady-state error")) && !settled.contains(QLatin1String("did not")),
             qPrintable(settled));
    TuningView::Run reversed = run(400, false);
    reversed.reversed = true;
    const QString growing = TuningView::figuresText(reversed);
    QVERIFY2(growing.startsWith(QLatin1String("Pan P 400 D 100 reversed:"))
                 && growing.contains(QLatin1String("did not settle (still 600 px off after 2.9 s)"))
                 && !growing.contains(QLatin1String("settling time")),
             qPrintable(growing));
}

// The bar asks its callback for the gains at each save, so changing `shown` between the two saves
// stores two different presets.
void TestTuningView::presets()
{
    ServoGains shown{400, 100, 300, 50};
    GainPresetBar bar([&shown] { return shown; });
    QSignalSpy applied(&bar, &GainPresetBar::applyRequested);
    bar.setPresetName(QStringLiteral("calm"));
    bar.findChild<QPushButton *>(QStringLiteral("saveGainPresetButton"))->click();
    shown = {900, 200, 800, 150};
    bar.setPresetName(QStringLiteral("brisk"));
    bar.findChild<QPushButton *>(QStringLiteral("saveGainPresetButton"))->click();
    auto *names = bar.findChild<QComboBox *>(QStringLiteral("gainPresetComboBox"));
    QCOMPARE(names->count(), 2);

    // This callback returns default gains, so the 400, 100, 300, 50 expected below can only come
    // from the stored preset.
    GainPresetBar again([] { return ServoGains(); }); // a new window reads them back
    again.setPresetName(QStringLiteral("calm"));
    QSignalSpy appliedAgain(&again, &GainPresetBar::applyRequested);
    again.findChild<QPushButton *>(QStringLiteral("applyGainPresetButton"))->click();
    QCOMPARE(appliedAgain.size(), 1);
    QCOMPARE(appliedAgain[0][0].value<ServoGains>(), ServoGains({400, 100, 300, 50}));
    again.findChild<QPushButton *>(QStringLiteral("deleteGainPresetButton"))->click();
    QCOMPARE(GainPresets::names(), QStringList{"brisk"});
    // Neither saving nor applying in the other bar may make the first one ask for gains to be
    // applied.
    QCOMPARE(applied.size(), 0);
}

int main(int argc, char *argv[])
{
    // The settings file of this run only, never the user's.
    RuntimeFolder runtime;
    RuntimeFolderInUse ownFolders(runtime.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestTuningView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tuningview.moc"
