#pragma once
// CameraConnection: the state of the window's link to the camera, and the one place that opens,
// closes and watches the serial port.
//
//   Closed --open()--> Connecting --connected()--> Open --close()--> Closed
//                          |                        |
//                          +--- the port fails ---> Lost ------+
//                          +--- cancel() ---------> Cancelled -+--settle()--> Closed
//
// Every camera operation asks it first whether it may talk to the camera at all (mayTalk), and
// every failure asks whether it is news to the user (isNews): the first failure of a lost port is,
// every later one (the idle step after a failed stream, the next step of a chained action) and
// everything after a cancel is not. settle() turns a lost or cancelled port into the window's
// disconnected display, once nothing is in flight any more.
//
// A port lost while the camera was connected is watched afterwards: while it is in the port list
// again (the adapter plugged in again, the virtual camera started again under its name),
// portBack() tells so, until the window reconnects, opens another port or gives up waiting.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CameraConnection : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Connecting, Open, Lost, Cancelled };

    explicit CameraConnection(QObject *parent = nullptr);

    State state() const { return current; }
    QString portName() const;

    // Opens and configures `port` for a begin: the link of a virtual camera is checked once more
    // as it opens, so that a camera that died since the list was made is not written to. On
    // failure the port is closed, the state stays Closed and `details` says why.
    bool open(const QString &port, QString *details);
    void connected();  // begin or reset succeeded: Open
    void close();      // End, or a begin that failed: the port closed, Closed
    void cancel();     // Cancel: the port closed at once under the operation in flight
    bool mayTalk() const { return current == State::Connecting || current == State::Open; }
    bool isGivenUp() const { return current == State::Lost || current == State::Cancelled; }

    // Whether a failed result is news to the user. A port that has failed under it becomes Lost:
    // its first failure is news, the ones after it are not; nothing is news once cancelled.
    bool isNews(int result);

    // A lost or cancelled port becomes the disconnected window (givenUp), and the state Closed.
    // The window calls it as an action returns to ready; the watch calls it when nothing runs.
    void settle();

    // While this says something is in flight (an action, a background query, a box), the watch
    // leaves the news of a failed port to it.
    void setQuietProbe(std::function<bool()> quiet) { isQuiet = std::move(quiet); }

    // The port lost while connected that is being watched for its return; empty when none.
    QString returningPort() const { return lostPort; }

    // A sleep command put the camera to sleep; the next command wakes it (its first byte does).
    void fellAsleep() { asleep = true; }
    void commandStarting();

    // The user's words for a lost port.
    static QString lostNotice();

signals:
    // The port is given up: the window shows itself disconnected with `notice` (for
    // `milliseconds`, or until the next notice when 0) and `detail` as its tool-tip.
    void givenUp(const QString &notice, const QString &detail, int milliseconds);
    // The first command after a sleep is on its way: the camera is awake again.
    void wokeUp();
    // The lost port is in the port list again (told again at each look while it stays there), or
    // has left it again.
    void portBack(const QString &port);
    void portGoneAgain();

private:
    void watch();
    void watchReturn();
    void forgetReturningPort();
    void noteFailedPort();

    State current = State::Closed;
    bool asleep = false;
    QString systemReason;
    bool lostWhileOpen = false;
    QString lostPort;
    bool lostPortPresent = false;
    QTimer watchTimer;
    QTimer returnTimer;
    std::function<bool()> isQuiet;
};
