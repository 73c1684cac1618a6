#pragma once
// Why a serial port could not be opened, told honestly: Qt Serial Port reports a port that another
// program holds (by its lock file, or by an exclusive open) as a permission error. These helpers
// tell the two apart and name the holder where the system says who it is. The window and the tool
// both tell a port in use by the program that holds it.

#include <QString>

// The device a port name stands for: "ttyUSB0" is /dev/ttyUSB0; a path (a virtual camera's link)
// is followed to its device.
QString portDevicePath(const QString &portName);

// A running program that holds a port.
struct PortHolder {
    QString name; // its command name, "trakeye-gui"; "?" where the system does not tell
    qint64 pid = 0;
};

// The program holding the device, from the lock file of the device or of the port name, or from
// the open files of the processes this user may look at; a pid of 0 when none is found.
PortHolder findPortHolder(const QString &portName);
// The same as the window says it, "minicom (process 1234)"; empty when none is found.
QString portHolder(const QString &portName);

// Whether this user may read and write the device at all.
bool portAccessible(const QString &portName);
