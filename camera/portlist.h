#pragma once
// The list of ports the user may choose from: the system's serial ports and the virtual cameras
// that advertise themselves as links in the folder "trakeye-ports" of the user's runtime
// directory, in the order the port dialog shows them.

#include <QStringList>

// The folder in which virtual cameras place their links.
QString virtualPortFolder();
// System port names plus the full paths of the links in virtualPortFolder() whose target is a
// character device and that are not stale, ordered by orderPortNames().
QStringList availablePortNames();
// A virtual camera holds the lock file ".NAME.lock" beside its link "NAME" while it runs (an
// open file description lock, which ends with the process however it ends). True for a link
// whose lock file exists but is not held: its camera has died, and its
// pseudo-terminal may since have gone to another program. A link with no lock file beside it
// (made by the user), and anything that is not a link, is not stale.
bool isStaleVirtualPort(const QString &path);
// The ordering of the port dialog.
QStringList orderPortNames(const QStringList &names);

// Where availablePortNames() gets the system's port names from: QSerialPortInfo by default.
// Tests replace it to play a machine with other ports (nullptr restores the default).
using SystemPortLister = QStringList (*)();
void setSystemPortLister(SystemPortLister lister);
