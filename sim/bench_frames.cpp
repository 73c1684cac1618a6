// trakeye-sim-bench: how fast the virtual camera produces frame data when unpaced.
//
// Runs the camera in this process on its pseudo-terminal, opens the terminal as a host would and
// asks for full 640 x 480 frames ("SF 0 0"), reading them in large blocks so that the figure is
// the camera's, not a byte-by-byte reader's. Usage: trakeye-sim-bench [frames] (default 20).

#include "camera.h"
#include "virtualport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads until `count` bytes have come or nothing has come for two seconds.
qint64 readBytes(int fd, qint64 count, QByteArray *tail)
{
    static char buffer[1 << 16];
    qint64 total = 0;
    while (total < count) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        total += n;
        if (tail)
            *tail = QByteArray(buffer, int(n)).right(8);
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir runtime;
    sim::VirtualPort port(0.0, 1);
    sim::CameraOptions options;
    options.name = QStringLiteral("bench");
    sim::VirtualCamera camera(&port, options);
    QString error;
    if (!camera.prepare(&error) || !port.open(runtime.filePath(QStringLiteral("bench")), &error)) {
        std::fprintf(stderr, "trakeye-sim-bench: %s\n", qPrintable(error));
        return 1;
    }
    std::thread cameraThread([&] { camera.run([&] { port.publish(nullptr); }); });

    const int fd = open(port.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios settings;
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B19200); // the camera's speed after power-on: no garbling
    tcsetattr(fd, TCSANOW, &settings);
    usleep(20000);
    const QByteArray idle("\0\0\0\rGV\r", 7);
    [[maybe_unused]] ssize_t w = write(fd, idle.constData(), size_t(idle.size()));
    // Wait for the whole idle echo, so that only frame bytes follow.
    QByteArray echo;
    for (char c; !echo.endsWith("Trakeye v1.02\r:");) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0 || read(fd, &c, 1) != 1)
            break;
        echo += c;
    }

    const qint64 frameBytes = 4 + 640 * (5 + 480 * 2 + 1) + 1; // ACK, 640 columns, prompt
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    int result = 0;
    for (int i = 0; i < frames && result == 0; ++i) {
        w = write(fd, "SF 0 0\r", 7);
        QByteArray tail;
        const qint64 got = readBytes(fd, frameBytes, &tail);
        total += got;
        if (got != frameBytes || !tail.endsWith(':')) {
            std::fprintf(stderr, "trakeye-sim-bench: frame %d: %lld of %lld bytes\n", i, got, frameBytes);
            result = 1;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result == 0)
        std::printf("%d frames of 640 x 480, %lld bytes in %.3f s: %.1f MB/s, %.1f frames/s\n", frames, total,
                seconds, total / seconds / 1e6, frames / seconds);
    close(fd);
    port.halt();
    camera.stop();
    cameraThread.join();
    port.close();
    return result;
}
