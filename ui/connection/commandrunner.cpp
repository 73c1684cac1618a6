// The command execution model: the busy lock, the nested wait for a worker's future and the one
// place where camera failures are shown.

#include "commandrunner.h"

#include "backgroundloop.h"
#include "camerasession.h"
#include "globals.h"
#include "resulttext.h"
#include "transferprogress.h"
#include "wrappers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

#include <limits>

namespace {
constexpr int cancelAfterMs = 1000; // a command that has run this long can be cancelled
constexpr int poolThreads = 4;
// The result of an operation that was never started because the port is given up: no box tells of
// it, and the action sees it as "not responding".
constexpr int notSentResult = std::numeric_limits<int>::min();
constexpr int notSentShownAs = -9;
} // namespace

CommandRunner::CommandRunner(CameraSession *connection, QWidget *window)
    : QObject(window), link(connection), window(window), readyLabel(new QLabel(tr("Ready "))),
      cancel(new QPushButton(tr("Cancel")))
{
    readyLabel->setObjectName(QStringLiteral("statusLabel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setToolTip(tr("Stop waiting for the camera and close the port"));
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &CommandRunner::cancelOperation);
    cancelDelay.setSingleShot(true);
    cancelDelay.setInterval(cancelAfterMs);
    connect(&cancelDelay, &QTimer::timeout, cancel, &QWidget::show);
    connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
}

CommandRunner::~CommandRunner() = default;

QThreadPool *CommandRunner::pool()
{
    static QThreadPool *cameraPool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(poolThreads);
        created->setObjectName(QStringLiteral("camera"));
        return created;
    }();
    return cameraPool;
}

void CommandRunner::waitForAllOperations()
{
    pool()->waitForDone();
}

bool CommandRunner::linkGivenUp() const
{
    return link->isGivenUp();
}

void CommandRunner::noteCommand()
{
    link->commandStarting();
}

QFuture<int> CommandRunner::notSent()
{
    return QtFuture::makeReadyFuture(notSentResult);
}

bool CommandRunner::tryEnterBusy(const QString &title)
{
    if (link->state() == CameraSession::State::Replaying) {
        QMessageBox::warning(window, title, replayRefusal, QMessageBox::Ok);
        return false;
    }
    if (busyMutex.tryLock()) {
        readyLabel->setText(tr("Busy "));
        emit busyChanged(true);
        for (BackgroundLoop *loop : std::as_const(backgroundLoops))
            if (loop->yieldsAtOnce() && loop->exchangeInFlight() && link->isConnected())
                breakOff(loop, false, title);
        return true;
    }
    // The next step of an action whose port was just lost or cancelled stops without a word.
    if (!link->isGivenUp()) {
        QMessageBox box(QMessageBox::Critical, title, tr("Please wait until the graphical user interface is not busy"),
                        QMessageBox::Ok, window);
        box.setInformativeText(activity);
        box.exec();
    }
    return false;
}

bool CommandRunner::isBusy() const
{
    if (!busyMutex.tryLock())
        return true;
    busyMutex.unlock();
    return false;
}

void CommandRunner::returnToReady()
{
    link->settle();
    readyLabel->setText(tr("Ready "));
    busyMutex.unlock();
    emit busyChanged(false);
    emit returnedToReady();
}

void CommandRunner::addBackgroundLoop(BackgroundLoop *loop)
{
    backgroundLoops.append(loop);
}

void CommandRunner::stopBackgroundLoops()
{
    for (BackgroundLoop *loop : std::as_const(backgroundLoops))
        stopBackgroundLoop(loop);
}

void CommandRunner::stopBackgroundLoop(BackgroundLoop *loop)
{
    if (!loop->yieldsAtOnce() || !loop->exchangeInFlight() || !link->isConnected()) {
        loop->stopAndWait();
        return;
    }
    breakOff(loop, true, tr("Rejoin Camera Error"));
}

