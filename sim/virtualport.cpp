#include "virtualport.h"

#include "termspeed.h"
#include "uart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStallMs = 1000;  // a host that reads nothing for this long is not listening
constexpr int kChunkMs = 4;     // paced replies go out in chunks of this many milliseconds

} // namespace

VirtualPort::VirtualPort(double paceFactor, uint32_t seed)
    : pace(paceFactor), random(seed)
{
}

VirtualPort::~VirtualPort()
{
    close();
}

bool VirtualPort::createTerminal(QString *error)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(strerror(errno));
        return false;
    }
    // Raw, 8N1 at the camera's reset speed; EXTPROC plus packet mode makes the host's changes of
    // its settings visible on the master side as notices.
    struct termios settings;
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_lflag |= EXTPROC;
    cfsetspeed(&settings, B19200);
    tcsetattr(slave, TCSANOW, &settings);
    int on = 1;
    ioctl(master, TIOCPKT, &on);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Opens and closes of the slave by others; our own descriptor is open already.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 && inotify_add_watch(watch, name, IN_OPEN | IN_CLOSE) < 0) {
        ::close(watch);
        watch = -1;
    }
    if (watch < 0) // without the watch every reply goes out, as if a host were always there
        std::fprintf(stderr, "trakeye-sim: warning: cannot watch %s for the host: %s\n", name, strerror(errno));
    std::lock_guard<std::mutex> lock(fdMutex);
    masterFd = master;
    slaveFd = slave;
    ++terminalGeneration;
    watchFd = watch;
    hostOpens = 0;
    hostPresent = watch < 0;
    slavePath = QString::fromLocal8Bit(name);
    return true;
}

void VirtualPort::watchHost()
{
    alignas(inotify_event) char events[1024];
    ssize_t n;
    bool changed = false;
    while (watchFd >= 0 && (n = ::read(watchFd, events, sizeof events)) > 0) {
        for (char *p = events; p < events + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->mask & IN_OPEN)
                ++hostOpens;
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                hostOpens = std::max(0, hostOpens - 1);
            changed = true;
            p += sizeof(inotify_event) + event->len;
        }
    }
    if (!changed)
        return;
    std::lock_guard<std::mutex> lock(fdMutex);
    if (hostOpens == 0 && hostPresent) {
        // The host has gone: drop what it left unread, and release an exclusive lock it kept.
        tcflush(slaveFd, TCIFLUSH);
        ioctl(slaveFd, TIOCNXCL);
    }
    if (hostOpens > 0 && !hostPresent)
        tcflush(slaveFd, TCIFLUSH);
    hostPresent = hostOpens > 0;
}

void VirtualPort::closeTerminal()
{
    std::lock_guard<std::mutex> lock(fdMutex);
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (watchFd >= 0)
        ::close(watchFd);
    masterFd = slaveFd = watchFd = -1;
    hostPresent = false;
}

bool VirtualPort::publishLink(QString *error)
{
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    // Replace atomically, so a host listing the folder never sees the link missing. The
    // temporary name starts with a dot, so it never shows in a port list.
    const QFileInfo finalLink(linkPath);
    const QString temporary = finalLink.absolutePath() + QStringLiteral("/.") + finalLink.fileName()
                              + QStringLiteral(".new%1").arg(getpid());
    QFile::remove(temporary);
    if (symlink(slavePath.toLocal8Bit().constData(), temporary.toLocal8Bit().constData()) != 0
        || rename(temporary.toLocal8Bit().constData(), linkPath.toLocal8Bit().constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot create the link %1: %2").arg(linkPath, strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool VirtualPort::open(const QString &path, QString *error)
{
    linkPath = path;
    if (!createTerminal(error))
        return false;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("cannot create a pipe");
        return false;
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    stopping = false;
    reader = std::thread([this] { readerLoop(); });
    return true;
}

bool VirtualPort::publish(QString *error)
{
    std::lock_guard<std::mutex> lock(linkMutex);
    published = publishLink(error);
    return published;
}

void VirtualPort::close()
{
    if (reader.joinable()) {
        stopping = true;
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite, &c, 1);
        reader.join();
    }
    // Only remove the link while it still points at this camera's terminal.
    if (!linkPath.isEmpty() && QFileInfo(linkPath).symLinkTarget() == slavePath)
        QFile::remove(linkPath);
    closeTerminal();
    if (wakeRead >= 0) {
        ::close(wakeRead);
        ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
}

QString VirtualPort::devicePath() const
{
    std::lock_guard<std::mutex> lock(fdMutex);
    return slavePath;
}

int VirtualPort::hostSpeed() const
{
    std::lock_guard<std::mutex> lock(fdMutex);
    return masterFd >= 0 ? terminalSpeed(masterFd) : 0;
}

void VirtualPort::setDropProbability(double p)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    dropProbability = p;
}

void VirtualPort::setGarbleProbability(double p)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    garbleProbability = p;
}

void VirtualPort::hangUpAfter(int bytes)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    hangUpCountdown = bytes;
}

