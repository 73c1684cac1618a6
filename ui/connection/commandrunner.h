#pragma once
// CommandRunner: how every page talks to the camera. An action claims the busy lock
// (tryEnterBusy), starts one operation wrapper of camera/wrappers.h on the camera's own thread
// pool (start) and waits for it in a nested event loop (wait), so that the window keeps painting
// and answering while a worker holds the camera for the serial exchange; returnToReady() ends the
// action. A failed result is shown in one critical box titled after the action, unless the
// session says it is not news (a cancel, the second failure of a lost port). An operation is
// never started on a port the session has given up, and no action starts while a recording
// plays in the camera's place. busyChanged() tells the window's enable table when the busy lock
// is taken and given back.
//
// The camera's work runs on a pool of its own, never Qt's global pool: Qt's raster painting uses
// the global pool, and on a small machine a camera operation there would stall the window's
// painting for the whole operation.

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QtConcurrent>

#include <functional>

class BackgroundLoop;
class CameraSession;
class QLabel;
class QPushButton;
class QThreadPool;
class QWidget;
class TransferProgress;

class CommandRunner : public QObject
{
    Q_OBJECT

public:
    // Boxes are shown over `window`; the runner's status text and Cancel button go in its status bar.
    CommandRunner(CameraSession *connection, QWidget *window);
    ~CommandRunner() override;

    CameraSession *session() const { return link; }
    QLabel *statusLabel() const { return readyLabel; } // "Ready " or "Busy "
    QPushButton *cancelButton() const { return cancel; }

    // The busy lock; a refusal shows the busy box, or nothing once the port is given up. While
    // the session is Replaying every action is refused with the replay's text in its box. Every
    // action starts here, so every action runs at once: a background exchange as long as a frame
    // (Live View's) is broken off first, as stopBackgroundLoop() does, and its loop goes on once
    // the action has returned to ready. A rejoin that fails is told under `title`.
    bool tryEnterBusy(const QString &title);
    // The words of that refusal, given by the replay's owner.
    void setReplayRefusal(const QString &text) { replayRefusal = text; }
    bool isBusy() const;
    // Ends an action: a lost or cancelled port becomes the disconnected window, then "Ready ";
    // returnedToReady() tells the background loops held back by the action that they may go on.
    void returnToReady();
    // What holds the lock for long (a running stream), for the busy box's informative text;
    // empty when nothing does.
    void setBusyActivity(const QString &text) { activity = text; }

    // Background loops (the status poll, Live View; see backgroundloop.h) register once; the
    // loop outlives the runner's use of it (both belong to the window).
    void addBackgroundLoop(BackgroundLoop *loop);
    // Stops `loop` for the action that holds the busy lock. Its exchange in flight is waited
    // for, unless the loop yields at once: then the port is closed under it, as Cancel does, and
    // opened again, and the camera joined at its speed with its settings (its idle step ends the
    // transfer the camera was sending).
    void stopBackgroundLoop(BackgroundLoop *loop);
    // Run by the actions that must have the line to themselves (reset, end, sleep, the streams)
    // and when the port is lost.
    void stopBackgroundLoops();
    bool backgroundExchangeInFlight() const;
    // Nothing runs that would tell of a failed port itself: no action, no background exchange, no box.
    bool isQuiet() const;
    // Whether a background exchange is being broken off for the user's action: its failure is
    // neither news nor the end of its loop.
    bool isBreakingOff() const { return yielding; }

    // Starts `function(args...)` on the camera's pool; a port that may not be talked to gets a
    // future that has already failed, and nothing is sent.
    template <typename Function, typename... Args>
    QFuture<int> start(Function &&function, Args &&...args)
    {
        if (linkGivenUp())
            return notSent();
        noteCommand();
        return QtConcurrent::run(pool(), std::forward<Function>(function), std::forward<Args>(args)...);
    }
    // Waits for `future` (Cancel appears after a second); true on success. A failure that is news
    // is shown in one box titled `title`. result() is the operation's result. A transfer's
    // `progress` goes as soon as the operation ends, before that box.
    bool wait(const QFuture<int> &future, const QString &title, TransferProgress *progress = nullptr);
    int result() const { return commandResult; }
    // Waits for a port's open (CameraSession::startOpening) as wait() does, with no box: Cancel
    // ends the wait at once and leaves the open behind. The open's result; negative when it
    // failed or was cancelled.
    int waitForOpen(const QFuture<int> &opening);
    // A chained action of several commands (a step test, a settings file, a reconnect) runs between
    // beginChain() and endChain(): a failure that shows the port gone is told under the action's
    // `title`, in the lost port's words, instead of under its step's. A chain begun inside another
    // keeps the outer one's title.
    void beginChain(const QString &title);
    void endChain();
    // While false, a failed result shows no box (an attempt the user did not start, such as an
    // automatic reconnect, tells of itself in the status bar).
    void setBoxesShown(bool shown) { boxesShown = shown; }

    // Whether a background loop's failed result is news: not while an action in flight tells of
    // the same lost port, nor once the port is given up.
    bool backgroundFailureIsNews(int result);
    // What a failed result says in its box: a port that went away is told as such, whatever step
    // met it (the camera did not merely fail to answer).
    QString failureText(int result) const;

    // Runs a nested wait loop until its handler ends it.
    static void runNestedLoop(QEventLoop &loop);
    // The camera's thread pool (every operation holds the camera lock, so one thread is busy at a
    // time; a few more let a query queue behind it without waiting for a thread).
    static QThreadPool *pool();
    // Waits for every camera operation to end (the port must be closed first).
    static void waitForAllOperations();

    void cancelOperation();

signals:
    void returnedToReady();
    void busyChanged(bool busy);

private:
    bool linkGivenUp() const; // the session's isGivenUp(), for start()
    QString replayRefusal;
    void noteCommand(); // a command is about to go to the camera
    // Breaks off `loop`'s exchange in flight by closing the port under it, then opens the port
    // again and joins the camera; `stop` ends the loop too.
    void breakOff(BackgroundLoop *loop, bool stop, const QString &title);
    static QFuture<int> notSent();
    // The nested wait for `operation`, with Cancel after a second; the future may still run after
    // it (the application quits, or Cancel left an open behind).
    void runWait(const QFuture<int> &operation, TransferProgress *progress);

    CameraSession *link;
    QWidget *window;
    QLabel *readyLabel;
    QPushButton *cancel;
    QTimer cancelDelay; // shows Cancel once a command has run for a while
    QEventLoop loop;
    QFutureWatcher<int> watcher;
    QFuture<int> future;
    int commandResult = 0;
    bool boxesShown = true;
    QString chainTitle;
    int chainDepth = 0;
    bool yielding = false; // a background exchange is being broken off for the user's action
    bool inFlight = false;
    bool leaveBehind = false; // Cancel ends the wait without waiting for the operation
    QList<BackgroundLoop *> backgroundLoops;
    QString activity;
};
