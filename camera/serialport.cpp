#include "serialport.h"

#include "portlist.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Lives on the I/O thread and owns the QSerialPort there; everything it does runs on that thread.
class SerialPortWorker : public QObject
{
public:
    bool open(const QString &name, qint32 rate, DeviceLock &deviceLock, QSerialPort::SerialPortError *error,
              QString *text)
    {
        port = new QSerialPort(this);
        port->setPortName(name);
        port->setBaudRate(rate);
        // Checked at the last moment, not when the list was made: a link whose camera has
        // died may lead to another program's terminal by now.
        if (isStaleVirtualPort(name)) {
            *error = QSerialPort::DeviceNotFoundError;
            *text = QStringLiteral("The virtual camera of this link is no longer running");
            return false;
        }
        if (!deviceLock.lockDevice(name)) {
            *error = QSerialPort::PermissionError;
            *text = QStringLiteral("Permission error while locking the device");
            return false;
        }
        if (!port->open(QIODevice::ReadWrite)) {
            *error = port->error();
            *text = port->errorString();
            return false;
        }
        if (!DeviceLock::lockDescriptor(int(port->handle()))) {
            port->close();
            *error = QSerialPort::PermissionError;
            *text = QStringLiteral("Permission error while locking the device");
            return false;
        }
        // The operation's own thread reads the descriptor: QSerialPort must never take a byte.
        for (QSocketNotifier *notifier : port->findChildren<QSocketNotifier *>())
            notifier->setEnabled(false);
        return true;
    }

    void close()
    {
        if (port)
            port->close();
        delete port;
        port = nullptr;
    }

    QSerialPort *port = nullptr;
};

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
    reader.received = [this](const char *data, std::size_t size) { trace(Direction::Received, data, size); };
}

SerialPort::~SerialPort()
{
    close();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

template <typename R, typename F> R SerialPort::onIoThread(R fallback, F &&function) const
{
    QMutexLocker lock(&ioMutex);
    if (!worker || fd.load() < 0)
        return fallback;
    R result = fallback;
    SerialPortWorker *w = worker;
    QMetaObject::invokeMethod(
        w, [&] { result = function(*w); }, Qt::BlockingQueuedConnection);
    return result;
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
    // One lock for the whole of it, so an open or close on another thread cannot slip in between
    // closing the old I/O thread and starting the new one.
    QMutexLocker lock(&ioMutex);
    closeLocked();
    thread = new QThread;
    thread->setObjectName(QStringLiteral("serial port I/O"));
    worker = new SerialPortWorker;
    worker->moveToThread(thread);
    thread->start();

    bool opened = false;
    int handle = -1;
    QString errorText;
    QSerialPort::SerialPortError errorCode = QSerialPort::NoError;
    SerialPortWorker *w = worker;
    const QString portName = this->portName();
    const qint32 rate = baudRate();
    QMetaObject::invokeMethod(
        w,
        [&] {
            opened = w->open(portName, rate, deviceLock, &errorCode, &errorText);
            if (opened)
                handle = int(w->port->handle());
        },
        Qt::BlockingQueuedConnection);

    if (opened && handle >= 0) {
        QMutexLocker readLock(&readMutex);
        reader.setDescriptor(handle);
        clearWake();
        fd.store(handle);
        return true;
    }
    closeLocked();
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
    {
        QMutexLocker usersLock(&usersMutex);
        while (users.load() > 0)
            usersLeft.wait(&usersMutex);
    }
    fd.store(-1);
    {
        QMutexLocker readLock(&readMutex);
        reader.setDescriptor(-1);
    }
    failed_.store(false);
    {
        QMutexLocker errorLock(&errorMutex);
        lastError = QSerialPort::NoError;
        lastErrorText.clear();
    }
    clearWake();
    closing.store(false);
    if (!thread)
        return;
    SerialPortWorker *w = worker;
    QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    deviceLock.release();
    delete worker;
    delete thread;
    worker = nullptr;
    thread = nullptr;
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

bool SerialPort::setBaudRate(qint32 rate)
{
    {
        QMutexLocker lock(&settingsMutex);
        baud = rate;
    }
    return onIoThread(false, [rate](SerialPortWorker &w) { return w.port->isOpen() && w.port->setBaudRate(rate); });
}

qint32 SerialPort::baudRate() const
{
    QMutexLocker lock(&settingsMutex);
    return baud;
}

bool SerialPort::setDataBits(QSerialPort::DataBits bits)
{
    return onIoThread(false, [bits](SerialPortWorker &w) { return w.port->setDataBits(bits); });
}

bool SerialPort::setParity(QSerialPort::Parity parity)
{
    return onIoThread(false, [parity](SerialPortWorker &w) { return w.port->setParity(parity); });
}

bool SerialPort::setStopBits(QSerialPort::StopBits bits)
{
    return onIoThread(false, [bits](SerialPortWorker &w) { return w.port->setStopBits(bits); });
}

bool SerialPort::setFlowControl(QSerialPort::FlowControl flow)
{
    return onIoThread(false, [flow](SerialPortWorker &w) { return w.port->setFlowControl(flow); });
}

bool SerialPort::setDataTerminalReady(bool on)
{
    return onIoThread(false, [on](SerialPortWorker &w) { return w.port->setDataTerminalReady(on); });
}

bool SerialPort::setRequestToSend(bool on)
{
    return onIoThread(false, [on](SerialPortWorker &w) { return w.port->setRequestToSend(on); });
}

bool SerialPort::configureForCamera()
{
    const bool configured = setDataBits(QSerialPort::Data8) && setFlowControl(QSerialPort::NoFlowControl)
        && setParity(QSerialPort::NoParity) && setStopBits(QSerialPort::OneStop);
    // A pseudo-terminal has no modem lines: DTR and RTS are switched off where they exist.
    setDataTerminalReady(false);
    setRequestToSend(false);
    return configured;
}

bool SerialPort::flush()
{
    PortUse use(*this);
    if (!use)
        return false;
    // Bounded by the time the queued bytes need at the current speed, plus a margin (a
    // pseudo-terminal's queue is empty at once).
    int queued = 0;
    if (ioctl(use.fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
        return true;
    const QDeadlineTimer deadline(1000 + qint64(queued) * 10000 / qMax(baudRate(), 1));
    while (ioctl(use.fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (deadline.hasExpired() || closing.load() || failed_.load())
            return false;
        struct pollfd woken = {wakeFd, POLLIN, 0};
        ::poll(&woken, 1, 1);
    }
    return true;
}

qint64 SerialPort::bytesAvailable() const
{
    PortUse use(*this);
    if (!use)
        return 0;
    QMutexLocker lock(&readMutex);
    if (reader.buffered() == 0 && reader.fill() < 0)
        failed(reader.failure());
    return qint64(reader.buffered());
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
    QMutexLocker lock(&readMutex);
    return reader.peek();
}

qint64 SerialPort::read(char *data, qint64 maxSize, int stop)
{
    if (maxSize <= 0)
        return 0;
    PortUse use(*this);
    if (!use)
        return 0;
    QMutexLocker lock(&readMutex);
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
        const ssize_t count = ::write(use.fd, data + done, size_t(size - done));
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

bool SerialPort::writeByte(char byte)
{
    return write(&byte, 1) == 1;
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
    {
        QMutexLocker lock(&readMutex);
        if (reader.buffered() > 0)
            return true;
    }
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
        QMutexLocker lock(&readMutex);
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
        lastErrorText = qt_error_string(errorNumber ? errorNumber : EIO);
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
