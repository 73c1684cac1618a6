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
// The ordering of the port dialog: COM, ttyACM, ttyUSB and ttyS names each by their number, then
// "cu." and "tty." names, then the rest in the order given. Only a name's own part (after its last
// '/') counts, never the folders of a path.
QStringList orderPortNames(const QStringList &names);

// A virtual camera: a link in virtualPortFolder(). Says nothing about whether it is stale.
bool isVirtualCameraPort(const QString &name);
// The ports a camera is likely on: virtual cameras and USB serial ports (ttyUSB, ttyACM, COM).
// A machine's own ports (ttyS0...) are not: nothing may be sent to them on a guess.
bool isPreferredPort(const QString &name);
// The preferred ports of a list, in its order.
QStringList preferredPortNames(const QStringList &ordered);
// The first preferred port of a list (the port dialog's choice when it has no remembered one);
// empty when there is none.
QString preferredPortName(const QStringList &ordered);

// Where availablePortNames() gets the system's port names from: systemSerialPortNames() by default.
// Tests replace it to play a machine with other ports (nullptr restores the default).
using SystemPortLister = QStringList (*)();
void setSystemPortLister(SystemPortLister lister);
