#include "serialport.h"

#include "portlist.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <cstring>

#include <sys/ioctl.h>
#include <termios.h>

namespace {
// The receive queue holds at most this much; beyond it the I/O thread leaves bytes to the driver
// until the readers have caught up, so memory does not grow with the size of a transfer.
constexpr qint64 receiveLimit = 64 * 1024;
} // namespace

// Lives on the I/O thread and owns the QSerialPort there; everything it does runs on that thread.
class SerialPortWorker : public QObject
{
public:
    explicit SerialPortWorker(SerialPort *owner) : owner(owner) {}

    void create()
    {
        port = new QSerialPort(this);
        port->setReadBufferSize(receiveLimit);
        connect(port, &QSerialPort::readyRead, this, [this] { drain(); });
        connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            if (isFatal(error)) {
                drain(true);
                owner->failed(error, port->errorString());
                port->close(); // stops the notifiers of a device that is gone
            }
        });
    }

    // Moves received bytes into the owner's queue, as many as it has room for (all of them when
    // the device is going away).
    void drain(bool everything = false)
    {
        if (!port || !port->isOpen())
            return;
        const qint64 room = everything ? port->bytesAvailable() : owner->receiveRoom();
        if (room <= 0)
            return; // the reader asks for another drain once it has caught up
        const QByteArray bytes = port->read(room);
        if (!bytes.isEmpty())
            owner->received(bytes, port->bytesAvailable() > 0);
    }

    // Writes out what QSerialPort still buffers, then waits until the driver's output queue is
    // empty, bounded by the time the bytes need at the current speed plus a margin (a
    // pseudo-terminal's queue is empty at once).
    bool drainOutput()
    {
        if (!port->isOpen())
            return false;
        QDeadlineTimer deadline(1000 + port->bytesToWrite() * 10000 / qMax(port->baudRate(), 1));
        while (port->bytesToWrite() > 0 && !deadline.hasExpired()) {
            if (!port->flush())
                port->waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1)));
        }
        const int fd = int(port->handle());
        int queued = 0;
        while (fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired())
            QThread::usleep(500);
        return port->bytesToWrite() == 0;
    }

    static bool isFatal(QSerialPort::SerialPortError error)
    {
        return error == QSerialPort::ResourceError || error == QSerialPort::ReadError
            || error == QSerialPort::WriteError || error == QSerialPort::UnknownError;
    }

    SerialPort *owner;
    QSerialPort *port = nullptr;
};

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

template <typename R, typename F> R SerialPort::onIoThread(R fallback, F &&function) const
{
    QMutexLocker lock(&ioMutex);
    if (!worker)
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
    worker = new SerialPortWorker(this);
    worker->moveToThread(thread);
    thread->start();

    // The queue starts empty before the device opens, so nothing that arrives is thrown away.
    {
        QMutexLocker queueLock(&queueMutex);
        queue.clear();
        queueHead = 0;
        failed_ = false;
        drainPaused = false;
        drainTarget = worker;
        lastError = QSerialPort::NoError;
        lastErrorText.clear();
    }
    bool opened = false;
    QString errorText;
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    SerialPortWorker *w = worker;
    const QString portName = this->portName();
    const qint32 rate = baudRate();
    QMetaObject::invokeMethod(
        w,
        [&] {
            w->create();
            w->port->setPortName(portName);
            w->port->setBaudRate(rate);
            // Checked at the last moment, not when the list was made: a link whose camera has
            // died may lead to another program's terminal by now.
            if (isStaleVirtualPort(portName)) {
                error = QSerialPort::DeviceNotFoundError;
                errorText = QStringLiteral("The virtual camera of this link is no longer running");
                return;
            }
            if (!deviceLock.lockDevice(portName)) {
                error = QSerialPort::PermissionError;
                errorText = QStringLiteral("Permission error while locking the device");
                return;
            }
            opened = w->port->open(QIODevice::ReadWrite);
            if (!opened) {
                error = w->port->error();
                errorText = w->port->errorString();
            } else if (!DeviceLock::lockDescriptor(int(w->port->handle()))) {
                w->port->close();
                opened = false;
                error = QSerialPort::PermissionError;
                errorText = QStringLiteral("Permission error while locking the device");
            }
        },
        Qt::BlockingQueuedConnection);

    {
        QMutexLocker queueLock(&queueMutex);
        isOpen_ = opened;
        lastError = error;
        lastErrorText = errorText;
    }
    if (opened)
        return true;

    closeLocked();
    QMutexLocker queueLock(&queueMutex);
    lastError = error;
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
    {
        QMutexLocker queueLock(&queueMutex);
        isOpen_ = false;
        failed_ = false;
        drainPaused = false;
        drainTarget = nullptr;
        queue.clear();
        queueHead = 0;
        lastError = QSerialPort::NoError;
        lastErrorText.clear();
        queueChanged.wakeAll(); // readers waiting for bytes give up at once
    }
    if (!thread)
        return;
    SerialPortWorker *w = worker;
    QMetaObject::invokeMethod(
        w,
        [w] {
            if (w->port)
                w->port->close();
            delete w->port;
            w->port = nullptr;
        },
        Qt::BlockingQueuedConnection);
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
    QMutexLocker lock(&queueMutex);
    return isOpen_;
}

