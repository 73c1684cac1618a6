#pragma once
// CameraSession: the window's one session with the camera. Its state decides what the window
// shows and what every control may do (stateChanged() drives the window's enable table and its
// connected and disconnected displays), and it is the one place that opens, closes and watches
// the serial port.
//
//   Closed --open()--> Connecting --connected()--> Open <--fellAsleep() / a command--> Asleep
//                          ^                         |
//                          +------- resetting() -----+
//     ^                    |                         |                                   |
//     |                    +--- the port fails ----> Lost (with its reason) <------------+
//     |                    +--- cancel() ---------> Cancelled
//     +----- close() ------+-------------------------+ (End, a begin that failed)
//
//   any state --startReplay()--> Replaying --endReplay()--> the link's state beneath
//
// A lost port is watched for its return until the user ends the session or picks another port:
// while it is in the port list again (the adapter plugged in again, the virtual camera started
// again under its name) portBack() tells so, after each failed attempt with a longer pause. A
// replay hides the link beneath it: the link may be lost or come back meanwhile, and none of it
// shows (no signal, no offer to reconnect) until the replay ends.
//
// Every camera operation asks whether it may talk to the camera at all (mayTalk), and every
// failure whether it is news to the user (isNews): the first failure of a lost port is, every
// later one (the idle step after a failed stream, the next step of a chained action) and
// everything after a cancel is not. The state becomes Lost as soon as a failure shows the port
// gone, before any box tells of it; settle() closes the port of a lost or cancelled link once
// nothing is in flight any more, and starts the watch.

#include <QObject>
#include <QString>
#include <QTimer>

#include <QFuture>

#include <atomic>
#include <functional>
#include <memory>

class NetworkProbe;

class CameraSession : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Connecting, Open, Asleep, Lost, Cancelled, Replaying };
    Q_ENUM(State)

    explicit CameraSession(QObject *parent = nullptr);

    // What the window shows: Replaying while a recording plays, else the link's state.
    State state() const { return replaying ? State::Replaying : link; }
    // The link's own state, also beneath a replay.
    State linkState() const { return link; }
    bool isConnected() const { return link == State::Open || link == State::Asleep; }
    // Why the port was lost (the system's words); empty unless Lost.
    QString lostReason() const { return systemReason; }
    QString portName() const;

    // Opens and configures `port` for a begin, on the camera's pool: a network camera's server may
    // take seconds to answer, and the window goes on meanwhile. The link of a virtual camera is
    // checked once more as it opens, so that a camera that died since the list was made is not
    // written to. The future's result goes to finishOpening(). cancel() meanwhile leaves the open
    // behind (it closes the port itself once it ends) and the link is Cancelled at once. Opening a
    // port other than the watched one ends the watch.
    QFuture<int> startOpening(const QString &port);
    // The open's end: Connecting; or false, with the port closed, the state as it was and
    // `details` saying why (nothing when it was cancelled).
    bool finishOpening(int result, QString *details);
    // An open has started and finishOpening() has yet to take it (Cancel did not leave it behind).
    bool isOpening() const { return bool(opening); }
    void resetting();  // a reset (a begin while connected) is on its way: Connecting
    void connected();  // begin or reset succeeded: Open
    // End, or a begin that failed on a port that is still there: the port closed, Closed, the
    // watch ended. A link lost meanwhile stays Lost (and watched).
    void close();
    void cancel();     // Cancel: the port closed at once under the operation in flight
    // Opens the port again after a background exchange was broken off by closing it; the state
    // stays. When it cannot be opened, the link is Lost (and watched).
    bool reopen();
    void fellAsleep(); // a sleep command put the camera to sleep; its next command wakes it
    bool mayTalk() const { return link == State::Connecting || link == State::Open || link == State::Asleep; }
    bool isGivenUp() const { return link == State::Lost || link == State::Cancelled; }

    // A recording plays in the camera's place; the link beneath keeps its state.
    void startReplay();
    void endReplay();

    // Whether a failed result is news to the user. A port that has failed under it becomes Lost:
    // its first failure is news, the ones after it are not; nothing is news once cancelled.
    bool isNews(int result);

    // Once nothing is in flight: the port of a lost or cancelled link is closed, a lost one watched.
    void settle();

    // While this says something is in flight (an action, a background query, a box), the watch
    // leaves the news of a failed port to it.
    void setQuietProbe(std::function<bool()> quiet) { isQuiet = std::move(quiet); }

    // The lost port watched for its return; empty when none.
    QString returningPort() const { return lostPort; }
    // An attempt on the returning port failed: the next portBack() comes after a longer pause.
    void reconnectFailed();
    // The user gives up waiting for the lost port: Closed.
    void stopWatching();

    void commandStarting(); // a command is on its way: a sleeping camera wakes

    // The user's words for a lost port, with what to do next: plug it in again, and press
    // Reconnect or, when the window reconnects by itself, wait.
    static QString lostNotice(bool reconnectsByItself = false);

signals:
    // The one signal of the session: state() changed from `previous`.
    void stateChanged(CameraSession::State state, CameraSession::State previous);
    // The lost port is in the port list again and may be tried (told again at each look while it
    // stays there, after the pause that follows a failed attempt), or has left it again.
    void portBack(const QString &port);
    void portGoneAgain();

private:
    void setLink(State state);
    void watch();
    void watchReturn();
    void forgetReturningPort();
    void noteFailedPort();

    // The open in flight: Opening until it ends (Done) or Cancel leaves it behind (Abandoned).
    enum class Opening { Opening, Done, Abandoned };
    std::shared_ptr<std::atomic<Opening>> opening;
    QString openingPort;
    bool openingReturning = false; // the open is an attempt on the watched port

    State link = State::Closed;
    bool replaying = false;
    bool portToClose = false; // a lost or cancelled link whose port settle() has yet to close
    QString systemReason;
    QString lostPort;
    bool lostPortPresent = false;
    int failedAttempts = 0;
    QTimer watchTimer;
    QTimer returnTimer;
    QTimer retryPause;
    std::function<bool()> isQuiet;
    NetworkProbe *networkProbe;
};
