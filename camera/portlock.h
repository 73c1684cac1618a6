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

// PortLockFile: a serial port's lock file in the layout QLockFile writes and reads (the pid, the
// program's name, the host name, the machine id and the boot id, one a line), taken without
// QLockFile's sync to disk, which would cost more than the rest of a short tool run. The content
// is written under a temporary name and linked into place, so the file appears whole or not at
// all, and the link fails when the lock exists already. A lock whose process has gone (or whose
// pid another program has by now, or that was written before the last boot) is taken over; while
// held, the file is flock()ed, so two programs taking over one stale lock cannot delete the lock
// the first of them has just made.
class PortLockFile
{
public:
    PortLockFile() = default;
    ~PortLockFile();
    PortLockFile(const PortLockFile &) = delete;
    PortLockFile &operator=(const PortLockFile &) = delete;

    // False when a live process holds the lock or the folder cannot be written.
    bool tryLock(const QString &path);
    void unlock(); // removes the file, if this object holds it
    bool isLocked() const { return fd >= 0; }

    // The content this process writes into a lock file.
    static QByteArray contents();
    // Whether a lock file's content names a process that is gone: it must be of this machine and
    // either of an earlier boot or of a pid that no longer runs the program it names.
    static bool isStale(const QByteArray &content);

private:
    QByteArray heldPath;
    int fd = -1;
};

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
    PortLockFile file;
};
