#pragma once
// ReplayCamera: the benches' camera on a pseudo-terminal, answering from replies computed before
// the run, so the client side is what a bench measures. Each reply is written whole, either as
// fast as the terminal takes it or paced at a line's byte rate. It answers the idle step and
// "DM 0" (the tool's attach), a command of its table with its reply, a register read "CR n" with
// the value n % 256, and anything else with "ACK" and the prompt.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class ReplayCamera
{
public:
    // bytesPerSecond 0: as fast as the terminal takes the bytes.
    explicit ReplayCamera(double bytesPerSecond = 0) : rate(bytesPerSecond)
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        devicePath = QString::fromLocal8Bit(name);
        struct termios mode;
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        if (pipe(stopPipe) != 0)
            std::exit(1);
        for (int address = 0; address < 512; ++address)
            replies.insert("CR " + QByteArray::number(address),
                           "ACK\r" + QByteArray::number(address % 256) + "\r:");
        replies.insert("DM 0", "ACK\r:");
    }
    ~ReplayCamera()
    {
        stop();
        ::close(master);
        ::close(slave); // kept open so the line stays up between two clients
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }

    QString path() const { return devicePath; }
    void setReply(const QByteArray &command, const QByteArray &reply) { replies.insert(command, reply); }
    void start() { thread = std::thread([this] { run(); }); }
    void stop()
    {
        if (!thread.joinable())
            return;
        const char byte = 0;
        (void)::write(stopPipe[1], &byte, 1);
        thread.join();
    }
    // Bytes on the line since the last reset, both directions.
    quint64 lineBytes() const { return sent.load() + received.load(); }
    void resetCounts()
    {
        sent = 0;
        received = 0;
    }

private:
    void run()
    {
        QByteArray line;
        char buffer[4096];
        const QByteArray echo = ":ACK\rTrakeye v1.02\r:";
        for (;;) {
            struct pollfd fds[2] = {{master, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0)
                continue;
            received += quint64(count);
            for (ssize_t i = 0; i < count; ++i) {
                const char c = buffer[i];
                if (c == '\0')
                    continue;
                if (c != '\r') {
                    line += c;
                    continue;
                }
                if (line == "GV")
                    send(echo);
                else if (!line.isEmpty())
                    send(replies.value(line, QByteArrayLiteral("ACK\r:")));
                line.clear();
            }
        }
    }

    void send(const QByteArray &bytes)
    {
        const qsizetype slice = rate > 0 ? 64 : bytes.size();
        struct timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (qsizetype done = 0; done < bytes.size();) {
            const qsizetype size = std::min(slice, bytes.size() - done);
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            done += n;
            sent += quint64(n);
            if (rate > 0) {
                // The line's pace: the next slice leaves when this one would have arrived.
                const long long nanoseconds = (long long)(double(n) / rate * 1e9);
                next.tv_nsec += long(nanoseconds % 1000000000);
                next.tv_sec += time_t(nanoseconds / 1000000000 + next.tv_nsec / 1000000000);
                next.tv_nsec %= 1000000000;
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        }
    }

    double rate;
    int master = -1;
    int slave = -1;
    int stopPipe[2] = {-1, -1};
    QString devicePath;
    QHash<QByteArray, QByteArray> replies;
    std::thread thread;
    std::atomic<quint64> sent{0};
    std::atomic<quint64> received{0};
};