void VirtualPort::pullCable()
{
    // The reader owns the descriptors while it polls them, so it does the swap itself.
    std::unique_lock<std::mutex> lock(fdMutex);
    swapRequested = true;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, &c, 1);
    swapDone.wait_for(lock, std::chrono::seconds(2), [this] { return !swapRequested; });
}

void VirtualPort::readerLoop()
{
    // Reading at once is what keeps the speed judgement right, so ask for real-time priority
    // where the system allows it (it is harmless where it does not).
    sched_param param{};
    param.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);

    // Bytes that were waiting when a settings notice came, with the speed they were sent at.
    std::deque<std::pair<int, int>> before;
    int master = -1;
    int lastSpeed = 0;
    {
        std::lock_guard<std::mutex> lock(fdMutex);
        master = masterFd;
    }
    lastSpeed = terminalSpeed(master);
    char buffer[4097];
    while (!stopping) {
        if (swapRequested) {
            // A pulled cable: the host sees a hang-up; then a fresh terminal under the same link.
            closeTerminal();
            QString error;
            if (createTerminal(&error)) {
                std::lock_guard<std::mutex> lock(linkMutex);
                if (published)
                    publishLink(&error);
            }
            {
                std::lock_guard<std::mutex> lock(fdMutex);
                master = masterFd;
                swapRequested = false;
                ++pulls;
            }
            swapDone.notify_all();
            before.clear();
            lastSpeed = terminalSpeed(master);
            continue;
        }
        int watch;
        {
            std::lock_guard<std::mutex> lock(fdMutex);
            watch = watchFd;
        }
        pollfd fds[3] = {{master, POLLIN, 0}, {wakeRead, POLLIN, 0}, {watch, POLLIN, 0}};
        if (poll(fds, 3, 1000) < 0 && errno != EINTR)
            break;
        // The host's open is always seen before the bytes it writes after it.
        watchHost();
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
            continue;
        }
        if (!(fds[0].revents & (POLLIN | POLLPRI)))
            continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        if (buffer[0] != TIOCPKT_DATA) {
            if (buffer[0] & TIOCPKT_FLUSHWRITE)
                before.clear(); // the host discarded what it had written
            if (buffer[0] & TIOCPKT_IOCTL) {
                int waiting = 0;
                ioctl(master, FIONREAD, &waiting);
                int accounted = 0;
                for (const auto &segment : before)
                    accounted += segment.first;
                if (waiting > accounted)
                    before.emplace_back(waiting - accounted, lastSpeed);
                lastSpeed = terminalSpeed(master);
            }
            continue;
        }
        QByteArray data(buffer + 1, int(n - 1));
        while (!data.isEmpty()) {
            int count = int(data.size());
            int baud = lastSpeed;
            if (!before.empty()) {
                count = std::min(count, before.front().first);
                baud = before.front().second;
                if ((before.front().first -= count) == 0)
                    before.pop_front();
            }
            received(data.left(count), baud);
            data.remove(0, count);
        }
    }
}

void VirtualPort::trace(const char *direction, const QByteArray &bytes, int from, int to) const
{
    if (!tracing)
        return;
    static const auto start = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::fprintf(stderr, "trakeye-sim: %9.3f ms %s %d -> %d baud, %d bytes%s: %s\n", ms, direction, from, to,
                 int(bytes.size()), hostPresent ? "" : " (no host)", bytes.left(64).toHex(' ').constData());
}

void VirtualPort::received(const QByteArray &bytes, int hostBaud)
{
    const int baud = followHost ? hostBaud : cameraBaud.load();
    trace("host", bytes, hostBaud, baud);
    const QByteArray heard = applyFaults(acrossLine(bytes, hostBaud, baud));
    if (heard.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        input.insert(input.end(), heard.begin(), heard.end());
    }
    inputChanged.notify_all();
}

QByteArray VirtualPort::applyFaults(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    if (dropProbability <= 0 && garbleProbability <= 0)
        return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    QByteArray out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (dropProbability > 0 && chance(random) < dropProbability)
            continue;
        if (garbleProbability > 0 && chance(random) < garbleProbability)
            c = static_cast<char>(c ^ (1 << (random() % 8)));
        out.append(c);
    }
    return out;
}

int VirtualPort::readByte(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(inputMutex);
    inputChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                          [this] { return !input.empty() || woken; });
    woken = false;
    if (input.empty())
        return -1;
    const unsigned char c = static_cast<unsigned char>(input.front());
    input.pop_front();
    return c;
}

