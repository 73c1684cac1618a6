// How fast a waiting camera operation ends when the port is closed from another thread (the
// window's Cancel) and when the cable is pulled (the test camera hangs up).
//
//   build/bench/bench_port_wake [repetitions]
//
// Each round connects to the pseudo-terminal test camera, starts a card command with an hour's
// budget whose reply never comes after "ACK", and then closes the port, or hangs up the line,
// from the main thread; the time is from that call to the operation's return (-9).

#include "benchstats.h"
#include "fakecamera.h"
#include "globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// One round: milliseconds from the close or hang-up to the end of the operation.
double round(bool pullCable)
{
    FakeCamera fake;
    if (!fake.connectClient()) {
        std::fprintf(stderr, "could not connect to the test camera\n");
        std::exit(1);
    }
    fake.queueReply("ACK\r"); // a format that never finishes
    std::atomic<qint64> endedAt{0};
    std::atomic<int> result{0};
    QElapsedTimer clock;
    clock.start();
    std::thread operation([&] {
        result = camera.formatDisk();
        endedAt = clock.nsecsElapsed();
    });
    fake.waitForCommands(1);
    QThread::msleep(50); // well inside the wait for the prompt
    const qint64 start = clock.nsecsElapsed();
    if (pullCable)
        fake.hangUp();
    else
        serialPort.close();
    operation.join();
    if (result != -9)
        std::fprintf(stderr, "unexpected result %d\n", result.load());
    camera.end();
    serialPort.close();
    return double(endedAt - start) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    for (const bool pullCable : {false, true}) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i)
            times.push_back(round(pullCable));
        std::printf("%s: median %.3f ms, worst %.3f ms, best %.3f ms (%d rounds)\n",
                    pullCable ? "cable pulled" : "close from another thread", benchstats::median(times),
                    *std::max_element(times.begin(), times.end()), *std::min_element(times.begin(), times.end()),
                    repetitions);
    }
    return 0;
}
