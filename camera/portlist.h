#pragma once
// The list of ports the user may choose from: the system's serial ports and the virtual cameras
// that advertise themselves as links in the folder "trakeye-ports" of the user's runtime
// directory, in the order the port dialog shows them.

#include <QStringList>

// The folder in which virtual cameras place their links.
QString virtualPortFolder();
// System port names plus the full paths of the links in virtualPortFolder() whose target is a
// character device, ordered by orderPortNames().
QStringList availablePortNames();
// The ordering of the port dialog.
QStringList orderPortNames(const QStringList &names);

// Where availablePortNames() gets the system's port names from: QSerialPortInfo by default.
// Tests replace it to play a machine with other ports (nullptr restores the default).
using SystemPortLister = QStringList (*)();
void setSystemPortLister(SystemPortLister lister);
