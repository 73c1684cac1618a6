#pragma once
// Why a serial port could not be opened, told honestly: Qt Serial Port reports a port that another
// program holds (by its lock file, or by an exclusive open) as a permission error. These helpers
// tell the two apart and name the holder where the system says who it is.

#include <QString>

// The device a port name stands for: "ttyUSB0" is /dev/ttyUSB0; a path (a virtual camera's link)
// is followed to its device.
QString portDevicePath(const QString &portName);

// The program holding the device, as "minicom (process 1234)", from the lock file of the device or
// of the port name, or from the open files of the user's processes; empty when none is found.
QString portHolder(const QString &portName);

// Whether this user may read and write the device at all.
bool portAccessible(const QString &portName);
