// The Tracking page's history and servo tuning against the virtual camera, which looks at a still
// picture of a red disc: the history fed by a stream, step tests that settle, overshoot and run
// away, and the camera put back after each run, after Cancel and after a pulled cable.
#include "gainpresetbar.h"
#include "historyplot.h"
#include "screenshot.h"
#include "steptest.h"
#include "streamdisplay.h"
#include "targetwindow.h"

#include <QComboBox>
#include <QTabWidget>
#include <QtTest>

class TuningTest : public QObject, private TargetWindow
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void historyFollowsTheStream();
    void statisticsPlotResets();
    void stepTests();
    void cancelPutsTheCameraBack();
    void userStreamComesBack();
    void hiddenPlotsDoNotDraw_data();
    void hiddenPlotsDoNotDraw();
    void presetsApplyThroughTheOptionsPage();
    void pulledCable_data();
    void pulledCable();

private:
    void setGains(int proportional, int derivative, bool reversed);
    int servoPosition(int servo);
    void runStepTest();
};

void TuningTest::init()
{
    QVERIFY(connectWindow());
}

void TuningTest::cleanup()
{
    disconnectWindow();
}

void TuningTest::setGains(int proportional, int derivative, bool reversed)
{
    ui->APPGainSpinBox->setValue(proportional);
    ui->APDGainSpinBox->setValue(derivative);
    ui->APReversedCheckBox->setChecked(reversed);
    if (ui->APGroupBox->isChecked()) // the reversed box sends at once while automatic pan is on
        window->optionsPage()->automaticPanReversed();
}

// The servo's pulse as the camera reports it, asked as an action of the window's.
int TuningTest::servoPosition(int servo)
{
    const QFuture<int> future = window->runner()->start(cameraGetServoPosition, servo);
    if (!runAction(window.get(), future, QStringLiteral("Servo Position")))
        return -1;
    return window.get()->runner()->result();
}

void TuningTest::runStepTest()
{
    page->findChild<TuningView *>()->stepTestButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<StepTest *>()->isRunning(), 20000);
}

void TuningTest::historyFollowsTheStream()
{
    ModalAnswerer answerer;
    ui->TCStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<HistoryPlot *>()->history().count(PacketHistory::Tracking) >= 20, 10000);
    QVERIFY(!page->findChild<TuningView *>()->isLive()); // no automatic tracking: no tuning view
    ui->TCStopPushButton->click();
    const PacketHistory &history = page->findChild<HistoryPlot *>()->history();
    QCOMPARE(quint64(history.count(PacketHistory::Tracking)), page->window()->findChild<StreamDisplay *>()->packetsShown());
    // The disc in the middle of the view, seen at 30 frames a second from the stream's start.
    const PacketHistory::Sample &last = history.sample(PacketHistory::Tracking, history.count(PacketHistory::Tracking) - 1);
    QVERIFY(qAbs(last.values[0] - 80) <= 1 && qAbs(last.values[1] - 60) <= 1);
    QVERIFY(history.firstSeconds() < 0.5 && last.seconds > 0.5);
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

// After a stream the statistics plot can be dragged and zoomed; a double-click fits it again.
void TuningTest::statisticsPlotResets()
{
    ModalAnswerer answerer;
    ui->GMStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<HistoryPlot *>()->history().count(PacketHistory::Statistics) >= 5, 10000);
    ui->GMStopPushButton->click();
    QCustomPlot *plot = ui->colorStatisticsView;
    plot->xAxis->setRange(100, 101);
    plot->yAxis->setRange(1000, 1001);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, plot->axisRect()->rect().center());
    // The three boxes at keys 0 to 2, and the wall's and the disc's colours within 0..255.
    QVERIFY(plot->xAxis->range().contains(0) && plot->xAxis->range().contains(2));
    QVERIFY(plot->yAxis->range().lower >= 0 && plot->yAxis->range().upper <= 255);
    QVERIFY(plot->yAxis->range().size() > 1);
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

