#pragma once
// LocalPort: a serial device of this machine (a USB adapter, a virtual camera's pseudo-terminal),
// opened and set with termios straight on the calling thread.
//
// It takes the locks other serial programs go by: the UUCP lock file of the name it is opened by
// (as Qt Serial Port does), the one of the device itself through DeviceLock, exclusive use of the
// terminal, and an flock() on the descriptor.

#include "portdevice.h"
#include "portlock.h"

class LocalPort : public PortDevice
{
public:
    LocalPort();
    ~LocalPort() override;

    bool open(const QString &name, int32_t baud) override;
    void close() override;
    int descriptor() const override { return fd; }
    bool setBaudRate(int32_t baud) override;
    bool configureForCamera() override;
    bool carriesLineSettings() const override { return true; }
    int queuedOutput() const override;

private:
    bool fail(QSerialPort::SerialPortError code, const QString &text);

    int fd = -1;
    PortLockFile nameLock;
    DeviceLock deviceLock;
};
