// Connection control: choosing and opening the port, begin or reset, end, the two sleep commands
// and the connected display with the firmware version.

#include "mainwindow.h"

#include "globals.h"
#include "portlist.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent>

void MainWindow::begin()
{
    // The window is connected exactly while End is enabled; then Begin reads "Reset".
    if (ui->actionEnd->isEnabled()) {
        const QString title = tr("Reset Error");
        if (!tryEnterBusy(title))
            return;
        stopStatusPoll();
        connectCamera(title, cameraReset);
        return;
    }

    const QString title = tr("Begin Error");
    if (!tryEnterBusy(title))
        return;
    // The status poll cannot run while disconnected: its box lies on a disabled page.

    const QStringList ports = availablePortNames();
    if (ports.isEmpty()) {
        QMessageBox::critical(this, title, tr("No Serial Ports found"), QMessageBox::Ok);
        returnToReady();
        return;
    }

    bool ok = false;
    const QString port = QInputDialog::getItem(this, tr("Select a Serial Port"), tr("Available Ports"), ports, 0,
                                               false, &ok, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!ok) {
        returnToReady();
        return;
    }

    serialPort.setPortName(port);
    if (!serialPort.open() || !serialPort.configureForCamera()) {
        QMessageBox box(QMessageBox::Critical, title, tr("Unable to open Selected Serial Port"), QMessageBox::Ok,
                        this);
        QString reason = tr("%1: %2").arg(port, serialPort.errorString());
        if (serialPort.error() == QSerialPort::PermissionError)
            reason += QLatin1Char('\n')
                + tr("You may need to be a member of the group that owns the serial devices "
                     "(often \"dialout\" or \"uucp\"), then log in again.");
        box.setDetailedText(reason);
        serialPort.close();
        box.exec();
        returnToReady();
        return;
    }

    // The camera's begin sets the baud rate.
    connectCamera(title, cameraBegin);
}

// Runs begin or reset on the open port: connected on success, otherwise disconnected with the port
// closed; then ready again.
void MainWindow::connectCamera(const QString &title, int (*wrapper)())
{
    commandFuture = QtConcurrent::run(wrapper);
    if (waitForCommand(title)) {
        showConnected();
    } else {
        showDisconnected();
        serialPort.close();
    }
    returnToReady();
}

void MainWindow::end()
{
    const QString title = tr("End Error");
    if (!tryEnterBusy(title))
        return;
    stopStatusPoll();
    commandFuture = QtConcurrent::run(cameraEnd);
    if (waitForCommand(title)) {
        showDisconnected();
        serialPort.close();
    }
    returnToReady();
}

void MainWindow::sleepLightly()
{
    sleepCamera(tr("Sleep Lightly Error"), cameraSleepLightly);
}

void MainWindow::sleepDeeply()
{
    sleepCamera(tr("Sleep Deeply Error"), cameraSleepDeeply);
}

void MainWindow::sleepCamera(const QString &title, int (*wrapper)())
{
    if (!tryEnterBusy(title))
        return;
    stopStatusPoll();
    commandFuture = QtConcurrent::run(wrapper);
    if (waitForCommand(title))
        showAsleep();
    returnToReady();
}

// A sleeping camera wakes with its image settings, the register controls and the status poll at
// their defaults; servos, tracking values, modes and the card page keep their state.
void MainWindow::showAsleep()
{
    resetSettingsPanel(true);
    resetStatusDisplay();
}

void MainWindow::showConnected()
{
    commandFuture = QtConcurrent::run(cameraGetVersion);
    if (waitForCommand(tr("Get Version Error"))) {
        switch (commandResult) {
        case 100:
            cameraVersionLabel->setText(tr("Trakeye Version 1.00 "));
            break;
        case 101:
            cameraVersionLabel->setText(tr("Trakeye Version 1.01 "));
            break;
        case 102:
            cameraVersionLabel->setText(tr("Trakeye Version 1.02 "));
            break;
        case 103:
            cameraVersionLabel->setText(tr("Trakeye Version 1.03 "));
            break;
        default:
            break; // an unknown version leaves the label as it was
        }
    }

    showConnectionState(true);
}
