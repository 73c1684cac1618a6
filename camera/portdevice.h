#pragma once
// PortDevice: what a port is opened on, behind the one SerialPort of the process.
//
// Two kinds: a local serial device (a USB adapter, a virtual camera's pseudo-terminal) and a
// camera on another machine reached through a serial-to-network server. Either gives SerialPort a
// descriptor for the bytes; SerialPort reads, writes and waits on it itself, so budgets, Cancel
// and a lost line behave the same on both. The device only opens and closes, and carries the
// line settings. Calls come from one thread at a time (SerialPort serialises them), but for
// interrupt().

#include <QSerialPort>
#include <QString>

#include <cstdint>

// Why an open failed, beyond Qt Serial Port's error code: the network's own failures.
enum class PortOpenFailure {
    None,
    Device,       // a local device would not open (the error code and text say why)
    BadAddress,   // a port name in URL form that is not rfc2217://HOST:PORT or socket://HOST:PORT
    HostNotFound, // the host name does not resolve
    Refused,      // nothing accepts connections at that host and port
    Unreachable,  // no route, or the connection did not complete in time
    Silent,       // the server accepted the connection but never answered it
};

class PortDevice
{
public:
    virtual ~PortDevice() = default;

    // Opens the device at `baud`. On failure, error(), errorString() and failure() say why and
    // nothing stays open.
    virtual bool open(const QString &name, int32_t baud) = 0;
    virtual void close() = 0; // the descriptor is gone when it returns
    // The descriptor the bytes go through (non-blocking); -1 while closed.
    virtual int descriptor() const = 0;

    // The line settings. A device that cannot carry them (a raw TCP stream, where the server
    // fixes them) keeps the rate for the record and says so in carriesLineSettings().
    virtual bool setBaudRate(int32_t baud) = 0;
    virtual bool configureForCamera() = 0; // 8 data bits, no parity, 1 stop bit, no flow control
    virtual bool carriesLineSettings() const = 0;

    // Bytes written and not yet on their way to the camera; -1 when it cannot be told.
    virtual int queuedOutput() const = 0;

    // Ends a wait inside setBaudRate() at once; the port is being closed. Any thread.
    virtual void interrupt() {}

    // Why the line was lost, in the device's own words; empty to use the system's text.
    virtual QString lostReason() const { return QString(); }

    QSerialPort::SerialPortError error() const { return errorCode; }
    QString errorString() const { return errorText; }
    PortOpenFailure failure() const { return openFailure; }

protected:
    void setError(QSerialPort::SerialPortError code, const QString &text,
                  PortOpenFailure kind = PortOpenFailure::Device)
    {
        errorCode = code;
        errorText = text;
        openFailure = kind;
    }
    void clearError() { setError(QSerialPort::NoError, QString(), PortOpenFailure::None); }

private:
    QSerialPort::SerialPortError errorCode = QSerialPort::NoError;
    QString errorText;
    PortOpenFailure openFailure = PortOpenFailure::None;
};
