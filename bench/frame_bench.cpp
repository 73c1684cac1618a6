// Receive rate of a full 640 x 480 frame, and the heap the transfer needs.
//
// The pseudo-terminal test camera answers "SF 0 0" with all 640 column blocks at once, so the
// tty delivers them as fast as it can; the client's rate is the 614,400 pixel bytes over the
// time the whole operation takes (idle step and command included). It is given as a multiple
// of the camera's fastest line, 230400 baud, which carries 23,040 bytes a second (8N1: ten bits
// a byte). The heap in use is sampled while frames of 80 x 60 and 640 x 480 are received into a
// null buffer: its peak growth must not depend on the frame size.
//
//   build/bench/bench_frame_bench [repetitions]

#include "benchstats.h"
#include "fakecamera.h"
#include "globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtConcurrent>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr double lineBytesPerSecond = 230400.0 / 10.0;

QByteArray frameReply(int columns, int rows)
{
    QByteArray reply = "ACK\r";
    reply.reserve(4 + columns * (5 + 2 * rows + 1) + 1);
    for (int x = 0; x < columns; ++x) {
        reply += "DAT: ";
        for (int y = 0; y < rows; ++y) {
            const uint16_t pixel = uint16_t(x * 31 + y * 17);
            reply += char(pixel & 0xFF);
            reply += char(pixel >> 8);
        }
        reply += '\r';
    }
    return reply + ":";
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Footprint {
    size_t heapGrowth = 0; // peak growth of the heap in use
    qint64 backlog = 0;    // largest number of bytes waiting in the port's receive queue
};

// What receiving one frame into a null buffer holds in memory at its peak.
Footprint footprint(FakeCamera &fake, int shift)
{
    const QByteArray reply = frameReply(640 >> shift, 480 >> shift);
    fake.queueReply(reply);
    const size_t before = heapInUse();
    std::atomic<bool> done{false};
    size_t peak = before;
    qint64 backlog = 0;
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak, heapInUse());
            backlog = std::max(backlog, serialPort.queuedInput());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int result = camera.sendFrame(shift, shift, nullptr, 0, 0, 0, 0);
    done = true;
    sampler.join();
    if (result != 0)
        std::fprintf(stderr, "frame failed: %d\n", result);
    return {peak - before, backlog};
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    FakeCamera fake;
    if (!fake.connectClient()) {
        std::fprintf(stderr, "could not connect to the test camera\n");
        return 1;
    }
    const QByteArray reply = frameReply(640, 480);
    std::vector<uint16_t> pixels(640 * 480);
    std::vector<double> rates;
    for (int i = 0; i < repetitions; ++i) {
        fake.queueReply(reply);
        QElapsedTimer clock;
        clock.start();
        const int result = camera.sendFrame(0, 0, pixels.data(), 640, 0, 480, 0);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (result != 0) {
            std::fprintf(stderr, "frame %d failed: %d\n", i, result);
            return 1;
        }
        rates.push_back(614400.0 / seconds);
        std::printf("frame %d: %.3f s, %.2f MB/s, %.0f x the 230400-baud line\n", i, seconds,
                    rates.back() / 1e6, rates.back() / lineBytesPerSecond);
    }
    const double median = benchstats::median(rates);
    const auto [worst, best] = std::minmax_element(rates.begin(), rates.end());
    std::printf("640 x 480 frame: median %.2f MB/s = %.0f x the line rate (worst %.0f x, best %.0f x)\n",
                median / 1e6, median / lineBytesPerSecond, *worst / lineBytesPerSecond, *best / lineBytesPerSecond);

    const Footprint small = footprint(fake, 3);
    const Footprint large = footprint(fake, 0);
    std::printf("peak heap growth while receiving: 80 x 60 %zu bytes, 640 x 480 %zu bytes\n",
                small.heapGrowth, large.heapGrowth);
    std::printf("largest backlog in the port's receive queue: 80 x 60 %lld bytes, 640 x 480 %lld bytes\n",
                (long long)small.backlog, (long long)large.backlog);
    serialPort.close();
    return 0;
}
