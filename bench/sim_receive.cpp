// Receive rate of the client against the unpaced virtual camera, side by side with a plain
// pyserial script doing the same exchanges against the same camera.
//
// Starts trakeye-sim --pace off with a 1 MiB file on its card, connects the client, times
// repeated 640 x 480 frames (sendFrame into a buffer) and 1 MiB file reads (filePrint into a
// buffer), each from the idle step to the prompt; then closes the port and runs
// bench/pyserial_receive.py for the same exchanges when python3 with pyserial is installed.
// Rates are given as multiples of the camera's fastest line, 230400 baud = 23,040 bytes a
// second (ten bits a byte).
//
//   build/bench/bench_sim_receive [repetitions]

#include "benchstats.h"
#include "globals.h"
#include "wrappers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr double lineBytesPerSecond = 230400.0 / 10.0;
constexpr int fileBytes = 1 << 20;
constexpr int frameBytes = 640 * 480 * 2;

using benchstats::median;

void report(const char *who, const char *what, int bytes, const std::vector<double> &seconds)
{
    const double m = median(seconds);
    std::printf("%-8s %-16s median %.1f ms = %6.2f MB/s = %5.0f x the line rate (best %.1f ms, worst %.1f ms)\n",
                who, what, m * 1e3, bytes / m / 1e6, bytes / m / lineBytesPerSecond,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3,
                *std::max_element(seconds.begin(), seconds.end()) * 1e3);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    QTemporaryDir dir;
    QFile file(dir.filePath("card/BIG.BIN"));
    QByteArray content(fileBytes, '\0');
    for (int i = 0; i < fileBytes; ++i)
        content[i] = char(i * 29 + i / 4096); // CR, NUL and ':' bytes among them
    if (!QDir(dir.path()).mkpath("card") || !QDir(dir.path()).mkpath("runtime") || !file.open(QIODevice::WriteOnly)
        || file.write(content) != fileBytes) {
        std::fprintf(stderr, "cannot write the card file\n");
        return 1;
    }
    file.close();
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    sim.setProcessEnvironment(environment);
    sim.start(QStringLiteral(TRAKEYE_SIM_PATH), {"--pace", "off", "--name", "bench", "--card", dir.filePath("card")});
    QByteArray greeting;
    while (!greeting.contains('\n') && sim.waitForReadyRead(10000))
        greeting += sim.readAllStandardOutput();
    const QRegularExpressionMatch match = QRegularExpression(" on (/dev/\\S+) ").match(QString::fromLatin1(greeting));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "the virtual camera did not start: %s\n", sim.readAllStandardError().constData());
        return 1;
    }
    const QString device = match.captured(1);

    serialPort.setPortName(device);
    if (!serialPort.open() || !serialPort.configureForCamera() || cameraBegin() != 0) {
        std::fprintf(stderr, "cannot connect to the virtual camera on %s\n", qPrintable(device));
        return 1;
    }
    std::vector<uint16_t> pixels(640 * 480);
    QByteArray buffer(fileBytes, '\0');
    std::vector<double> frames, files;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (cameraSendFrame(0, 0, pixels.data(), 640, 480) != 0) {
            std::fprintf(stderr, "frame %d failed\n", i);
            return 1;
        }
        frames.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (cameraFilePrint("BIG.BIN", buffer.data(), fileBytes, 0) != fileBytes || buffer != content) {
            std::fprintf(stderr, "file %d failed\n", i);
            return 1;
        }
        files.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    cameraEnd();
    serialPort.close();
    report("client", "640 x 480 frame", frameBytes, frames);
    report("client", "1 MiB file", fileBytes, files);

    // The distribution's python3, where python3-serial installs pyserial.
    QProcess python;
    const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                     : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral(TRAKEYE_BENCH_DIR "/pyserial_receive.py"), device,
                                            QStringLiteral("BIG.BIN"), QString::number(repetitions)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::printf("pyserial: not run (%s)\n", python.readAllStandardError().trimmed().constData());
    } else {
        std::vector<double> pyFrames, pyFiles;
        for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 2)
                (words[0] == "frame" ? pyFrames : pyFiles).push_back(words[1].toDouble());
        }
        report("pyserial", "640 x 480 frame", frameBytes, pyFrames);
        report("pyserial", "1 MiB file", fileBytes, pyFiles);
        std::printf("client / pyserial: frame %.2f x, file %.2f x faster\n", median(pyFrames) / median(frames),
                    median(pyFiles) / median(files));
    }
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
