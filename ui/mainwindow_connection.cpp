// Connection control: choosing and opening the port, begin or reset, end, the two sleep commands
// and the connected display with the firmware version.

#include "mainwindow.h"

#include "appsettings.h"
#include "globals.h"
#include "portinuse.h"
#include "portlist.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent>

#include <memory>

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

    const QString port = choosePort(ports);
    if (port.isEmpty()) {
        returnToReady();
        return;
    }

    serialPort.setPortName(port);
    if (!serialPort.open() || !serialPort.configureForCamera()) {
        QMessageBox box(QMessageBox::Critical, title, tr("Unable to open Selected Serial Port"), QMessageBox::Ok,
                        this);
        box.setDetailedText(openFailureText(port));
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
    const QString port = serialPort.portName();
    showNotice(tr("Connecting to %1 ...").arg(port));
    commandFuture = QtConcurrent::run(wrapper);
    const bool connected = waitForCommand(title);
    showNotice(QString());
    if (connected) {
        showConnected();
        connectionLabel->setToolTip(tr("Connected to %1").arg(port));
        const std::unique_ptr<QSettings> settings = newAppSettings();
        settings->setValue(QStringLiteral("connection/lastPort"), port);
    } else {
        showDisconnected();
        serialPort.close();
    }
    returnToReady();
}

// The port dialog: the port of the last successful connection is chosen when it is offered,
// otherwise the first one; the dialog is wide enough for its title and the longest name. Empty
// when the user cancels.
QString MainWindow::choosePort(const QStringList &ports)
{
    QInputDialog dialog(this, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(tr("Select a Serial Port"));
    dialog.setLabelText(tr("Available Ports"));
    dialog.setComboBoxItems(ports);
    dialog.setComboBoxEditable(false);
    const std::unique_ptr<QSettings> settings = newAppSettings();
    const QString last = settings->value(QStringLiteral("connection/lastPort")).toString();
    dialog.setTextValue(ports.contains(last) ? last : ports.first());
    const QFontMetrics metrics(dialog.font());
    int wanted = metrics.horizontalAdvance(dialog.windowTitle()) + 120; // the title bar's buttons
    for (const QString &port : ports)
        wanted = std::max(wanted, metrics.horizontalAdvance(port) + 80); // the combo box's arrow, margins
    dialog.setMinimumWidth(std::min(wanted, 1000));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

// The detailed text of a port that would not open. A port held by another program is reported by
// Qt Serial Port as a permission error; tell it apart from a real one, which gets the group hint.
QString MainWindow::openFailureText(const QString &port)
{
    QString reason = tr("%1: %2").arg(port, serialPort.errorString());
    if (serialPort.error() != QSerialPort::PermissionError)
        return reason;
    const QString holder = portHolder(port);
    if (!holder.isEmpty())
        return tr("%1: The port is in use by %2.").arg(port, holder);
    if (portAccessible(port))
        return tr("%1: The port is in use by another program.").arg(port);
    return reason + QLatin1Char('\n')
        + tr("You may need to be a member of the group that owns the serial devices "
             "(often \"dialout\" or \"uucp\"), then log in again.");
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
