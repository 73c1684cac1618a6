#include "portreader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {
// Takes of at least this many bytes with no stop byte bypass the buffer.
constexpr std::size_t directReadSize = 1024;
} // namespace

PortReader::PortReader(std::size_t capacity) : buffer(new char[capacity]), capacity(capacity) {}

void PortReader::setDescriptor(int descriptor)
{
    fd = descriptor;
    tail.store(0, std::memory_order_release);
    head.store(0, std::memory_order_release);
    error = 0;
    drained = false;
}

long PortReader::readInto(char *data, std::size_t size)
{
    if (fd < 0)
        return 0;
    for (;;) {
        // A tty set to return at once (no minimum count, no time) reads 0 bytes when none wait.
        const ssize_t count = ::read(fd, data, size);
        drained = count < ssize_t(size);
        if (count > 0) {
            if (received)
                received(data, std::size_t(count));
            return long(count);
        }
        if (count == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        error = errno;
        return -1;
    }
}

long PortReader::fill()
{
    if (buffered() != 0)
        return 0;
    tail.store(0, std::memory_order_release);
    head.store(0, std::memory_order_release);
    const long count = readInto(buffer.get(), capacity);
    if (count > 0)
        tail.store(std::size_t(count), std::memory_order_release);
    return count;
}

std::size_t PortReader::take(unsigned char *data, std::size_t size, int stop)
{
    if (size == 0)
        return 0;
    if (buffered() == 0) {
        if (drained) {
            // The last read emptied the line: rather than read again at once (and most likely
            // find nothing), let the caller wait for bytes first. The next take reads anyway.
            drained = false;
            return 0;
        }
        if (stop < 0 && size >= directReadSize) {
            const long count = readInto(reinterpret_cast<char *>(data), size);
            return count > 0 ? std::size_t(count) : 0;
        }
        if (fill() <= 0)
            return 0;
    }
    const std::size_t first = head.load(std::memory_order_relaxed);
    std::size_t count = std::min(size, tail.load(std::memory_order_relaxed) - first);
    const char *start = buffer.get() + first;
    if (stop >= 0 && stop <= 255) {
        if (const void *found = std::memchr(start, stop, count))
            count = std::size_t(static_cast<const char *>(found) - start) + 1;
    }
    std::memcpy(data, start, count);
    head.store(first + count, std::memory_order_release);
    return count;
}

int PortReader::peek()
{
    if (buffered() == 0 && fill() <= 0)
        return -1;
    return static_cast<unsigned char>(buffer[head.load(std::memory_order_relaxed)]);
}

namespace {

// One poll on `fd` for `events` (POLLIN or POLLOUT) or a hang-up, and on `wakeFd`, restarted
// when a signal interrupts it.
PortWait waitFor(int fd, short events, int wakeFd, QDeadlineTimer deadline)
{
    for (;;) {
        struct pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        struct timespec wait {};
        const struct timespec *timeout = nullptr;
        if (!deadline.isForever()) {
            const qint64 left = qMax<qint64>(deadline.remainingTimeNSecs(), 0);
            wait.tv_sec = time_t(left / 1000000000);
            wait.tv_nsec = long(left % 1000000000);
            timeout = &wait;
        }
        const int ready = ::ppoll(fds, wakeFd >= 0 ? 2 : 1, timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return PortWait::Failed;
        }
        if (ready == 0)
            return PortWait::TimedOut;
        if (wakeFd >= 0 && fds[1].revents)
            return PortWait::Woken;
        if (fds[0].revents & (POLLHUP | POLLERR))
            return PortWait::HungUp;
        if (fds[0].revents & events)
            return events == POLLIN ? PortWait::Readable : PortWait::Writable;
        return PortWait::Failed; // POLLNVAL: not a descriptor
    }
}

} // namespace

PortWait waitReadable(int fd, int wakeFd, QDeadlineTimer deadline)
{
    return waitFor(fd, POLLIN, wakeFd, deadline);
}

PortWait waitWritable(int fd, int wakeFd, QDeadlineTimer deadline)
{
    return waitFor(fd, POLLOUT, wakeFd, deadline);
}
