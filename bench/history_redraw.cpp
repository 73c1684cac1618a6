// The history plot's drawing against the packets it holds: the plot as wide as a 1920-pixel
// screen gives it, showing "Everything", filled with 10^4 to 2 x 10^6 tracking packets (an
// unpaced stream's 15,000 a second). For each size, the median and the worst of 31 drawings:
// the sum-up alone (the points of the four tracking series) and a whole drawing (the sum-up of
// every shown series, the hand-over to the plot and the replot), offscreen. A packet is added
// before each, as a running stream does.
//
//   build/bench/bench_history_redraw [packets...]      (default: 10000 100000 1000000 2000000)
//
// A drawing that costs what the plot shows takes about the same time at every size.

#include "benchstats.h"
#include "historyplot.h"

#include <QApplication>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
Trakeye_tracking_data_t trackingPacket(qint64 i)
{
    // A target that drifts slowly with a few pixels of jitter, as a tracked object does.
    Trakeye_tracking_data_t t{};
    const int jitter = int((i * 7919) % 5) - 2;
    t.mx = int(80 + 40 * std::sin(double(i) / 40000)) + jitter;
    t.my = int(60 + 30 * std::cos(double(i) / 70000)) - jitter;
    t.pixels = int(1500 + 800 * std::sin(double(i) / 90000)) + 10 * jitter;
    t.confidence = 150 + 4 * jitter;
    return t;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000, 2000000};
    std::printf("| Packets kept | Columns | Sum-up median ms | Sum-up worst ms | Drawing median ms | Drawing worst ms |\n"
                "|---|---|---|---|---|---|\n");
    for (const qint64 size : sizes) {
        HistoryPlot plot;
        plot.resize(1880, 500);
        plot.setWidth(HistoryPlot::Width::Everything);
        plot.setPaused(true); // filled without drawing
        for (qint64 i = 0; i < size; ++i)
            plot.addTrackingPacket(double(i) / 15000, trackingPacket(i));
        plot.show();
        plot.setPaused(false);
        plot.resetView();
        const PacketHistory &history = plot.history();
        const int columns = plot.plot()->axisRect()->width();

        std::vector<double> sumUp, drawing;
        QVector<QPointF> points;
        qint64 next = size;
        for (int round = 0; round < 31; ++round) {
            // A packet arrives before each sum-up and each drawing, as in a running stream: nothing
            // summed up for the last one holds.
            plot.addTrackingPacket(double(next) / 15000, trackingPacket(next));
            ++next;
            double start = benchstats::now();
            for (int s = 0; s < 4; ++s)
                history.points(PacketHistory::Series(s), history.firstSeconds(), history.lastSeconds(), columns, &points);
            sumUp.push_back(benchstats::now() - start);
            plot.addTrackingPacket(double(next) / 15000, trackingPacket(next));
            ++next;
            start = benchstats::now();
            plot.resetView(); // one whole drawing, as each refresh of a running stream makes
            drawing.push_back(benchstats::now() - start);
        }
        std::printf("| %lld | %d | %.3f | %.3f | %.2f | %.2f |\n", (long long)history.size(), columns,
                    benchstats::median(sumUp) * 1e3, benchstats::percentile(sumUp, 100) * 1e3,
                    benchstats::median(drawing) * 1e3, benchstats::percentile(drawing, 100) * 1e3);
        std::fflush(stdout);
    }
    return 0;
}
