// Live View's frames a second: the real MainWindow, offscreen, against trakeye-sim at the camera's
// line pace, with Live View on at each Send Frame resolution for `seconds` (and at least three
// cycles) after a warm-up cycle.
// One row per resolution: the frames a second (cycles of frame and bitmap), the most the line
// carries (the bytes of a cycle at 230400 baud, ten bits a byte: the frame's columns with their
// "DAT: " headers, the bitmap, the replies and the two commands) and the share of that reached.
//
//   build/bench/bench_live_view [seconds]     (default 10)

#include "liveview.h"
#include "runfor.h"
#include "runtimefolder.h"
#include "simconnectedwindow.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr double lineBytesPerSecond = 230400.0 / 10.0;
// The longest a cycle may take before the camera counts as stopped: at the line's pace the
// slowest resolution here, 320 x 240, takes about 7 s a cycle.
constexpr qint64 cycleLimitMs = 60000;

// The bench's end when the camera stops sending: why (the box the window showed, if it showed
// one) on standard error, and status 1. The window is then destroyed without End, which closes
// the port under any operation still in flight.
int stopped(int width, int height, const ModalAnswerer &answerer, const QString &what)
{
    const QList<ModalAnswerer::Seen> boxes = answerer.boxes();
    const QString why = boxes.isEmpty() ? what : QStringLiteral("\"%1: %2\"").arg(boxes[0].title, boxes[0].text);
    std::fprintf(stderr, "Live View at %d x %d: %s\n", width, height, qPrintable(why));
    return 1;
}

// The bytes of one cycle on the line, both ways.
double cycleBytes(int width, int height)
{
    const double frame = 4 + width * (5 + 2.0 * height + 1) + 1; // ACK, the columns, the prompt
    const double bitmap = 4 + 600 + 2;                          // ACK, the bitmap, CR and prompt
    const double commands = 8 + 3;                              // "SF h v\r", "SB\r"
    return frame + bitmap + commands;
}

} // namespace

int main(int argc, char **argv)
{
    RuntimeFolder runtime;
    RuntimeFolderInUse folders(runtime.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;

    SimConnectedWindow camera;
    QString failure = camera.open({}, QStringLiteral("real"), QStringLiteral("bench-camera"));
    if (failure.isEmpty())
        failure = camera.begin();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the window did not connect to the virtual camera: %s\n", qPrintable(failure));
        return 1;
    }
    MainWindow *window = camera.window.get();
    Ui_MainWindow *ui = camera.ui;
    LiveView *live = window->viewingPage()->findChild<LiveView *>();
    auto *button = window->findChild<QPushButton *>(QStringLiteral("liveViewButton"));

    // A box the window opens (a failed step of Live View) is answered and ends the bench.
    ModalAnswerer answerer;
    const auto boxShown = [&] { return !answerer.boxes().isEmpty(); };

    std::printf("%-10s %14s %14s %8s\n", "frame", "frames/s", "line maximum", "share");
    for (const int index : {3, 2, 1}) {
        ui->sfHResComboBox->setCurrentIndex(index);
        ui->sfVResComboBox->setCurrentIndex(index);
        const int width = 640 >> index, height = 480 >> index;
        // The time of each cycle's end (its bitmap); the rate is taken from the first to the last.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ends;
        const QMetaObject::Connection counting =
            QObject::connect(live, &LiveView::bitmapReceived, live, [&] { ends.append(clock.elapsed()); });
        button->click();
        while (ends.isEmpty() && !boxShown() && clock.elapsed() < cycleLimitMs) // the warm-up cycle
            runFor(10);
        const qint64 limit = cycleLimitMs / 1000;
        if (ends.isEmpty() || boxShown()) {
            QObject::disconnect(counting);
            return stopped(width, height, answerer, QStringLiteral("no bitmap within %1 s of its start").arg(limit));
        }
        const qint64 start = clock.elapsed();
        const auto measured = [&] { return clock.elapsed() - start >= seconds * 1000 && ends.size() >= 3; };
        while (!measured() && !boxShown() && clock.elapsed() - ends.last() < cycleLimitMs)
            runFor(10);
        if (!measured() || boxShown()) {
            QObject::disconnect(counting);
            return stopped(width, height, answerer,
                           QStringLiteral("no bitmap for %1 s after %2 cycles").arg(limit).arg(ends.size()));
        }
        const double rate = 1000.0 * double(ends.size() - 1) / double(ends.last() - ends.first());
        button->click();
        const qint64 stopping = clock.elapsed();
        while (live->transferInFlight() && !boxShown() && clock.elapsed() - stopping < cycleLimitMs)
            runFor(10);
        QObject::disconnect(counting);
        if (live->transferInFlight() || boxShown())
            return stopped(width, height, answerer,
                           QStringLiteral("the last transfer had not ended %1 s after Live View was switched off")
                               .arg(limit));
        const double maximum = lineBytesPerSecond / cycleBytes(width, height);
        std::printf("%4d x %-3d %14.2f %14.2f %7.0f%%\n", width, height, rate, maximum, 100.0 * rate / maximum);
        std::fflush(stdout);
    }
    camera.close(true);
    return 0;
}
