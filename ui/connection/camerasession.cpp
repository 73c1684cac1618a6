// The session's states and the port's open, close and watch.

#include "camerasession.h"

#include "commandrunner.h"
#include "globals.h"
#include "portinuse.h"
#include "networkprobe.h"
#include "portaddress.h"
#include "portlist.h"

#include <QMutex>
#include <QtConcurrent>

#include <algorithm>

namespace {
constexpr int openLeftBehind = -9; // the result of an open that Cancel left behind
constexpr int portWatchMs = 250;    // how often an idle window looks at the port
constexpr int returnWatchMs = 500;  // how often the port list is read for a lost port's return
constexpr int firstRetryMs = 1000;  // the pause after a failed attempt on the returning port ...
constexpr int longestRetryMs = 30000; // ... doubles with every further one, up to this

// The detailed text of a port that would not open. A port held by another program is reported by
// Qt Serial Port as a permission error; tell it apart from a real one, which gets the group hint.
QString openFailureText(const QString &port)
{
    QString reason = CameraSession::tr("%1: %2").arg(port, serialPort.errorString());
    if (serialPort.error() != QSerialPort::PermissionError)
        return reason;
    const QString holder = portHolder(port);
    if (!holder.isEmpty())
        return CameraSession::tr("%1: The port is in use by %2.").arg(port, holder);
    if (portAccessible(port))
        return CameraSession::tr("%1: The port is in use by another program.").arg(port);
    return reason + QLatin1Char('\n')
        + CameraSession::tr("You may need to be a member of the group that owns the serial devices "
             "(often \"dialout\" or \"uucp\"), then log in again.");
}
} // namespace

CameraSession::CameraSession(QObject *parent) : QObject(parent), networkProbe(new NetworkProbe(this))
{
    watchTimer.setInterval(portWatchMs);
    connect(&watchTimer, &QTimer::timeout, this, &CameraSession::watch);
    watchTimer.start();
    returnTimer.setInterval(returnWatchMs);
    connect(&returnTimer, &QTimer::timeout, this, &CameraSession::watchReturn);
    retryPause.setSingleShot(true);
}

QString CameraSession::portName() const
{
    return serialPort.portName();
}

void CameraSession::setLink(State state)
{
    const State before = this->state();
    link = state;
    if (this->state() != before)
        emit stateChanged(this->state(), before);
}

QFuture<int> CameraSession::startOpening(const QString &port)
{
    openingReturning = !lostPort.isEmpty() && port == lostPort;
    if (!openingReturning)
        forgetReturningPort(); // the user picked another port
    openingPort = port;
    opening = std::make_shared<std::atomic<Opening>>(Opening::Opening);
    // The port object checks a virtual camera's link again and takes the device's lock as it
    // opens: the camera may have died since the list was made, its terminal gone to another
    // program. One open runs at a time: a new one waits until one left behind has closed its port.
    return QtConcurrent::run(CommandRunner::pool(), [attempt = opening, port] {
        static QMutex oneAtATime;
        const QMutexLocker lock(&oneAtATime);
        if (attempt->load() == Opening::Abandoned)
            return openLeftBehind;
        serialPort.setPortName(port);
        const bool opened = serialPort.open() && serialPort.configureForCamera();
        Opening expected = Opening::Opening;
        if (!attempt->compare_exchange_strong(expected, Opening::Done)) {
            serialPort.close();
            return openLeftBehind;
        }
        return opened ? 0 : -1;
    });
}

bool CameraSession::finishOpening(int result, QString *details)
{
    if (!opening)
        return false; // cancelled: the open closes its port itself
    opening.reset();
    if (result != 0) {
        *details = openFailureText(openingPort);
        serialPort.close();
        if (openingReturning)
            reconnectFailed();
        return false;
    }
    if (!openingReturning)
        systemReason.clear();
    portToClose = false;
    setLink(State::Connecting);
    return true;
}

void CameraSession::resetting()
{
    if (isConnected())
        setLink(State::Connecting);
}

void CameraSession::connected()
{
    forgetReturningPort();
    systemReason.clear();
    setLink(State::Open);
}

void CameraSession::close()
{
    if (isGivenUp())
        return; // the port was lost (settle() closes it) or cancelled under the begin or the end
    serialPort.close();
    if (link == State::Connecting && !lostPort.isEmpty()) {
        // An attempt on the returning port failed with the port still there: keep watching.
        reconnectFailed();
        setLink(State::Lost);
        return;
    }
    forgetReturningPort();
    setLink(State::Closed);
}