void TuningTest::stepTests()
{
    ModalAnswerer answerer;
    QCOMPARE(view->stepTestButton()->objectName(), QStringLiteral("stepTestButton"));
    QCOMPARE(view->stepOffset(), 200);

    struct Case {
        int proportional, derivative;
        bool reversed;
    } cases[] = {{400, 100, false}, {1000, 100, false}, {400, 100, true}};
    for (const Case &c : cases) {
        setGains(c.proportional, c.derivative, c.reversed);
        page->findChild<TuningView *>()->stepTestButton()->click();
        QVERIFY(page->findChild<StepTest *>()->isRunning());
        QVERIFY(view->isLive()); // the error shows while the test's stream runs
        QCOMPARE(page->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"))->currentWidget(), view->parentWidget());
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<StepTest *>()->isRunning(), 20000);
        QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).title + ": " + answerer.seen().value(0).text));
        // The camera as it was: automatic pan off, the servo at the centre, no stream.
        QVERIFY(!ui->APGroupBox->isChecked());
        QVERIFY(busyLockFree());
        QCOMPARE(servoPosition(0), 1500);
        // The gains tested stay applied, as the Options page shows them.
        QCOMPARE(window->cameraSettings()->accepted().lastPanGains[0], c.proportional);
    }
    QCOMPARE(view->runCount(), 3);
    const TuningView::Run &calm = view->run(0), &brisk = view->run(1), &reversed = view->run(2);
    const QString figures = TuningView::figuresText(calm) + " / " + TuningView::figuresText(brisk) + " / "
                            + TuningView::figuresText(reversed);
    // Parked 200 us off: about 21 px of error, back within 2 px of the centre well inside 5 s.
    QVERIFY2(qAbs(calm.samples.first().error) >= 18 && calm.figures.settled && calm.figures.settlingSeconds < 2
                 && qAbs(calm.figures.finalError) <= 2,
             qPrintable(figures));
    // A clearly higher proportional gain goes past the centre.
    QVERIFY2(brisk.figures.overshootPercent >= calm.figures.overshootPercent + 5, qPrintable(figures));
    // Reversed, the loop steers away: the error only grows, and the run did not settle.
    QVERIFY2(!reversed.figures.settled, qPrintable(figures));
    QVERIFY2(qAbs(reversed.samples.last().error) > 2 * qAbs(reversed.samples.first().error), qPrintable(figures));
    for (int i = 1; i < reversed.samples.size(); ++i)
        QVERIFY2(qAbs(reversed.samples[i].error) >= qAbs(reversed.samples[i - 1].error), qPrintable(figures));
    // The overlay names each run by its gains; the figures of the last run are shown.
    QCOMPARE(view->runsPlot()->graph(1)->name(), QStringLiteral("Pan P 1000 D 100"));
    QCOMPARE(view->runsPlot()->graph(2)->name(), QStringLiteral("Pan P 400 D 100 reversed"));
    // The error axis shows every run whole, the reversed one's far end too.
    const QCPRange shown = view->runsPlot()->yAxis->range();
    for (const TuningView::Run *run : {&calm, &brisk, &reversed})
        for (const StepSample &sample : run->samples)
            QVERIFY2(shown.contains(sample.error), qPrintable(QStringLiteral("%1 outside %2..%3")
                                                                  .arg(sample.error).arg(shown.lower).arg(shown.upper)));
    QVERIFY(view->findChild<QLabel *>(QStringLiteral("stepFiguresLabel"))->text().contains(QLatin1String("did not settle")));
    saveScreenshot(window.get(), QStringLiteral("tracking-tuning"));
}

