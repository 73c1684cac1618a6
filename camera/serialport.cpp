#include "serialport.h"

#include "localport.h"
#include "networkport.h"
#include "portaddress.h"

#include <QMutexLocker>

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// One use of the descriptor: while any exists, close() waits before the descriptor goes.
class PortUse
{
public:
    explicit PortUse(const SerialPort &port) : port(port)
    {
        port.users.fetch_add(1);
        fd = port.fd.load();
        if (port.closing.load() || fd < 0) {
            leave();
            fd = -1;
        }
    }
    ~PortUse()
    {
        if (fd >= 0)
            leave();
    }
    PortUse(const PortUse &) = delete;
    PortUse &operator=(const PortUse &) = delete;
    explicit operator bool() const { return fd >= 0; }

    int fd = -1;

private:
    void leave()
    {
        if (port.users.fetch_sub(1) == 1 && port.closing.load()) {
            QMutexLocker lock(&port.usersMutex);
            port.usersLeft.wakeAll();
        }
    }

    const SerialPort &port;
};

SerialPort::SerialPort() : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    reader.received = [this](const char *data, std::size_t size) {
        received.store(true, std::memory_order_relaxed);
        trace(Direction::Received, data, size);
    };
}

SerialPort::~SerialPort()
{
    close();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void SerialPort::setPortName(const QString &portName)
{
    QMutexLocker lock(&settingsMutex);
    name = portName;
}

QString SerialPort::portName() const
{
    QMutexLocker lock(&settingsMutex);
    return name;
}

bool SerialPort::open()
{
    // One lock for the whole of it, so an open or close on another thread cannot slip in between.
    QMutexLocker lock(&ioMutex);
    closeLocked();
    const QString portName = this->portName();
    const bool url = isNetworkPortName(portName);
    network.store(url);
    if (url)
        device = std::make_unique<NetworkPort>();
    else
        device = std::make_unique<LocalPort>();
    received.store(false);
    if (device->open(portName, baudRate())) {
        const int handle = device->descriptor();
        socket = url;
        lineSettings.store(device->carriesLineSettings());
        lastOpenFailure = PortOpenFailure::None;
        reader.setDescriptor(handle);
        clearWake();
        fd.store(handle);
        return true;
    }
    const QSerialPort::SerialPortError errorCode = device->error();
    const QString errorText = device->errorString();
    lastOpenFailure = device->failure();
    device.reset();
    QMutexLocker errorLock(&errorMutex);
    lastError = errorCode;
    lastErrorText = errorText;
    return false;
}

void SerialPort::close()
{
    QMutexLocker lock(&ioMutex);
    closeLocked();
}

void SerialPort::closeLocked()
{
    // Wake whoever waits on the line, then wait until every use of the descriptor has ended.
    closing.store(true);
    wake();
    if (device)
        device->interrupt();
    {
        QMutexLocker usersLock(&usersMutex);
        while (users.load() > 0)
            usersLeft.wait(&usersMutex);
    }
    fd.store(-1);
    reader.setDescriptor(-1);
    failed_.store(false);
    {
        QMutexLocker errorLock(&errorMutex);
        lastError = QSerialPort::NoError;
        lastErrorText.clear();
    }
    clearWake();
    if (device) {
        device->close();
        device.reset();
    }
    closing.store(false);
}

bool SerialPort::isOpen() const
{
    return fd.load() >= 0;
}

QString SerialPort::errorString() const
{
    QMutexLocker lock(&errorMutex);
    return lastErrorText;
}

QSerialPort::SerialPortError SerialPort::error() const
{
    QMutexLocker lock(&errorMutex);
    return lastError;
}

PortOpenFailure SerialPort::openFailure() const
{
    QMutexLocker lock(&ioMutex);
    return lastOpenFailure;
}

bool SerialPort::isNetwork() const
{
    return isOpen() ? network.load() : isNetworkPortName(portName());
}

bool SerialPort::carriesLineSettings() const
{
    return isOpen() ? lineSettings.load() : true;
}

bool SerialPort::hasReceived() const
{
    return received.load(std::memory_order_relaxed);
}

bool SerialPort::setBaudRate(qint32 rate)
{
    {
        QMutexLocker lock(&settingsMutex);
        baud = rate;
    }
    // A use of the descriptor, not the open lock: a close (Cancel) interrupts a network camera's
    // wait for the server's confirmation.
    PortUse use(*this);
    if (!use)
        return false;
    const bool set = device->setBaudRate(rate);
    if (!set && network.load())
        failed(EIO); // the server did not take the speed: nothing that follows can be read
    return set;
}

qint32 SerialPort::baudRate() const
{
    QMutexLocker lock(&settingsMutex);
    return baud;
}

bool SerialPort::configureForCamera()
{
    PortUse use(*this);
    return use && device->configureForCamera();
}

bool SerialPort::flush()
{
    PortUse use(*this);
    if (!use)
        return false;
    // Bounded by the time the queued bytes need at the current speed, plus a margin (a
    // pseudo-terminal's queue is empty at once).
    // The device is not closed while a use of the descriptor lasts.
    PortDevice *const port = device.get();
    int queued = port ? port->queuedOutput() : -1;
    if (queued <= 0)
        return true;
    const QDeadlineTimer deadline(1000 + qint64(queued) * 10000 / qMax(baudRate(), 1));
    while ((queued = port->queuedOutput()) > 0) {
        if (deadline.hasExpired() || closing.load() || failed_.load())
            return false;
        struct pollfd woken = {wakeFd, POLLIN, 0};
        ::poll(&woken, 1, 1);
    }
    return true;
}

// Counts without reading: the reader's buffer belongs to the thread that reads the port, and a
// fill from here could run beside that thread's own read and lose or repeat bytes of the stream.
qint64 SerialPort::bytesAvailable() const
{
    PortUse use(*this);
    if (!use)
        return 0;
    int queued = 0;
    if (::ioctl(use.fd, FIONREAD, &queued) != 0)
        queued = 0;
    return qint64(reader.buffered()) + queued;
}

bool SerialPort::hasBytesWaiting() const
{
    return reader.buffered() > 0 || queuedInput() > 0;
}

qint64 SerialPort::queuedInput() const
{
    PortUse use(*this);
    int queued = 0;
    if (!use || ::ioctl(use.fd, FIONREAD, &queued) != 0)
        return 0;
    return queued;
}

int SerialPort::readByte()
{
    char byte = 0;
    return read(&byte, 1) == 1 ? static_cast<unsigned char>(byte) : -1;
}

int SerialPort::peekByte() const
{
    PortUse use(*this);
    if (!use)
        return -1;
    return reader.peek();
}

qint64 SerialPort::read(char *data, qint64 maxSize, int stop)
{
    if (maxSize <= 0)
        return 0;
    PortUse use(*this);
    if (!use)
        return 0;
    const std::size_t count = reader.take(reinterpret_cast<unsigned char *>(data), std::size_t(maxSize), stop);
    if (count == 0 && reader.failure() != 0)
        failed(reader.failure());
    return qint64(count);
}

qint64 SerialPort::write(const char *data, qint64 size)
{
    if (size <= 0)
        return size == 0 ? 0 : -1;
    PortUse use(*this);
    if (!use || failed_.load())
        return -1;
    const QDeadlineTimer deadline(1000 + size * 10000 / qMax(baudRate(), 1));
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = socket ? ::send(use.fd, data + done, size_t(size - done), MSG_NOSIGNAL)
                                     : ::write(use.fd, data + done, size_t(size - done));
        if (count > 0) {
            // Traced right after the write, on this thread: a trace shows the bytes in the order
            // of the line, and the line still runs at the speed they went out at.
            trace(Direction::Sent, data + done, std::size_t(count));
            done += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The driver's queue is full (a slow line): wait for room, a close, a lost line or the
            // deadline. A signal (the tool's Ctrl+C handler) does not end the wait.
            const PortWait result = waitWritable(use.fd, wakeFd, deadline);
            if (result == PortWait::Writable)
                continue;
            if (result == PortWait::HungUp)
                failed(EIO);
            break;
        }
        failed(count < 0 ? errno : EIO);
        break;
    }
    return done > 0 ? done : -1;
}

