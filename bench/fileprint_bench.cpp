// Receive rate of a 1 MiB card file read with filePrint.
//
// The pseudo-terminal test camera answers "PR" with the size line, the whole file and its prompt
// at once, so the tty delivers them as fast as it can; the client's rate is the file's bytes over
// the time the whole operation takes (idle step and command included), given as a multiple of
// the camera's fastest line, 230400 baud = 23,040 bytes a second (8N1: ten bits a byte).
//
//   build/bench/bench_fileprint_bench [repetitions]

#include "benchstats.h"
#include "fakecamera.h"
#include "globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr double lineBytesPerSecond = 230400.0 / 10.0;
constexpr int fileBytes = 1 << 20;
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
    QByteArray content(fileBytes, '\0');
    for (int i = 0; i < fileBytes; ++i)
        content[i] = char(i * 29 + i / 4096); // CR, NUL and ':' bytes among them
    const QByteArray reply = "ACK\r" + QByteArray::number(fileBytes) + "\r" + content + ":";

    QByteArray buffer(fileBytes, '\0');
    std::vector<double> rates;
    for (int i = 0; i < repetitions; ++i) {
        fake.queueReply(reply);
        QElapsedTimer clock;
        clock.start();
        const int result = camera.filePrint("BIG.BIN", buffer.data(), fileBytes, 0);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (result != fileBytes || buffer != content) {
            std::fprintf(stderr, "transfer %d failed: %d\n", i, result);
            return 1;
        }
        rates.push_back(fileBytes / seconds);
        std::printf("transfer %d: %.3f s, %.2f MB/s, %.0f x the 230400-baud line\n", i, seconds,
                    rates.back() / 1e6, rates.back() / lineBytesPerSecond);
    }
    const double median = benchstats::median(rates);
    const auto [worst, best] = std::minmax_element(rates.begin(), rates.end());
    std::printf("1 MiB file: median %.2f MB/s = %.0f x the line rate (worst %.0f x, best %.0f x)\n",
                median / 1e6, median / lineBytesPerSecond, *worst / lineBytesPerSecond, *best / lineBytesPerSecond);
    serialPort.close();
    return 0;
}
