#pragma once
// SerialPort: the one serial port of the process, safe to use from any thread.
//
// QSerialPort may only be used from the thread that owns it and is driven by that thread's event
// loop, while the camera client reads the port byte by byte from worker threads of the global
// thread pool and the window opens and closes it on the GUI thread. So this object owns its
// QSerialPort on a dedicated I/O thread: opening, closing, settings, writes and flush are run
// there and the caller blocks until they are done; received bytes are moved by the I/O thread
// into a mutex-protected queue, from which the byte count, reads and peeks are served, and
// waitForReadyRead() is a condition-variable wait on that queue.
//
// Once the port reports a fatal error (device removed, hang-up, I/O error) it is "failed": the
// queue keeps what was already received, but reads fail once it is empty and waitForReadyRead()
// returns at once, so a camera operation waiting for a reply ends straight away instead of
// waiting out its time budget. close() clears the failure.

#include "portlock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSerialPort>
#include <QString>
#include <QWaitCondition>

#include <functional>

class QThread;
class SerialPortWorker;

class SerialPort
{
public:
    enum class Direction { Sent, Received };
    // Called on the I/O thread for every block of bytes written to the device or read from it, in
    // the order of the line; a received block is traced before any reader can take it. The
    // handler may call portName(), baudRate(), isOpen() and the queue's functions, but no
    // function that runs on the I/O thread (settings, write, flush, open, close).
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
    void close(); // discards received bytes and clears the failed state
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

    // Writes all bytes written so far to the device before it returns. Never drops received bytes.
    bool flush();

    qint64 bytesAvailable() const; // bytes waiting in the receive queue
    int readByte();                // the next byte (0..255), or -1 when none is waiting
    int peekByte() const;          // as readByte() but leaves the byte queued
    // Takes up to maxSize waiting bytes in one go, stopping after the first byte equal to `stop`
    // when stop is 0..255. Returns how many were taken (0 when none is waiting).
    qint64 read(char *data, qint64 maxSize, int stop = -1);
    qint64 write(const char *data, qint64 size); // bytes written, or -1 on a port error
    bool writeByte(char byte);

    // Waits until bytes are queued, the port has failed or is closed, or timeoutMs has passed.
    // Returns true when bytes are waiting.
    bool waitForReadyRead(int timeoutMs) const;
    bool waitForReadyRead(QDeadlineTimer deadline) const;
    bool hasFailed() const; // a fatal error has been reported since open()

    void setTraceHandler(TraceHandler handler);

private:
    friend class SerialPortWorker;
    // I/O thread: how many bytes the queue takes now; a full queue pauses the drain.
    qint64 receiveRoom();
    // I/O thread: append to the queue; `more` when the driver holds further bytes.
    void received(const QByteArray &bytes, bool more);
    void failed(QSerialPort::SerialPortError error, const QString &text); // I/O thread
    void trace(Direction direction, const QByteArray &bytes) const;
    void closeLocked(); // close() with ioMutex held
    void tookBytes();   // with queueMutex held, after a read: resume a paused drain
    // Runs function(SerialPortWorker &) on the I/O thread and returns its result; `fallback` when the
    // port is not open.
    template <typename R, typename F> R onIoThread(R fallback, F &&function) const;

    // Serialises the callers of the I/O thread and guards thread and worker.
    mutable QMutex ioMutex;
    QThread *thread = nullptr;
    SerialPortWorker *worker = nullptr;
    DeviceLock deviceLock; // held while the port is open

    mutable QMutex settingsMutex; // the name and the rate, readable from the I/O thread too
    QString name;
    qint32 baud = 9600;

    // The receive queue and the port's state, shared with the readers.
    mutable QMutex queueMutex;
    mutable QWaitCondition queueChanged;
    QByteArray queue;
    qsizetype queueHead = 0;
    bool isOpen_ = false;
    bool failed_ = false;
    bool drainPaused = false; // bytes wait in the driver until the readers catch up
    SerialPortWorker *drainTarget = nullptr;
    QSerialPort::SerialPortError lastError = QSerialPort::NoError;
    QString lastErrorText;

    mutable QMutex traceMutex;
    TraceHandler traceHandler;
};
