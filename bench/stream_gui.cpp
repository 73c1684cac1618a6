// How the window keeps up with a stream: the real MainWindow, offscreen, against trakeye-sim
// --fps 0 (a frame as soon as the last one is out), once at the camera's line pace and once
// unpaced, for tracking packets (plain and in line mode), statistics and 64-bin histograms, with
// the Tracking page's history plot in view and drawing; and tracking packets once more with the
// plot out of view (its packets still kept), to show what drawing it costs.
//
// Each case streams for a warm-up second and then `seconds` more; one table row per case:
//   - packets shown a second (every packet the window handled: labels set, drawing requested);
//   - the most the line carries of that kind at 230400 baud (ten bits a byte), from the length
//     of the packets shown (sampled from the labels and the plot once a second);
//   - the window process's CPU time over the case, in % of one core (GUI thread and workers);
//   - the longest GUI-thread stall: the worst lateness of a 1 ms timer on the GUI thread;
//   - drawings a second, and the largest receive backlog (bytes waiting in the port's queue).
//
//   build/bench/bench_stream_gui [seconds]     (default 10)
//   build/bench/bench_stream_gui --soak seconds
//
// The soak runs one unpaced tracking stream for that long with the history plot in view on
// "Everything" and Record on (a CSV file in a temporary folder), and prints every 10 s the rate
// of those 10 s, the lowest rate of any one second so far, the longest stall of those 10 s, the
// stalls of 16 ms or more so far and the packets the history holds; at the end, the packets shown
// against those in the recording (it fails when they differ). Each stall of 16 ms or more is told
// on standard error as it happens, with the GUI thread's page faults and context switches in it.

#include "runfor.h"
#include "runtimefolder.h"
#include "simconnectedwindow.h"

#include "historyplot.h"
#include "recordcontrols.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr double lineBytesPerSecond = 230400.0 / 10.0;
constexpr int bitmapPacketBytes = 2 + 600 + 1; // "F ", the bitmap, CR

double cpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    QByteArray block;
    while (!(block = file.read(1 << 20)).isEmpty())
        lines += block.count('\n');
    return lines;
}

// The length of a packet line with these numbers: the letter, a blank and the digits of each, CR.
int lineLength(const QStringList &numbers)
{
    int length = 2;
    for (const QString &n : numbers)
        length += 1 + n.size();
    return length;
}

struct Case {
    const char *name;
    const char *start, *stop;
    bool line;
    char kind;           // 'T', 'S' or 'H'
    bool history = true; // the history plot in view (else the servo tuning tab, so it is not drawn)
};

struct Row {
    double shownPerSecond = 0, lineMaximum = 0, cpuPercent = 0, stallMs = 0, drawingsPerSecond = 0;
    qint64 backlog = 0;
};

class Bench
{
public:
    explicit Bench(int seconds) : seconds(seconds) {}

    // Connects a new window to a new camera at `pace`; empty when it connected, otherwise why not.
    QString connect(const QString &pace);
    Row run(const Case &c);
    bool soak(int seconds);
    void disconnect();

private:
    double packetBytes(const Case &c) const;

    int seconds;
    SimConnectedWindow camera;
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
};

QString Bench::connect(const QString &pace)
{
    const QString failure = camera.open(QStringList{"--fps", "0"}, pace, QStringLiteral("bench-camera"));
    if (!failure.isEmpty())
        return failure;
    window = camera.window.get();
    ui = camera.ui;
    fitAllPages(window); // as on a desktop screen: the whole page in view
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    const QString refused = camera.begin();
    runFor(100);
    return refused;
}

void Bench::disconnect()
{
    camera.close(true);
    window = nullptr;
    ui = nullptr;
}

double Bench::packetBytes(const Case &c) const
{
    QStringList numbers;
    if (c.kind == 'T') {
        for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                              ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
            numbers << label->text();
    } else if (c.kind == 'S') {
        for (QLabel *label : {ui->redMeanValue, ui->greenMeanValue, ui->blueMeanValue, ui->redMedianValue,
                              ui->greenMedianValue, ui->blueMedianValue, ui->redModeValue, ui->greenModeValue,
                              ui->blueModeValue, ui->redStdevValue, ui->greenStdevValue, ui->blueStdevValue})
            numbers << label->text();
    } else {
        const auto data = histogramBars(window)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            numbers << QString::number(qRound(it->value * 255));
    }
    return lineLength(numbers);
}