bool SerialPort::waitForReadyRead(int timeoutMs) const
{
    return waitForReadyRead(QDeadlineTimer(timeoutMs, Qt::PreciseTimer));
}

bool SerialPort::waitForReadyRead(QDeadlineTimer deadline) const
{
    PortUse use(*this);
    if (!use)
        return false;
    if (reader.buffered() > 0)
        return true;
    for (;;) {
        if (failed_.load() || closing.load())
            return false;
        const PortWait result = waitReadable(use.fd, wakeFd, deadline);
        if (result == PortWait::TimedOut)
            return false;
        if (result == PortWait::Woken) {
            // A close or a lost line; anything else is a left-over signal.
            if (failed_.load() || closing.load())
                return false;
            clearWake();
            continue;
        }
        if (result == PortWait::Failed) {
            failed(EBADF);
            return false;
        }
        if (reader.buffered() > 0)
            return true;
        const long count = reader.fill();
        if (count > 0)
            return true;
        if (count < 0) {
            failed(reader.failure());
            return false;
        }
        if (result == PortWait::HungUp) {
            failed(EIO);
            return false;
        }
    }
}

bool SerialPort::hasFailed() const
{
    if (failed_.load())
        return true;
    PortUse use(*this);
    if (!use)
        return false;
    // A line lost while nobody reads shows as a hang-up or an error on the descriptor.
    struct pollfd line = {use.fd, 0, 0};
    if (::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)))
        failed(EIO);
    return failed_.load();
}

bool SerialPort::isFailedOrClosed() const
{
    return failed_.load() || fd.load() < 0 || closing.load();
}

void SerialPort::setTraceHandler(TraceHandler handler)
{
    QMutexLocker lock(&traceMutex);
    traceHandler = std::move(handler);
    tracing.store(bool(traceHandler));
}

void SerialPort::failed(int errorNumber) const
{
    {
        QMutexLocker lock(&errorMutex);
        if (failed_.load())
            return;
        lastError = QSerialPort::ResourceError;
        // A network camera's relay knows what happened to the connection (PortUse keeps the
        // device while the failure is noticed).
        const QString reason = device ? device->lostReason() : QString();
        lastErrorText = reason.isEmpty() ? qt_error_string(errorNumber ? errorNumber : EIO) : reason;
        failed_.store(true);
    }
    wake();
}

void SerialPort::trace(Direction direction, const char *data, std::size_t size) const
{
    if (!tracing.load(std::memory_order_relaxed))
        return;
    QMutexLocker lock(&traceMutex);
    if (traceHandler)
        traceHandler(direction, QByteArray(data, qsizetype(size)));
}

void SerialPort::wake() const
{
    const uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
        // The counter is already at its limit: the waiters are woken anyway.
    }
}

void SerialPort::clearWake() const
{
    uint64_t count = 0;
    if (::read(wakeFd, &count, sizeof count) < 0) {
        // Nothing was signalled.
    }
}
