// A camera behind ser2net on the loopback against the same virtual camera on its pseudo-terminal
// directly, in one run: the paced 640 x 480 frame against its wire time, 500 register reads, and
// an unpaced stream. Each figure alternates the two ports, a pair at a time, and gives the median.
//
// The paced runs use the virtual camera at the line's real pace (230400 baud, 23,040 bytes a
// second); the frame's wire time is the bytes of its reply and of the idle step before it at that
// rate. The stream runs unpaced (--pace off --fps 0): the packets a second are what the client
// and the path take.
//
//   build/bench/bench_network_bench [frame pairs (3)] [pairs (7)]

#include "benchstats.h"
#include "serialserver.h"
#include "simprocess.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr double lineBytesPerSecond = 230400.0 / 10.0;
// The reply to "SF 0 0": ACK, 640 columns of "DAT: " and 480 pixels of two bytes and a CR, the
// prompt; then the idle step's exchange before the command.
constexpr double frameWireBytes = 4 + 640 * (5 + 960 + 1) + 1 + 7 + 4 + 20 + 7;

bool openPort(const QString &name)
{
    serialPort.close();
    serialPort.setPortName(name);
    return serialPort.open() && serialPort.configureForCamera() && camera.begin() == 0;
}

double frameSeconds()
{
    std::vector<uint16_t> pixels(640 * 480);
    const double start = benchstats::now();
    const int result = camera.sendFrame(0, 0, pixels.data(), 640, 0, 480, 0);
    const double took = benchstats::now() - start;
    return result == 0 ? took : -1;
}

double registerReadSeconds()
{
    const double start = benchstats::now();
    for (int i = 0; i < 500; ++i) {
        if (camera.registerRead(0x11) < 0)
            return -1;
    }
    return benchstats::now() - start;
}

double streamRate()
{
    if (camera.trackColor() != 0)
        return -1;
    Trakeye_tracking_data_t packet {};
    int count = 0;
    const double start = benchstats::now();
    while (benchstats::now() - start < 3.0) {
        if (camera.getTypeTDataPacket(&packet) != 0)
            return -1;
        ++count;
    }
    const double rate = count / (benchstats::now() - start);
    camera.idleCamera();
    return rate;
}

struct Figures {
    std::vector<double> direct;
    std::vector<double> network;
};

// `pairs` alternated runs of `measure` on the direct port and through the server.
Figures measurePairs(const QString &pace, const QStringList &simArguments, int pairs,
                     const std::function<double()> &measure)
{
    Figures figures;
    SimProcess sim(simArguments, pace);
    if (!sim.started()) {
        std::fprintf(stderr, "the virtual camera did not start\n");
        return figures;
    }
    SerialServer server(sim.device);
    if (!server.start()) {
        std::fprintf(stderr, "ser2net did not start\n");
        return figures;
    }
    for (int pair = 0; pair < pairs; ++pair) {
        for (const bool network : {pair % 2 == 1, pair % 2 == 0}) {
            if (!openPort(network ? server.url() : sim.link())) {
                std::fprintf(stderr, "begin failed on %s\n", network ? "the server" : "the direct port");
                return figures;
            }
            const double value = measure();
            (network ? figures.network : figures.direct).push_back(value);
            camera.end();
            serialPort.close();
        }
    }
    return figures;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int framePairs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 7;

    const double wire = frameWireBytes / lineBytesPerSecond;
    if (framePairs > 0) {
    const Figures frame = measurePairs(QStringLiteral("real"), {}, framePairs, frameSeconds);
    const double directFrame = benchstats::median(frame.direct);
    const double networkFrame = benchstats::median(frame.network);
    std::printf("paced 640 x 480 frame (%d pairs): wire time %.3f s; direct %.3f s (%+.2f %%), through ser2net %.3f s "
                "(%+.2f %%)\n",
                framePairs, wire, directFrame, (directFrame / wire - 1) * 100, networkFrame,
                (networkFrame / wire - 1) * 100);
    }

    const Figures reads = measurePairs(QStringLiteral("real"), {}, pairs, registerReadSeconds);
    const double directReads = benchstats::median(reads.direct);
    const double networkReads = benchstats::median(reads.network);
    std::printf("500 register reads, paced (%d pairs): direct %.3f s, through ser2net %.3f s: %.2f times the direct port\n",
                pairs, directReads, networkReads, networkReads / directReads);

    const Figures stream = measurePairs(QStringLiteral("off"), {"--fps", "0"}, pairs, streamRate);
    const double directStream = benchstats::median(stream.direct);
    const double networkStream = benchstats::median(stream.network);
    std::printf("unpaced stream, 3 s each (%d pairs): direct %.0f packets/s, through ser2net %.0f packets/s: %.2f "
                "times the direct rate\n",
                pairs, directStream, networkStream, networkStream / directStream);
    return 0;
}