Row Bench::run(const Case &c)
{
    Row row;
    if (ui->lineModeCheckBox->isChecked() != c.line)
        ui->lineModeCheckBox->click(); // the Options page's box sets the camera's line mode
    ui->GHBinsComboBox->setCurrentIndex(6);
    QTabWidget *plots = window->trackingPage()->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"));
    plots->setCurrentIndex(c.history ? 0 : 1);
    StreamDisplay *display = window->findChild<StreamDisplay *>();

    // The stall probe: a 1 ms timer whose every late tick is GUI-thread time spent elsewhere.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QElapsedTimer sinceTick;
    qint64 worstNs = 0;
    bool measuring = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (measuring && sinceTick.isValid())
            worstNs = std::max(worstNs, sinceTick.nsecsElapsed() - 1000000);
        sinceTick.start();
    });
    // Once a second: the packet length (from what is shown) and the receive backlog.
    double bytesSum = 0;
    int bytesSamples = 0;
    QTimer sampler;
    sampler.setInterval(100);
    int ticks = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        row.backlog = std::max(row.backlog, serialPort.queuedInput());
        if (++ticks % 10 == 0) {
            bytesSum += packetBytes(c);
            ++bytesSamples;
        }
    });

    window->findChild<QPushButton *>(c.start)->click();
    probe.start();
    runFor(1000); // warm-up: the first packets and the plot's first set-up
    measuring = true;
    sinceTick.invalidate();
    const quint64 packetsBefore = display->packetsShown();
    const int drawingsBefore = display->drawings();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    sampler.start();
    runFor(seconds * 1000);
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const quint64 packets = display->packetsShown() - packetsBefore;
    const int drawings = display->drawings() - drawingsBefore;
    measuring = false;
    sampler.stop();
    probe.stop();
    window->findChild<QPushButton *>(c.stop)->click();

    row.shownPerSecond = packets / elapsed;
    row.cpuPercent = 100.0 * cpu / elapsed;
    row.stallMs = worstNs / 1e6;
    row.drawingsPerSecond = drawings / elapsed;
    const double bytes = bytesSamples ? bytesSum / bytesSamples : packetBytes(c);
    // In line mode every tracking packet brings its bitmap packet: two packets shown per pair.
    row.lineMaximum = c.line ? 2 * lineBytesPerSecond / (bytes + bitmapPacketBytes) : lineBytesPerSecond / bytes;
    return row;
}

