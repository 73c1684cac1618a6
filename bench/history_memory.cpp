// The packet history's memory and speed at its bounds: two million tracking packets (an unpaced
// stream at about 15,000 packets a second fills it in a little over two minutes), then mixed
// tracking and statistics packets past the bound. For each: the heap in use (mallinfo2), the
// time to add a packet, the time to sum up the whole span for a 1000-column plot, and one drawing
// of the history plot showing everything (offscreen).
//
//   build/bench/bench_history_memory

#include "historyplot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <qcustomplot.h>

#include <malloc.h>

#include <cstdio>

namespace {
double heapMegabytes()
{
    return double(mallinfo2().uordblks) / 1e6;
}

Trakeye_tracking_data_t trackingPacket(int i)
{
    Trakeye_tracking_data_t t{};
    t.mx = 80 + i % 40;
    t.my = 60 - i % 30;
    t.pixels = 500 + i % 1000;
    t.confidence = i % 256;
    return t;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::printf("| Case | Packets kept | Heap MB | Bytes a packet | Add ns a packet | Sum-up ms (1000 columns, 4 "
                "series) | Drawing ms (everything) |\n|---|---|---|---|---|---|---|\n");
    for (const bool mixed : {false, true}) {
        HistoryPlot plot;
        plot.resize(1200, 500);
        plot.setWidth(HistoryPlot::Width::Everything);
        plot.setPaused(true); // drawn once at the end, not while filling
        const double before = heapMegabytes();
        const qsizetype count = PacketHistory::keptPackets + (mixed ? PacketHistory::keptPackets / 2 : 0);
        QElapsedTimer clock;
        clock.start();
        for (qsizetype i = 0; i < count; ++i) {
            const double seconds = double(i) / 15000;
            if (mixed && i % 2) {
                Trakeye_statistics_data_t s{};
                s.redMean = int(i % 255);
                plot.addStatisticsPacket(seconds, s);
            } else {
                plot.addTrackingPacket(seconds, trackingPacket(int(i)));
            }
        }
        const double addNs = double(clock.nsecsElapsed()) / double(count);
        const double heap = heapMegabytes() - before;
        const PacketHistory &history = plot.history();

        QVector<QPointF> points;
        clock.restart();
        for (int s = 0; s < 4; ++s)
            history.points(PacketHistory::Series(s), history.firstSeconds(), history.lastSeconds(), 1000, &points);
        const double sumUpMs = double(clock.nsecsElapsed()) / 1e6;

        plot.show();
        plot.resetView();
        clock.restart();
        plot.resetView(); // one drawing of the whole span: the sum-up of every shown series and the replot
        const double drawMs = double(clock.nsecsElapsed()) / 1e6;

        std::printf("| %s | %lld | %.1f | %.1f | %.0f | %.2f | %.1f |\n",
                    mixed ? "3 million mixed packets added (T and S)" : "2 million T packets added",
                    (long long)history.size(), heap, heap * 1e6 / double(history.size()), addNs, sumUpMs, drawMs);
        std::fflush(stdout);
    }

    // The plot as the Tracking page shows it while the line's fastest tracking stream runs: 770
    // packets a second, the 10 s window, on a page-wide plot; the time of one whole drawing.
    HistoryPlot plot;
    plot.resize(1070, 260);
    plot.show();
    for (int i = 0; i < 770 * 20; ++i)
        plot.addTrackingPacket(i / 770.0, trackingPacket(i));
    plot.flush();
    const int drawings = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < drawings; ++i)
        plot.resetView();
    const double drawMs = double(clock.nsecsElapsed()) / 1e6 / drawings;
    clock.restart();
    for (int i = 0; i < drawings; ++i)
        plot.plot()->replot();
    const double replotMs = double(clock.nsecsElapsed()) / 1e6 / drawings;
    std::printf("\nThe 10 s window at 770 tracking packets a second, 1070 x 260: a drawing %.2f ms, of which the "
                "replot %.2f ms\n", drawMs, replotMs);
    return 0;
}
