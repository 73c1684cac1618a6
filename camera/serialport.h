#pragma once
// SerialPort: the one camera port of the process, safe to use from any thread.
//
// A port name is a local serial device ("ttyUSB0", a device path, a virtual camera's link) or
// the URL of a camera behind a serial-to-network server ("rfc2217://robot:4000",
// "socket://robot:4000"; see portaddress.h). open() picks the PortDevice for it (localport.h,
// networkport.h), which opens the device and sets the line on the calling thread, and hands over
// a descriptor; everything after that is the same for both.
//
// Bytes go straight between the descriptor and the thread that runs the camera operation: a write
// is one write() on the descriptor, a read takes what the receive buffer holds and otherwise
// reads the descriptor, and a wait is one poll() on the descriptor and on a wake-up descriptor.
// close() (the window's Cancel closes the port), open() and a lost line signal the wake-up
// descriptor, so an operation waiting for a reply ends at once instead of waiting out its time
// budget.
//
// The receive functions (bytesAvailable, readByte, peekByte, read, waitForReadyRead) are called
// by one thread at a time, the one that runs the camera operation (the camera mutex serialises
// them); they take no lock. Any thread may close the port meanwhile: close() waits until the
// reader has left the descriptor and its buffer.
//
// Once the line is lost (device removed, hang-up, I/O error, the server gone) the port is
// "failed": the receive buffer keeps what was already read, but reads fail once it is empty and
// waitForReadyRead() returns at once. hasFailed() also notices a line lost while nobody reads.
// close() clears the failure.

#include "portdevice.h"
#include "portreader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSerialPort>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class SerialPort
{
public:
    enum class Direction { Sent, Received };
    // Called for every block of bytes written to the device or read from it, in the order of the
    // line, on the thread that wrote or read it; a received block is traced before any reader
    // can take it. The handler may call portName(), baudRate() and isOpen(), but not the receive
    // functions, open(), close() or a setting.
    using TraceHandler = std::function<void(Direction, const QByteArray &)>;

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    void setPortName(const QString &name); // a short name ("ttyUSB0"), a device path or a URL
    QString portName() const;

    // Read-write; errorString() tells why it failed. Refuses, before anything is opened, the link
    // of a virtual camera that is no longer running (DeviceNotFoundError), a device that another
    // program holds under any of its names, root included (PermissionError), and a URL that is
    // not a camera address (openFailure() BadAddress). A network camera's open waits for the
    // server's answer, at most NetworkPort::answerTimeoutMs.
    bool open();
    void close(); // wakes a waiting reader, discards received bytes and clears the failed state
    bool isOpen() const;
    QString errorString() const;
    QSerialPort::SerialPortError error() const;
    PortOpenFailure openFailure() const; // why the last open failed, network failures told apart
    bool isNetwork() const;              // the port name is a URL (open or not)
    // False for a raw TCP camera, whose server fixes the line: a begin there can only join a
    // camera already at its connection speed.
    bool carriesLineSettings() const;
    bool hasReceived() const; // a byte has arrived since open()

    // On a network camera the change goes out after every byte written before it and waits for
    // the server's confirmation.
    bool setBaudRate(qint32 baud);
    qint32 baudRate() const;
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off where they exist.
    bool configureForCamera();

    // Waits until every byte written has left the driver (bounded by the time the bytes need).
    bool flush();

    // Bytes received and not yet taken, buffered or still in the line's queue; from any thread.
    qint64 bytesAvailable() const;
    // Whether a byte is waiting, buffered or in the line's queue; from any thread. Asks the line
    // only when the buffer is empty, so a loop over buffered packets makes no system call.
    bool hasBytesWaiting() const;
    // Bytes the line holds that nobody has read from it yet; from any thread (a backlog monitor).
    qint64 queuedInput() const;
    int readByte();                // the next byte (0..255), or -1 when none is waiting
    int peekByte() const;          // as readByte() but leaves the byte queued
    // Takes up to maxSize waiting bytes in one go, stopping after the first byte equal to `stop`
    // when stop is 0..255. Returns how many were taken (0 when none is waiting).
    qint64 read(char *data, qint64 maxSize, int stop = -1);
    // Writes all bytes before it returns (bounded by the time they need on the line). The count
    // written, or -1 on a port error.
    qint64 write(const char *data, qint64 size);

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

    // Serialises open, close and the settings, and guards the device.
    mutable QMutex ioMutex;
    std::unique_ptr<PortDevice> device;
    bool socket = false; // the descriptor is a socket: writes must not raise SIGPIPE
    std::atomic<bool> network{false};
    std::atomic<bool> lineSettings{true};
    mutable std::atomic<bool> received{false};
    PortOpenFailure lastOpenFailure = PortOpenFailure::None;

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

    // The receive buffer: the reading thread's own (see the top of this file).
    mutable PortReader reader;

    mutable QMutex errorMutex;
    mutable QSerialPort::SerialPortError lastError = QSerialPort::NoError;
    mutable QString lastErrorText;

    mutable QMutex traceMutex;
    TraceHandler traceHandler;
    std::atomic<bool> tracing{false};
};