void CameraSession::cancel()
{
    Opening expected = Opening::Opening;
    if (opening && opening->compare_exchange_strong(expected, Opening::Abandoned)) {
        // The port cannot break off an open in flight; the open closes the port once it ends.
        opening.reset();
        forgetReturningPort();
        setLink(State::Cancelled);
        return;
    }
    if (!mayTalk())
        return;
    serialPort.close();
    portToClose = false;
    forgetReturningPort();
    setLink(State::Cancelled);
}

bool CameraSession::reopen()
{
    if (serialPort.open() && serialPort.configureForCamera())
        return true;
    systemReason = serialPort.errorString();
    serialPort.close();
    lostPort = serialPort.portName();
    lostPortPresent = false;
    returnTimer.start();
    setLink(State::Lost);
    return false;
}

void CameraSession::fellAsleep()
{
    if (link == State::Open)
        setLink(State::Asleep);
}

void CameraSession::commandStarting()
{
    if (link == State::Asleep)
        setLink(State::Open);
}

void CameraSession::startReplay()
{
    if (replaying)
        return;
    const State before = state();
    replaying = true;
    emit stateChanged(State::Replaying, before);
}

void CameraSession::endReplay()
{
    if (!replaying)
        return;
    replaying = false;
    emit stateChanged(link, State::Replaying);
}

void CameraSession::noteFailedPort()
{
    if (mayTalk() && serialPort.isOpen() && serialPort.hasFailed()) {
        if (link == State::Connecting && !lostPort.isEmpty() && lostPort == serialPort.portName())
            reconnectFailed(); // an attempt on the returning port lost it again
        systemReason = serialPort.errorString();
        lostPort = serialPort.portName();
        portToClose = true;
        setLink(State::Lost);
    }
}

void CameraSession::forgetReturningPort()
{
    lostPort.clear();
    lostPortPresent = false;
    failedAttempts = 0;
    returnTimer.stop();
    retryPause.stop();
}

void CameraSession::reconnectFailed()
{
    ++failedAttempts;
    const int pause = std::min(longestRetryMs, firstRetryMs << std::min(failedAttempts - 1, 8));
    retryPause.start(pause);
    lostPortPresent = false;
}

void CameraSession::stopWatching()
{
    forgetReturningPort();
    if (link == State::Lost && !portToClose)
        setLink(State::Closed);
}

void CameraSession::watchReturn()
{
    if (lostPort.isEmpty() || link != State::Lost || portToClose || replaying || opening)
        return;
    // A network camera is back once its server takes connections again.
    const bool present = isNetworkPortName(lostPort) ? networkProbe->present(lostPort)
                                                     : availablePortNames().contains(lostPort);
    if (present && !retryPause.isActive())
        emit portBack(lostPort);
    else if (!present && lostPortPresent)
        emit portGoneAgain();
    lostPortPresent = present;
}

bool CameraSession::isNews(int result)
{
    if (result >= 0 || isGivenUp())
        return false;
    noteFailedPort(); // the first failure of a lost port is news, the ones after it are not
    return true;
}

void CameraSession::settle()
{
    noteFailedPort();
    if (!portToClose)
        return;
    portToClose = false;
    serialPort.close();
    if (link == State::Lost && !lostPort.isEmpty()) {
        lostPortPresent = false;
        returnTimer.start();
    }
}

void CameraSession::watch()
{
    // Only an open port can be lost; whatever runs on it reports the failure first.
    if (!isConnected() && !portToClose)
        return;
    if (isQuiet && !isQuiet())
        return;
    settle();
}

QString CameraSession::lostNotice(bool reconnectsByItself)
{
    if (serialPort.isNetwork())
        return reconnectsByItself
            ? tr("Camera disconnected: the connection to its server ended; it reconnects by itself once the server is back")
            : tr("Camera disconnected: the connection to its server ended; press Reconnect once the server is back");
    return reconnectsByItself
        ? tr("Camera disconnected: the port went away (cable pulled or device removed); plug the camera in again, it reconnects by itself")
        : tr("Camera disconnected: the port went away (cable pulled or device removed); plug the camera in again, then press Reconnect");
}