bool Bench::soak(int soakSeconds)
{
    TrackingPage *page = window->trackingPage();
    page->findChild<HistoryPlot *>()->setWidth(HistoryPlot::Width::Everything);
    page->findChild<QTabWidget *>(QStringLiteral("trackingPlotsTabWidget"))->setCurrentIndex(0);
    QTemporaryDir folder;
    if (!page->recordControls()->recordTo(folder.filePath(QStringLiteral("soak.csv"))))
        return false;
    StreamDisplay *display = window->findChild<StreamDisplay *>();

    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QElapsedTimer sinceTick, sinceStart;
    sinceStart.start();
    qint64 worstNs = 0;
    int longStalls = 0;
    rusage lastUsage = {};
    // A long stall is told as it happens, with what the GUI thread met meanwhile: page faults
    // (memory the kernel had to find), switches it asked for (a wait) and switches forced on it.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        rusage usage = {};
        getrusage(RUSAGE_THREAD, &usage);
        if (sinceTick.isValid()) {
            const qint64 late = sinceTick.nsecsElapsed() - 1000000;
            worstNs = std::max(worstNs, late);
            if (late >= 16000000) {
                ++longStalls;
                std::fprintf(stderr, "stall of %.1f ms at %.1f s: %ld minor and %ld major page faults, %ld waits, %ld preemptions\n",
                             late / 1e6, sinceStart.nsecsElapsed() / 1e9, usage.ru_minflt - lastUsage.ru_minflt,
                             usage.ru_majflt - lastUsage.ru_majflt, usage.ru_nvcsw - lastUsage.ru_nvcsw,
                             usage.ru_nivcsw - lastUsage.ru_nivcsw);
            }
        }
        lastUsage = usage;
        sinceTick.start();
    });
    std::printf("| Seconds | Packets/s (10 s) | Lowest 1 s rate so far | Longest stall ms (10 s) | Stalls >= 16 ms so far "
                "| Packets in the history |\n|---|---|---|---|---|---|\n");
    window->findChild<QPushButton *>("TCStartPushButton")->click();
    runFor(1000);
    probe.start();
    double lowest = 1e12;
    quint64 tenBefore = display->packetsShown();
    for (int second = 1; second <= soakSeconds; ++second) {
        const quint64 before = display->packetsShown();
        QElapsedTimer clock;
        clock.start();
        runFor(1000);
        lowest = std::min(lowest, (display->packetsShown() - before) / (clock.nsecsElapsed() / 1e9));
        if (second % 10 == 0 || second == soakSeconds) {
            const int span = second % 10 == 0 ? 10 : second % 10;
            std::printf("| %d | %.0f | %.0f | %.1f | %d | %lld |\n", second, (display->packetsShown() - tenBefore) / double(span),
                        lowest, worstNs / 1e6, longStalls, (long long)page->findChild<HistoryPlot *>()->history().size());
            std::fflush(stdout);
            tenBefore = display->packetsShown();
            worstNs = 0;
        }
    }
    probe.stop();
    window->findChild<QPushButton *>("TCStopPushButton")->click();
    // Every packet shown went into the recording, once: the file's packet lines (all but the
    // header) against the packets the window showed since the stream began.
    RecordControls *record = page->recordControls();
    record->stop();
    const quint64 shown = display->packetsShown();
    const quint64 recorded = record->recording().packets();
    const qint64 lines = countLines(record->recording().fileName());
    std::printf("\nPackets shown %llu, recorded %llu, lines in the file %lld (a header and a line a packet)\n",
                (unsigned long long)shown, (unsigned long long)recorded, (long long)lines);
    return recorded == shown && lines == qint64(shown) + 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bench's camera link and the window's settings stay in a folder of its own, away from the
    // user's port list and settings file.
    RuntimeFolder runtime;
    RuntimeFolderInUse folders(runtime.path());
    QApplication application(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--soak") == 0) {
        Bench bench(0);
        const QString failure = bench.connect(QStringLiteral("off"));
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "could not connect to the virtual camera: %s\n", qPrintable(failure));
            return 1;
        }
        const bool ran = bench.soak(std::max(1, atoi(argv[2])));
        bench.disconnect();
        return ran ? 0 : 1;
    }
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    const Case cases[] = {{"T", "TCStartPushButton", "TCStopPushButton", false, 'T'},
                          {"T, line mode", "TCStartPushButton", "TCStopPushButton", true, 'T'},
                          {"S", "GMStartPushButton", "GMStopPushButton", false, 'S'},
                          {"H, 64 bins", "GHStartPushButton", "GHStopPushButton", false, 'H'},
                          {"T, history out of view", "TCStartPushButton", "TCStopPushButton", false, 'T', false}};
    std::printf("| Pace | Stream | Packets shown/s | Line maximum/s | CPU %% of a core | Longest stall ms "
                "| Drawings/s | Largest backlog bytes |\n|---|---|---|---|---|---|---|---|\n");
    for (const char *pace : {"real", "off"}) {
        Bench bench(seconds);
        const QString failure = bench.connect(QString::fromLatin1(pace));
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "could not connect to the virtual camera at --pace %s: %s\n", pace,
                         qPrintable(failure));
            return 1;
        }
        for (const Case &c : cases) {
            const Row r = bench.run(c);
            std::printf("| %s | %s | %.0f | %.0f | %.1f | %.1f | %.0f | %lld |\n", pace, c.name, r.shownPerSecond,
                        r.lineMaximum, r.cpuPercent, r.stallMs, r.drawingsPerSecond, (long long)r.backlog);
            std::fflush(stdout);
        }
        bench.disconnect();
    }
    return 0;
}