bool VirtualPort::inputWaiting()
{
    std::lock_guard<std::mutex> lock(inputMutex);
    return !input.empty();
}

void VirtualPort::discardInput()
{
    std::lock_guard<std::mutex> lock(inputMutex);
    input.clear();
}

void VirtualPort::wake()
{
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        woken = true;
    }
    inputChanged.notify_all();
}

bool VirtualPort::waitForInput(Clock::time_point until, bool forInput)
{
    std::unique_lock<std::mutex> lock(inputMutex);
    for (;;) {
        if (!inputChanged.wait_until(lock, until, [&] { return (forInput && !input.empty()) || halted || woken; }))
            return false;
        if ((forInput && !input.empty()) || halted)
            return true;
        woken = false;
        if (betweenChunks) {
            lock.unlock();
            betweenChunks();
            lock.lock();
        }
    }
}

void VirtualPort::halt()
{
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        halted = true;
    }
    inputChanged.notify_all();
}

void VirtualPort::setSpeed(int baud)
{
    cameraBaud = baud;
}

int VirtualPort::speed() const
{
    return cameraBaud;
}

bool VirtualPort::send(const QByteArray &bytes, bool interruptible)
{
    return sendAt(bytes, cameraBaud.load(), interruptible, 0);
}

void VirtualPort::sendThenSetSpeed(const QByteArray &bytes, int baud)
{
    sendAt(bytes, cameraBaud.load(), false, baud);
}

bool VirtualPort::sendAt(const QByteArray &bytes, int cameraSpeed, bool interruptible, int switchTo)
{
    const int host = hostSpeed();
    const int baud = followHost && host > 0 ? host : cameraSpeed;
    trace("camera", bytes, baud, host);
    const QByteArray line = acrossLine(bytes, baud, host);
    // The new speed holds before the host can see the last bytes at the old one, so whatever it
    // sends in answer is heard at the new speed.
    if (switchTo > 0)
        cameraBaud = switchTo;
    int terminal;
    {
        std::lock_guard<std::mutex> lock(fdMutex);
        terminal = terminalGeneration;
    }
    // Unpaced the reply goes out as one piece; paced in pieces of a few milliseconds, each when
    // the line is free.
    const double bytesPerSecond = baud / 10.0 * pace;
    const int chunk = pace <= 0 ? std::max(1, int(line.size()))
                                : std::max(1, int(bytesPerSecond * kChunkMs / 1000.0));
    if (pace > 0 && wireFree < Clock::now())
        wireFree = Clock::now();
    for (int pos = 0; pos < line.size(); pos += chunk) {
        if (!hostPresent)
            return true; // nobody is listening: the rest is lost
        const int size = std::min(chunk, int(line.size()) - pos);
        if (pace > 0) {
            // A host byte ends an interruptible send early.
            if (waitForInput(wireFree, interruptible))
                return false;
            wireFree += std::chrono::microseconds(int64_t(size * 1e6 / bytesPerSecond));
        }
        // Faults meet each piece as it goes, so one set during a long reply hits the rest of it.
        QByteArray out = applyFaults(line.mid(pos, size));
        bool pull = false;
        {
            std::lock_guard<std::mutex> lock(faultMutex);
            if (hangUpCountdown >= 0) {
                if (out.size() >= hangUpCountdown) {
                    out.truncate(hangUpCountdown);
                    pull = true;
                    hangUpCountdown = -1;
                } else {
                    hangUpCountdown -= int(out.size());
                }
            }
        }
        const bool written = writeAll(out.constData(), int(out.size()), interruptible, terminal);
        if (pull)
            pullCable();
        if (!written || pull)
            return false;
    }
    return true;
}

bool VirtualPort::writeAll(const char *data, int size, bool interruptible, int terminal)
{
    auto lastProgress = Clock::now();
    int done = 0;
    while (done < size) {
        if ((interruptible && inputWaiting()) || halted)
            return false;
        std::unique_lock<std::mutex> lock(fdMutex);
        if (masterFd < 0 || terminalGeneration != terminal)
            return false; // the cable was pulled: what was left to send is lost
        const ssize_t n = ::write(masterFd, data + done, size_t(size - done));
        if (n > 0) {
            done += int(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fd = {masterFd, POLLOUT, 0};
        const int master = masterFd;
        const int slave = slaveFd;
        lock.unlock();
        poll(&fd, 1, 20);
        if (Clock::now() - lastProgress > std::chrono::milliseconds(kStallMs)) {
            // Nobody reads the line: what was sent is lost, as on a UART with no host attached.
            std::lock_guard<std::mutex> again(fdMutex);
            if (master == masterFd) {
                tcflush(slave, TCIFLUSH);
                ioctl(slave, TIOCNXCL);
            }
            lastProgress = Clock::now();
        }
    }
    return true;
}

} // namespace sim
