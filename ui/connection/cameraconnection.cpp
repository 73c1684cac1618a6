// The connection's states and the port's open, close and watch.

#include "cameraconnection.h"

#include "globals.h"
#include "portinuse.h"
#include "portlist.h"

namespace {
constexpr int portWatchMs = 250;      // how often an idle window looks at the port
constexpr int returnWatchMs = 500;    // how often the port list is read for a lost port's return
constexpr int passingNoticeMs = 5000; // how long "Cancelled" stays

// The detailed text of a port that would not open. A port held by another program is reported by
// Qt Serial Port as a permission error; tell it apart from a real one, which gets the group hint.
QString openFailureText(const QString &port)
{
    QString reason = CameraConnection::tr("%1: %2").arg(port, serialPort.errorString());
    if (serialPort.error() != QSerialPort::PermissionError)
        return reason;
    const QString holder = portHolder(port);
    if (!holder.isEmpty())
        return CameraConnection::tr("%1: The port is in use by %2.").arg(port, holder);
    if (portAccessible(port))
        return CameraConnection::tr("%1: The port is in use by another program.").arg(port);
    return reason + QLatin1Char('\n')
        + CameraConnection::tr("You may need to be a member of the group that owns the serial devices "
             "(often \"dialout\" or \"uucp\"), then log in again.");
}
} // namespace

CameraConnection::CameraConnection(QObject *parent) : QObject(parent)
{
    watchTimer.setInterval(portWatchMs);
    connect(&watchTimer, &QTimer::timeout, this, &CameraConnection::watch);
    watchTimer.start();
    returnTimer.setInterval(returnWatchMs);
    connect(&returnTimer, &QTimer::timeout, this, &CameraConnection::watchReturn);
}

QString CameraConnection::portName() const
{
    return serialPort.portName();
}

bool CameraConnection::open(const QString &port, QString *details)
{
    // The port object checks a virtual camera's link again and takes the device's lock as it
    // opens: the camera may have died since the list was made, its terminal gone to another program.
    forgetReturningPort(); // a new attempt, on this port or another
    serialPort.setPortName(port);
    if (!serialPort.open() || !serialPort.configureForCamera()) {
        *details = openFailureText(port);
        serialPort.close();
        return false;
    }
    systemReason.clear();
    current = State::Connecting;
    return true;
}

void CameraConnection::connected()
{
    current = State::Open;
}

void CameraConnection::close()
{
    serialPort.close();
    current = State::Closed;
    asleep = false;
}

void CameraConnection::commandStarting()
{
    if (!asleep)
        return;
    asleep = false;
    emit wokeUp();
}

void CameraConnection::cancel()
{
    if (!mayTalk())
        return;
    current = State::Cancelled;
    serialPort.close();
}

void CameraConnection::noteFailedPort()
{
    if (mayTalk() && serialPort.isOpen() && serialPort.hasFailed()) {
        systemReason = serialPort.errorString();
        lostWhileOpen = current == State::Open;
        current = State::Lost;
    }
}

void CameraConnection::forgetReturningPort()
{
    lostPort.clear();
    lostPortPresent = false;
    returnTimer.stop();
}

void CameraConnection::watchReturn()
{
    if (lostPort.isEmpty() || current != State::Closed)
        return;
    const bool present = availablePortNames().contains(lostPort);
    if (present)
        emit portBack(lostPort);
    else if (lostPortPresent)
        emit portGoneAgain();
    lostPortPresent = present;
}

bool CameraConnection::isNews(int result)
{
    if (result >= 0 || isGivenUp())
        return false;
    noteFailedPort(); // the first failure of a lost port is news, the ones after it are not
    return true;
}

void CameraConnection::settle()
{
    noteFailedPort();
    if (isGivenUp())
        asleep = false;
    if (current == State::Lost) {
        current = State::Closed;
        const QString port = serialPort.portName();
        serialPort.close();
        emit givenUp(lostNotice(), systemReason, 0);
        if (lostWhileOpen && current == State::Closed) {
            lostPort = port;
            lostPortPresent = false;
            returnTimer.start();
        }
    } else if (current == State::Cancelled) {
        current = State::Closed;
        serialPort.close();
        emit givenUp(tr("Cancelled"), QString(), passingNoticeMs);
    }
}

void CameraConnection::watch()
{
    // Only an open port can be lost; whatever runs on it reports the failure first.
    if (current != State::Open && current != State::Lost)
        return;
    if (isQuiet && !isQuiet())
        return;
    settle();
}

QString CameraConnection::lostNotice()
{
    return tr("Camera disconnected: the port went away (cable pulled or device removed)");
}