QString SerialPort::errorString() const
{
    QMutexLocker lock(&queueMutex);
    return lastErrorText;
}

QSerialPort::SerialPortError SerialPort::error() const
{
    QMutexLocker lock(&queueMutex);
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
    return onIoThread(false, [](SerialPortWorker &w) {
        return w.drainOutput();
    });
}

qint64 SerialPort::bytesAvailable() const
{
    QMutexLocker lock(&queueMutex);
    return queue.size() - queueHead;
}

int SerialPort::readByte()
{
    QMutexLocker lock(&queueMutex);
    if (queueHead >= queue.size())
        return -1;
    const int byte = static_cast<unsigned char>(queue.at(queueHead++));
    tookBytes();
    return byte;
}

qint64 SerialPort::read(char *data, qint64 maxSize, int stop)
{
    QMutexLocker lock(&queueMutex);
    qint64 count = qMin<qint64>(maxSize, queue.size() - queueHead);
    if (count <= 0)
        return 0;
    const char *start = queue.constData() + queueHead;
    if (stop >= 0 && stop <= 255) {
        if (const void *found = std::memchr(start, stop, size_t(count)))
            count = static_cast<const char *>(found) - start + 1;
    }
    std::memcpy(data, start, size_t(count));
    queueHead += count;
    tookBytes();
    return count;
}

void SerialPort::tookBytes()
{
    if (queueHead == queue.size()) {
        queue.clear();
        queueHead = 0;
    }
    if (drainPaused && queue.size() - queueHead <= receiveLimit / 2 && drainTarget) {
        // Bytes are waiting in the driver: let the I/O thread fetch the next part.
        drainPaused = false;
        SerialPortWorker *target = drainTarget;
        QMetaObject::invokeMethod(target, [target] { target->drain(); }, Qt::QueuedConnection);
    }
}

int SerialPort::peekByte() const
{
    QMutexLocker lock(&queueMutex);
    if (queueHead >= queue.size())
        return -1;
    return static_cast<unsigned char>(queue.at(queueHead));
}

qint64 SerialPort::write(const char *data, qint64 size)
{
    if (size <= 0)
        return size == 0 ? 0 : -1;
    return onIoThread(qint64(-1), [this, data, size](SerialPortWorker &w) -> qint64 {
        if (!w.port->isOpen())
            return -1;
        const qint64 n = w.port->write(data, size);
        if (n > 0) {
            w.port->flush(); // hand the bytes to the driver now, not on the next event-loop turn
            // Traced here, on the I/O thread, so a trace shows the bytes in the order of the line.
            trace(Direction::Sent, QByteArray(data, int(n)));
        }
        return n;
    });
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
    QMutexLocker lock(&queueMutex);
    // Woken by every arrival, a failure and a close; a spurious wake-up waits again.
    while (queueHead >= queue.size() && isOpen_ && !failed_) {
        if (!queueChanged.wait(&queueMutex, deadline))
            break;
    }
    return queueHead < queue.size();
}

bool SerialPort::hasFailed() const
{
    QMutexLocker lock(&queueMutex);
    return failed_;
}

void SerialPort::setTraceHandler(TraceHandler handler)
{
    QMutexLocker lock(&traceMutex);
    traceHandler = std::move(handler);
}

qint64 SerialPort::receiveRoom()
{
    QMutexLocker lock(&queueMutex);
    const qint64 room = receiveLimit - (queue.size() - queueHead);
    if (room <= 0)
        drainPaused = true;
    return room;
}

void SerialPort::received(const QByteArray &bytes, bool more)
{
    // Traced before a reader can take the bytes, so no reply is used before it shows in a trace.
    trace(Direction::Received, bytes);
    {
        QMutexLocker lock(&queueMutex);
        if (more)
            drainPaused = true;
        if (queueHead > 0 && queueHead == queue.size()) {
            queue.clear();
            queueHead = 0;
        } else if (queueHead > (1 << 16) && queueHead > queue.size() / 2) {
            queue.remove(0, queueHead);
            queueHead = 0;
        }
        queue.append(bytes);
        queueChanged.wakeAll();
    }
}

void SerialPort::failed(QSerialPort::SerialPortError error, const QString &text)
{
    QMutexLocker lock(&queueMutex);
    failed_ = true;
    lastError = error;
    lastErrorText = text;
    queueChanged.wakeAll();
}

void SerialPort::trace(Direction direction, const QByteArray &bytes) const
{
    QMutexLocker lock(&traceMutex);
    if (traceHandler)
        traceHandler(direction, bytes);
}