void TuningTest::cancelPutsTheCameraBack()
{
    ModalAnswerer answerer;
    setGains(0, 0, false); // the error stays where the park put it: the run would take 5 s
    page->findChild<TuningView *>()->stepTestButton()->click();
    QVERIFY(page->findChild<StepTest *>()->isRunning());
    QCOMPARE(page->findChild<TuningView *>()->stepTestButton()->text(), QStringLiteral("Cancel Step Test"));
    // Cancelled while the run streams from the parked servo.
    const PacketHistory &history = page->findChild<HistoryPlot *>()->history();
    QTRY_VERIFY_WITH_TIMEOUT(page->streamRunning() && history.count(PacketHistory::Tracking) >= 5, 10000);
    page->findChild<TuningView *>()->stepTestButton()->click();
    QVERIFY(!page->findChild<StepTest *>()->isRunning());
    QCOMPARE(page->findChild<TuningView *>()->runCount(), 0);
    QCOMPARE(page->findChild<TuningView *>()->stepTestButton()->text(), QStringLiteral("Step Test"));
    QVERIFY(!ui->APGroupBox->isChecked());
    QVERIFY(busyLockFree());
    QCOMPARE(servoPosition(0), 1500);
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

// The user tracks with automatic pan on and the servo parked by hand; the test puts all of it back.
void TuningTest::userStreamComesBack()
{
    ModalAnswerer answerer;
    ui->panDial->setValue(1600);
    ui->panGroupBox->setChecked(true);
    window->optionsPage()->panDialEnable();
    ui->APGroupBox->setChecked(true);
    window->optionsPage()->automaticPan();
    ui->TCStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<HistoryPlot *>()->history().count(PacketHistory::Tracking) > 5, 10000);
    QVERIFY(page->findChild<TuningView *>()->isLive());
    ui->TCStopPushButton->click();
    const int pulse = servoPosition(0); // where automatic tracking left the servo
    ui->TCStartPushButton->click();

    runStepTest();
    QCOMPARE(page->findChild<TuningView *>()->runCount(), 1);
    QVERIFY(page->streamRunning()); // the user's stream again
    QCOMPARE(page->runningStart(), &TrackingPage::trackColor);
    QVERIFY(ui->APGroupBox->isChecked());
    QVERIFY(ui->panGroupBox->isChecked());
    QCOMPARE(ui->panDial->value(), 1600);
    ui->TCStopPushButton->click();
    QVERIFY(qAbs(servoPosition(0) - pulse) <= 30); // steered from where it was put back
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
}

void TuningTest::hiddenPlotsDoNotDraw_data()
{
    QTest::addColumn<bool>("tuningView"); // else the history
    QTest::addColumn<bool>("pageHidden"); // else the plot's tab
    QTest::newRow("history, page hidden") << false << true;
    QTest::newRow("history, tab hidden") << false << false;
    QTest::newRow("tuning, page hidden") << true << true;
    QTest::newRow("tuning, tab hidden") << true << false;
}

// A plot whose page or tab is out of view draws nothing while packets come, nor at the stop; in
// view again, it draws once.
void TuningTest::hiddenPlotsDoNotDraw()
{
    QFETCH(bool, tuningView);
    QFETCH(bool, pageHidden);
    // Automatic pan on, so the tuning view shows the stream's error too.
    ui->panGroupBox->setChecked(true);
    window->optionsPage()->panDialEnable();
    ui->APGroupBox->setChecked(true);
    window->optionsPage()->automaticPan();
    QWidget *tab = tuningView ? page->findChild<TuningView *>()->parentWidget() : page->findChild<HistoryPlot *>();
    QWidget *otherTab = tuningView ? page->findChild<HistoryPlot *>() : page->findChild<TuningView *>()->parentWidget();
    const auto drawings = [&] {
        return tuningView ? page->findChild<TuningView *>()->liveDrawings() : page->findChild<HistoryPlot *>()->drawings();
    };
    const PacketHistory &history = page->findChild<HistoryPlot *>()->history();

    ui->TCStartPushButton->click();
    page->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"))->setCurrentWidget(tab);
    QTRY_VERIFY_WITH_TIMEOUT(history.count(PacketHistory::Tracking) > 5, 10000);
    QVERIFY(page->findChild<TuningView *>()->isLive());
    QTRY_VERIFY(drawings() > 0); // in view, it draws

    if (pageHidden)
        ui->tabWidget->setCurrentWidget(ui->Options);
    else
        page->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"))->setCurrentWidget(otherTab);
    const int drawingsBefore = drawings();
    const qsizetype packetsBefore = history.count(PacketHistory::Tracking);
    QTRY_VERIFY_WITH_TIMEOUT(history.count(PacketHistory::Tracking) > packetsBefore + 10, 10000);
    ui->TCStopPushButton->click();
    QVERIFY(!page->streamRunning());
    QCOMPARE(drawings(), drawingsBefore);

    if (pageHidden)
        ui->tabWidget->setCurrentWidget(ui->Tracking);
    else
        page->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"))->setCurrentWidget(tab);
    QTRY_COMPARE(drawings(), drawingsBefore + 1);
}

