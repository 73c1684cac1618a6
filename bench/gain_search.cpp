// Suggest Gains against the virtual camera: the real MainWindow, offscreen, against trakeye-sim at
// the camera's line pace, looking at a still red disc (the window tests' target picture). For each
// axis: step tests with the default gains (P 400, D 100), a search with the default time limit,
// and step tests with the gains it suggests, applied through its Apply button. The default and the
// suggested gains are measured in the same run, the same way.
// One row per axis and gains: the median settling time of the step tests, the largest overshoot,
// and for the suggestion how much faster it settles than the defaults, the search's runs and time.
//
//   build/bench/bench_gain_search [step tests]     (default 5 for each gains)

#include "gainsearch.h"
#include "runfor.h"
#include "runtimefolder.h"
#include "simconnectedwindow.h"
#include "steptest.h"
#include "targetpicture.h"
#include "trackingpage.h"
#include "tuningview.h"

#include <QComboBox>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

Q_DECLARE_METATYPE(GainSearch::Outcome)

namespace {
constexpr int waitLimitMs = 300000;

struct Figures {
    double medianSettling = qQNaN();
    double largestOvershoot = 0;
    int settled = 0;
};

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < waitLimitMs)
        runFor(10);
    return done();
}

// `count` step tests of the axis with the gains the Options page shows.
Figures stepTests(TrackingPage *page, int count)
{
    Figures figures;
    QVector<double> settling;
    QSignalSpy finished(page->findChild<StepTest *>(), &StepTest::finished);
    for (int i = 0; i < count; ++i) {
        page->findChild<TuningView *>()->stepTestButton()->click();
        if (!waitUntil([&] { return !page->findChild<StepTest *>()->isRunning(); }))
            break;
    }
    for (const QList<QVariant> &arguments : finished) {
        const auto result = arguments[0].value<StepTest::Result>();
        if (!result.figures.settled)
            continue;
        settling << result.figures.settlingSeconds;
        figures.largestOvershoot = std::max(figures.largestOvershoot, std::isnan(result.figures.overshootPercent)
                                                                          ? 0.0
                                                                          : result.figures.overshootPercent);
    }
    figures.settled = int(settling.size());
    if (!settling.isEmpty()) {
        std::sort(settling.begin(), settling.end());
        figures.medianSettling = settling[settling.size() / 2];
    }
    return figures;
}
} // namespace

Q_DECLARE_METATYPE(StepTest::Result)

int main(int argc, char **argv)
{
    RuntimeFolder runtime;
    RuntimeFolderInUse folders(runtime.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const QString picture = writeTargetPicture(runtime.path());
    SimConnectedWindow camera;
    QString failure = camera.open({QStringLiteral("--scene"), picture}, QStringLiteral("real"), QStringLiteral("bench-camera"));
    if (failure.isEmpty())
        failure = camera.begin();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the window did not connect to the virtual camera: %s\n", qPrintable(failure));
        return 1;
    }
    MainWindow *window = camera.window.get();
    Ui_MainWindow *ui = camera.ui;
    TrackingPage *page = window->trackingPage();
    auto *search = page->findChild<GainSearch *>(QStringLiteral("gainSearch"));
    ModalAnswerer answerer;
    CameraSettings::Thresholds thresholds;
    std::copy(std::begin(targetThresholds), std::end(targetThresholds), thresholds.begin());
    if (!window->cameraSettings()->applyThresholds(thresholds)) {
        std::fprintf(stderr, "the thresholds were refused\n");
        return 1;
    }
    ui->tabWidget->setCurrentWidget(ui->Tracking);

    std::printf("%-5s %-16s %14s %14s %10s %6s %8s\n", "axis", "gains", "settling (s)", "overshoot (%)", "faster",
                "runs", "search");
    for (int axis = 0; axis < 2; ++axis) {
        const char *name = axis == 0 ? "pan" : "tilt";
        page->findChild<TuningView *>()->findChild<QComboBox *>(QStringLiteral("stepAxisComboBox"))->setCurrentIndex(axis);
        const Figures defaults = stepTests(page, count);
        std::printf("%-5s %-16s %14.3f %14.1f %10s %6s %8s\n", name, "P 400 D 100", defaults.medianSettling,
                    defaults.largestOvershoot, "", "", "");
        std::fflush(stdout);

        QSignalSpy finished(search, &GainSearch::finished);
        page->findChild<TuningView *>()->suggestGainsButton()->click();
        if (!waitUntil([&] { return !finished.isEmpty(); })) {
            std::fprintf(stderr, "the %s search did not end\n", name);
            return 1;
        }
        const auto outcome = finished[0][0].value<GainSearch::Outcome>();
        if (!outcome.found || !answerer.boxes().isEmpty()) {
            std::fprintf(stderr, "the %s search found nothing: %s\n", name,
                         qPrintable(TuningView::outcomeText(outcome)));
            return 1;
        }
        page->findChild<TuningView *>()->findChild<QPushButton *>(QStringLiteral("applySuggestedGainsButton"))->click();
        const Figures suggested = stepTests(page, count);
        const QString gains = TuningView::gainsText({outcome.best.proportional, outcome.best.derivative});
        std::printf("%-5s %-16s %14.3f %14.1f %9.0f%% %6d %7.1fs\n", name, qPrintable(gains), suggested.medianSettling,
                    suggested.largestOvershoot,
                    100 * (defaults.medianSettling - suggested.medianSettling) / defaults.medianSettling, outcome.runs,
                    outcome.seconds);
        std::fflush(stdout);
        if (suggested.settled < count || defaults.settled < count)
            std::fprintf(stderr, "%s: %d of %d step tests with the defaults and %d with the suggestion settled\n", name,
                         defaults.settled, count, suggested.settled);
    }
    camera.close(true);
    return 0;
}
