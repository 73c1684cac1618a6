// Cancelling a long camera operation, and noticing that the port is gone. Cancel closes the port,
// which ends the operation in flight at once; a port that fails (a pulled cable, a vanished
// adapter) while nothing runs is noticed by a watch timer. Either way the window goes to its
// disconnected display and says why in the status bar.

#include "mainwindow.h"

#include "globals.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int cancelAfterMs = 1000;   // a command that has run this long can be cancelled
constexpr int portWatchMs = 250;      // how often an idle window looks at the port
constexpr int passingNoticeMs = 5000; // how long "Cancelled" stays
} // namespace

void MainWindow::cancelOperation()
{
    if (!commandInFlight)
        return;
    cancelRequested = true;
    cancelButton->hide();
    serialPort.close();
}

bool MainWindow::isBusy() const
{
    if (!busyMutex.tryLock())
        return true;
    busyMutex.unlock();
    return false;
}

void MainWindow::watchPort()
{
    // An operation in flight, the status poll's query or a box still open reports the failure
    // first; the switch comes after.
    if (!serialPort.isOpen() || !serialPort.hasFailed() || isBusy() || statusQueryPending
        || QApplication::activeModalWidget())
        return;
    showPortLost(portLostNotice());
}

QString MainWindow::portLostNotice() const
{
    return tr("Camera disconnected: %1").arg(serialPort.errorString());
}

// As an action returns to ready: a cancelled operation, or a port that failed under it, leaves
// the window disconnected.
void MainWindow::showPortLossAfterAction()
{
    if (cancelRequested)
        showPortLost(tr("Cancelled"), passingNoticeMs);
    else if (serialPort.isOpen() && serialPort.hasFailed())
        showPortLost(portLostNotice());
    cancelRequested = false;
}

void MainWindow::showPortLost(const QString &notice, int milliseconds)
{
    stopStatusPoll();
    if (ui->actionEnd->isEnabled())
        showDisconnected();
    serialPort.close();
    showNotice(notice, milliseconds);
}

// The failure of a status query is not told when it is the cancel's doing, or when an action in
// flight tells of the same lost port.
bool MainWindow::portLossExplainsFailure() const
{
    return cancelRequested || (commandInFlight && serialPort.hasFailed());
}

void MainWindow::setUpCancelAndNotices()
{
    noticeLabel = new QLabel;
    cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setToolTip(tr("Stop waiting for the camera and close the port"));
    cancelButton->hide();
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::cancelOperation);
    cancelDelay.setSingleShot(true);
    cancelDelay.setInterval(cancelAfterMs);
    connect(&cancelDelay, &QTimer::timeout, cancelButton, &QWidget::show);
    noticeTimer.setSingleShot(true);
    connect(&noticeTimer, &QTimer::timeout, noticeLabel, &QLabel::clear);
    portWatch.setInterval(portWatchMs);
    connect(&portWatch, &QTimer::timeout, this, &MainWindow::watchPort);
    portWatch.start();
}

// A notice beside the Ready/Busy label: for `milliseconds`, or until the next one when 0.
void MainWindow::showNotice(const QString &text, int milliseconds)
{
    noticeLabel->setText(text);
    noticeTimer.stop();
    if (milliseconds > 0)
        noticeTimer.start(milliseconds);
}
