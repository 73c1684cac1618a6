// CPU used by a camera operation that waits for a reply that does not come.
//
// A card command (one-hour budget) is acknowledged and then the camera stays silent. The program
// measures the CPU time of the whole process (client, port I/O thread and the test camera, whose
// reader sleeps in poll) over a stretch of wall time, then pulls the cable to end the wait.
//
//   build/bench/bench_wait_cpu [seconds]

#include "fakecamera.h"
#include "globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtConcurrent>

#include <cstdio>
#include <ctime>

static double processCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

    FakeCamera fake;
    if (!fake.connectClient()) {
        std::fprintf(stderr, "could not connect to the test camera\n");
        return 1;
    }
    fake.clearWritten();
    fake.queueReply("ACK\r");
    QFuture<int> wait = QtConcurrent::run([] { return camera.formatDisk(); });
    fake.waitForCommands(1);

    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000)
        QThread::msleep(100);
    const double cpu = processCpuSeconds() - cpuStart;
    const double elapsed = double(wall.elapsed()) / 1000.0;

    fake.hangUp();
    const int result = wait.result();
    std::printf("waited %.1f s for a reply: %.3f s of CPU, %.2f%% of one core (operation ended with %d)\n",
                elapsed, cpu, 100.0 * cpu / elapsed, result);
    serialPort.close();
    return 0;
}
