#pragma once
// DeviceLock: keeps a second program off a serial port whichever name it opens the port by.
//
// Qt Serial Port locks a port under the name it is opened by (a UUCP lock file "LCK..NAME" in the
// system's lock folder) and asks the terminal for exclusive use, which root is exempt from. So a
// virtual camera's link and the device it leads to, or a run as root, could open one device
// twice, and two begin sequences would collide on the line. DeviceLock adds the two locks every
// name of the device shares: the lock file of the device itself where it differs from the name's
// own, and an exclusive flock() on the open device.

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

class DeviceLock
{
public:
    DeviceLock();
    ~DeviceLock();
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // Before the port opens: takes the lock file of the device `portName` stands for, unless it is
    // the name's own (which Qt Serial Port takes). False when another live process holds it.
    bool lockDevice(const QString &portName);
    // Once the port is open: an exclusive flock() on its descriptor, which ends when the
    // descriptor is closed. False when another open of the device holds one.
    static bool lockDescriptor(int fd);
    void release(); // gives up the lock file; the port has been closed

    // The UUCP lock file of a port name, in the folder Qt Serial Port uses for it; empty when no
    // lock folder can be used.
    static QString lockFilePath(const QString &portName);
    // Every folder a lock file may be in, in the order Qt Serial Port tries them.
    static QStringList lockFolders();
    // The lock file's name for a port name: "LCK.." and the path without "/dev/", '/' as '_'.
    static QString lockFileName(const QString &portName);
    // The path a port name opens: a short name ("ttyUSB0") is a device in /dev.
    static QString systemLocation(const QString &portName);
    // The device a port name stands for ("ttyUSB0" is /dev/ttyUSB0; links are followed); empty
    // when it does not exist.
    static QString devicePath(const QString &portName);

private:
    std::unique_ptr<QLockFile> file;
};
