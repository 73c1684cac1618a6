// The command execution model: the busy lock, the nested wait for a worker's future and the
// one place where camera failures are shown.

#include "mainwindow.h"

#include "globals.h"
#include "resulttext.h"
#include "ui_mainwindow.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMessageBox>

bool MainWindow::tryEnterBusy(const QString &title)
{
    if (busyMutex.tryLock()) {
        statusLabel->setText(tr("Busy "));
        return true;
    }
    QMessageBox::critical(this, title, tr("Please wait until the graphical user interface is not busy"),
                          QMessageBox::Ok);
    return false;
}

bool MainWindow::waitForCommand(const QString &title)
{
    commandWatcher.setFuture(commandFuture);
    commandInFlight = true;
    cancelDelay.start();
    runNestedLoop(commandLoop);
    commandInFlight = false;
    cancelDelay.stop();
    cancelButton->hide();
    if (!commandFuture.isFinished()) {
        // Only the application's quit ends the loop before the watcher does (it ends every running
        // loop, and no new one runs after it). Close the port so that the operation in flight ends
        // at once, and leave without a box: none could be shown any more.
        serialPort.close();
        commandFuture.waitForFinished();
        commandResult = commandFuture.result();
        return commandResult >= 0;
    }
    commandResult = commandFuture.result();
    // A cancelled operation (and any the action starts after it on the closed port) tells nothing.
    if (cancelRequested)
        return false;
    if (commandResult >= 0)
        return true;
    QMessageBox::critical(this, title, errorText(commandResult), QMessageBox::Ok);
    return false;
}

void MainWindow::returnToReady()
{
    showPortLossAfterAction();
    statusLabel->setText(tr("Ready "));
    busyMutex.unlock();
}

QString MainWindow::errorText(int code)
{
    return trakeyeResultText(code);
}

void MainWindow::stopStatusPoll()
{
    if (!statusPollActive)
        return;
    statusPollActive = false;
    ui->StatusCGroupBox->setChecked(false);
    waitForStatusQuery();
}

// Once the poll is marked off, waits until the handler of the query in flight has shown its value
// and ended statusLoop.
void MainWindow::waitForStatusQuery()
{
    if (statusQueryPending)
        runNestedLoop(statusLoop);
}

// Runs one of the window's nested wait loops until its handler ends it. If what it waits for has
// ended already, its result waits among the posted events; when the caller itself runs from a
// posted event (a queued call), the dispatcher counts those as seen and the loop would sleep past
// them, so the dispatcher is woken first.
void MainWindow::runNestedLoop(QEventLoop &loop)
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    loop.exec(QEventLoop::AllEvents);
}
