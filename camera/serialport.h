#pragma once
// SerialPort: the one serial port of the process, safe to use from any thread.
//
// Bytes go straight between the descriptor and the thread that runs the camera operation: a write
// is one write() on the descriptor, a read takes what the receive buffer holds and otherwise
// reads the descriptor, and a wait is one poll() on the descriptor and on a wake-up descriptor.
// close() (the window's Cancel closes the port), open() and a lost line signal the wake-up
// descriptor, so an operation waiting for a reply ends at once instead of waiting out its time
// budget. QSerialPort opens, configures and closes the device; it lives on an I/O thread of its
// own (the only thread that touches it) with its read notifier switched off, so it never takes a
// byte from the line.
//
// Once the line is lost (device removed, hang-up, I/O error) the port is "failed": the receive
// buffer keeps what was already read, but reads fail once it is empty and waitForReadyRead()
// returns at once. hasFailed() also notices a line lost while nobody reads. close() clears the
// failure.

#include "portlock.h"
#include "portreader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSerialPort>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QThread;
class SerialPortWorker;

class SerialPort
{
public:
    enum class Direction { Sent, Received };
    // Called for every block of bytes written to the device or read from it, in the order of the
    // line, on the thread that wrote or read it; a received block is traced before any reader
    // can take it. The handler may call portName(), baudRate(), isOpen() and the receive
    // functions, but not open(), close() or a setting.
    using TraceHandler = std::function<void(Direction, const QByteArray &)>;

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    void setPortName(const QString &name); // a short name ("ttyUSB0", "COM3") or a device path
    QString portName() const;

    // Read-write; errorString() tells why it failed. Refuses, before anything is opened, the link
    // of a virtual camera that is no longer running (DeviceNotFoundError), and a device that
    // another program holds under any of its names, root included (PermissionError).
    bool open();
    void close(); // wakes a waiting reader, discards received bytes and clears the failed state
    bool isOpen() const;
    QString errorString() const;
    QSerialPort::SerialPortError error() const;

    bool setBaudRate(qint32 baud);
    qint32 baudRate() const;
    bool setDataBits(QSerialPort::DataBits bits);
    bool setParity(QSerialPort::Parity parity);
    bool setStopBits(QSerialPort::StopBits bits);
    bool setFlowControl(QSerialPort::FlowControl flow);
    bool setDataTerminalReady(bool on);
    bool setRequestToSend(bool on);
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off.
    bool configureForCamera();

    // Waits until every byte written has left the driver (bounded by the time the bytes need).
    bool flush();

    qint64 bytesAvailable() const; // bytes received and not yet read (reads what the line holds)
    int readByte();                // the next byte (0..255), or -1 when none is waiting
    int peekByte() const;          // as readByte() but leaves the byte queued
    // Takes up to maxSize waiting bytes in one go, stopping after the first byte equal to `stop`
    // when stop is 0..255. Returns how many were taken (0 when none is waiting).
    qint64 read(char *data, qint64 maxSize, int stop = -1);
    // Writes all bytes before it returns (bounded by the time they need on the line). The count
    // written, or -1 on a port error.
    qint64 write(const char *data, qint64 size);
    bool writeByte(char byte);

    // Waits until bytes are waiting, the port has failed or is closed, or timeoutMs has passed.
    // Returns true when bytes are waiting.
    bool waitForReadyRead(int timeoutMs) const;
    bool waitForReadyRead(QDeadlineTimer deadline) const;
    bool hasFailed() const;        // the line has been lost since open(); looks at the line
    bool isFailedOrClosed() const; // hasFailed() as last seen, or closed; never touches the line

    void setTraceHandler(TraceHandler handler);

private:
    friend class PortUse;
    void failed(int errorNumber) const; // the line is lost: record why and wake every waiter
    void trace(Direction direction, const char *data, std::size_t size) const;
    void closeLocked(); // close() with ioMutex held
    void wake() const;
    void clearWake() const;
    // Runs function(SerialPortWorker &) on the I/O thread and returns its result; `fallback` when the
    // port is not open.
    template <typename R, typename F> R onIoThread(R fallback, F &&function) const;

    // Serialises open, close and the settings, and guards thread and worker.
    mutable QMutex ioMutex;
    QThread *thread = nullptr;
    SerialPortWorker *worker = nullptr;
    DeviceLock deviceLock; // held while the port is open

    mutable QMutex settingsMutex; // the name and the rate
    QString name;
    qint32 baud = 9600;

    // The descriptor and who uses it: close() waits for the users to leave before the descriptor
    // goes, after waking them through wakeFd (an eventfd).
    std::atomic<int> fd{-1};
    int wakeFd = -1;
    mutable std::atomic<int> users{0};
    std::atomic<bool> closing{false};
    mutable std::atomic<bool> failed_{false};
    mutable QMutex usersMutex;
    mutable QWaitCondition usersLeft;

    // The receive buffer; recursive, so a trace handler may ask for the byte count.
    mutable QRecursiveMutex readMutex;
    mutable PortReader reader;

    mutable QMutex errorMutex;
    mutable QSerialPort::SerialPortError lastError = QSerialPort::NoError;
    mutable QString lastErrorText;

    mutable QMutex traceMutex;
    TraceHandler traceHandler;
    std::atomic<bool> tracing{false};
};