void CommandRunner::breakOff(BackgroundLoop *loop, bool stop, const QString &title)
{
    yielding = true;
    serialPort.close(); // the transfer in flight ends at once
    if (stop)
        loop->stopAndWait();
    else
        loop->waitForExchange();
    // A query of another loop queued behind the transfer has met the closed port meanwhile: it
    // is handled before the port opens again, and asked again after the action.
    for (BackgroundLoop *other : std::as_const(backgroundLoops))
        if (other != loop && other->exchangeInFlight())
            other->waitForExchange();
    yielding = false;
    if (link->reopen())
        wait(start(cameraAttach), title);
}

bool CommandRunner::backgroundExchangeInFlight() const
{
    for (const BackgroundLoop *loop : backgroundLoops)
        if (loop->exchangeInFlight())
            return true;
    return false;
}

bool CommandRunner::isQuiet() const
{
    return !isBusy() && !backgroundExchangeInFlight() && !QApplication::activeModalWidget();
}

void CommandRunner::runWait(const QFuture<int> &operation, TransferProgress *progress)
{
    future = operation;
    watcher.setFuture(future);
    inFlight = true;
    cancelDelay.start();
    runNestedLoop(loop);
    inFlight = false;
    cancelDelay.stop();
    cancel->hide();
    if (progress)
        progress->finish();
}

int CommandRunner::waitForOpen(const QFuture<int> &opening)
{
    leaveBehind = true;
    runWait(opening, nullptr);
    leaveBehind = false;
    if (!future.isFinished())
        link->cancel(); // the application quits: the open closes its port once it ends
    // An open that ended just before the Cancel is not left behind: its result is taken.
    if (!future.isFinished() && link->isOpening())
        future.waitForFinished();
    return future.isFinished() ? future.result() : notSentShownAs;
}

bool CommandRunner::wait(const QFuture<int> &operation, const QString &title, TransferProgress *progress)
{
    runWait(operation, progress);
    if (!future.isFinished()) {
        // Only the application's quit ends the loop before the watcher does (it ends every running
        // loop, and no new one runs after it). Close the port so that the operation in flight ends
        // at once, and leave without a box: none could be shown any more.
        serialPort.close();
        future.waitForFinished();
        commandResult = future.result();
        return commandResult >= 0;
    }
    commandResult = future.result();
    if (commandResult >= 0)
        return true;
    if (commandResult == notSentResult) {
        commandResult = notSentShownAs;
        return false;
    }
    if (link->isNews(commandResult) && boxesShown) {
        // Inside a chained action a lost port's box is titled after the action.
        const bool lost = link->linkState() == CameraSession::State::Lost;
        QMessageBox::critical(window, lost && chainDepth > 0 ? chainTitle : title, failureText(commandResult),
                              QMessageBox::Ok);
    }
    return false;
}

QString CommandRunner::failureText(int result) const
{
    return link->linkState() == CameraSession::State::Lost ? CameraSession::lostNotice() : trakeyeResultText(result);
}

void CommandRunner::beginChain(const QString &title)
{
    if (chainDepth++ == 0)
        chainTitle = title;
}

void CommandRunner::endChain()
{
    if (chainDepth > 0 && --chainDepth == 0)
        chainTitle.clear();
}

bool CommandRunner::backgroundFailureIsNews(int result)
{
    if (result == notSentResult || yielding)
        return false;
    if (inFlight && serialPort.hasFailed())
        return false; // the action in flight tells of it
    return link->isNews(result);
}

void CommandRunner::cancelOperation()
{
    if (!inFlight)
        return;
    cancel->hide();
    link->cancel();
    if (leaveBehind)
        loop.quit();
}

// If what a loop waits for has ended already, its result waits among the posted events; when the
// caller itself runs from a posted event (a queued call), the dispatcher counts those as seen and
// the loop would sleep past them, so the dispatcher is woken first.
void CommandRunner::runNestedLoop(QEventLoop &nested)
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    nested.exec(QEventLoop::AllEvents);
}