void TuningTest::presetsApplyThroughTheOptionsPage()
{
    GainPresetBar *presets = page->findChild<GainPresetBar *>();
    setGains(650, 120, false);
    ui->ATPGainSpinBox->setValue(300);
    ui->ATDGainSpinBox->setValue(60);
    presets->setPresetName(QStringLiteral("steady"));
    presets->findChild<QPushButton *>(QStringLiteral("saveGainPresetButton"))->click();
    setGains(400, 100, false);
    ui->ATPGainSpinBox->setValue(400);
    ui->ATDGainSpinBox->setValue(100);
    presets->setPresetName(QStringLiteral("steady"));
    presets->findChild<QPushButton *>(QStringLiteral("applyGainPresetButton"))->click();
    const RememberedSettings &last = window->cameraSettings()->accepted();
    QCOMPARE(QList<int>({last.lastPanGains[0], last.lastPanGains[1], last.lastTiltGains[0], last.lastTiltGains[1]}),
             QList<int>({650, 120, 300, 60}));
    QCOMPARE(ui->APPGainSpinBox->value(), 650);
    QVERIFY(sim->control().contains(QLatin1String("650")));
}

// The cable pulled or the camera killed while the step test streams: one box, under the step
// test's name, tells of the lost port, and the window is ready again (Begin shows its dialog).
// A reconnect once the cable is back applies the user's settings, with automatic pan off as the
// user had it, not on as the test had switched it.
void TuningTest::pulledCable_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("cable pulled") << false;
    QTest::newRow("camera killed") << true;
}

void TuningTest::pulledCable()
{
    QFETCH(bool, kill);
    ModalAnswerer answerer;
    setGains(0, 0, false);
    page->findChild<TuningView *>()->stepTestButton()->click();
    QVERIFY(page->findChild<StepTest *>()->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(page->streamRunning(), 10000);
    if (kill)
        sim->process.kill();
    else
        sim->process.write("hangup 0\n");
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<StepTest *>()->isRunning(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(busyLockFree(), 20000);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Step Test Error"));
    QCOMPARE(answerer.boxes()[0].text, CameraSession::lostNotice());
    QCOMPARE(page->findChild<TuningView *>()->runCount(), 0);
    QCOMPARE(page->findChild<TuningView *>()->stepTestButton()->text(), QStringLiteral("Step Test"));
    QVERIFY(busyLockFree());
    if (kill)
        return;

    QVERIFY(reconnectWhenOffered(answerer));
    QTRY_VERIFY_WITH_TIMEOUT(busyLockFree(), 20000);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(!ui->APGroupBox->isChecked());
    QVERIFY(!window->cameraSettings()->accepted().lastAutomaticPan);
    const QString status = sim->control();
    const QString pan = status.mid(status.indexOf(QLatin1String("pan: ")));
    QVERIFY2(pan.contains(QLatin1String("automatic off")), qPrintable(pan));
}

TRAKEYE_UI_TEST_MAIN(TuningTest)
#include "tst_mainwindowtuning.moc"
