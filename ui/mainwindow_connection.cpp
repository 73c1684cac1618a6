// Connection control: choosing and opening the port, begin or reset, end, the two sleep commands
// and the connected display with the firmware version.

#include "mainwindow.h"

#include "appsettings.h"
#include "camerasession.h"
#include "commandrunner.h"
#include "networkcameradialog.h"
#include "optionspage.h"
#include "portaddress.h"
#include "portlist.h"
#include "reconnectoffer.h"
#include "rememberedcameras.h"
#include "statusbarlabels.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <memory>

void MainWindow::begin()
{
    // While connected, Begin reads "Reset".
    if (link->isConnected()) {
        const QString title = tr("Reset Error");
        if (!commands->tryEnterBusy(title))
            return;
        commands->stopBackgroundLoops();
        link->resetting();
        connectCamera(title, cameraReset);
        return;
    }

    const QString title = tr("Begin Error");
    if (!commands->tryEnterBusy(title))
        return;
    // The status poll cannot run while disconnected: its box lies on a disabled page.

    // The network cameras used last come after the local ports.
    QStringList ports = availablePortNames();
    ports += rememberedcameras::addresses();
    if (ports.isEmpty()) {
        QMessageBox::critical(this, title, tr("No Serial Ports found"), QMessageBox::Ok);
        commands->returnToReady();
        return;
    }

    const QString port = choosePort(ports);
    if (port.isEmpty()) {
        commands->returnToReady();
        return;
    }

    if (!openPort(title, port))
        return;

    // The camera's begin sets the baud rate.
    connectCamera(title, cameraBegin);
}

// A camera on another machine: its address from the dialog, then the same begin as for a port of
// the list. Kept among the addresses used last once the connection works.
void MainWindow::connectNetworkCamera()
{
    const QString title = tr("Begin Error");
    if (link->isConnected() || !commands->tryEnterBusy(title))
        return;
    NetworkCameraDialog dialog(rememberedcameras::addresses(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.url().isEmpty()) {
        commands->returnToReady();
        return;
    }
    if (!openPort(title, dialog.url()))
        return;
    connectCamera(title, cameraBegin);
}

// Opens `port` for begin or a reconnect, off the GUI thread (a network camera's server may take
// seconds to answer) with the status bar saying so and Cancel after a second; when it cannot be
// opened, the box says why and the runner is ready again.
bool MainWindow::openPort(const QString &title, const QString &port, bool quiet)
{
    statusBarLabels->showNotice(tr("Connecting to %1 ...").arg(port));
    const int result = commands->waitForOpen(link->startOpening(port));
    QString details;
    if (link->finishOpening(result, &details))
        return true;
    if (link->state() == CameraSession::State::Lost && !link->returningPort().isEmpty()) // still watched
        statusBarLabels->showNotice(CameraSession::lostNotice(reconnection->reconnectsByItself()), 0,
                                    link->lostReason());
    else if (link->state() != CameraSession::State::Cancelled)
        statusBarLabels->showNotice(QString());
    if (quiet || link->state() == CameraSession::State::Cancelled) {
        commands->returnToReady();
        return false;
    }
    QMessageBox box(QMessageBox::Critical, title, tr("Unable to open Selected Serial Port"), QMessageBox::Ok, this);
    box.setDetailedText(details);
    box.exec();
    commands->returnToReady();
    return false;
}

// Runs begin or reset on the open port: the session is Open on success (its state change shows
// the connected display), otherwise closed, lost or cancelled; then ready again.
void MainWindow::connectCamera(const QString &title, int (*wrapper)())
{
    const QString port = link->portName();
    statusBarLabels->showNotice(tr("Connecting to %1 ...").arg(port));
    const bool connected = commands->wait(commands->start(wrapper), title);
    if (link->state() != CameraSession::State::Lost && link->state() != CameraSession::State::Cancelled)
        statusBarLabels->showNotice(QString());
    if (connected) {
        link->connected();
        const std::unique_ptr<QSettings> appSettings = newAppSettings();
        appSettings->setValue(QStringLiteral("connection/lastPort"), port);
        if (isNetworkPortName(port))
            rememberedcameras::remember(port);
    } else {
        link->close();
    }
    commands->returnToReady();
}

// The port dialog: the port of the last successful connection is chosen when it is offered,
// otherwise the first virtual camera or USB serial port (a machine's own ports come first in the
// list but are seldom a camera), otherwise the first one; the dialog is wide enough for its title and the longest name. Empty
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
    const QString preferred = preferredPortName(ports);
    dialog.setTextValue(ports.contains(last) ? last : !preferred.isEmpty() ? preferred : ports.first());
    const QFontMetrics metrics(dialog.font());
    int wanted = metrics.horizontalAdvance(dialog.windowTitle()) + 120; // the title bar's buttons
    for (const QString &port : ports)
        wanted = std::max(wanted, metrics.horizontalAdvance(port) + 80); // the combo box's arrow, margins
    dialog.setMinimumWidth(std::min(wanted, 1000));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void MainWindow::end()
{
    const QString title = tr("End Error");
    if (!commands->tryEnterBusy(title))
        return;
    commands->stopBackgroundLoops();
    if (commands->wait(commands->start(cameraEnd), title))
        link->close(); // Closed: the disconnected display
    commands->returnToReady();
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
    if (!commands->tryEnterBusy(title))
        return;
    commands->stopBackgroundLoops();
    // A sleeping camera wakes with its image settings, the register controls and the status poll
    // at their defaults; servos, tracking values, modes and the card page keep their state.
    if (commands->wait(commands->start(wrapper), title)) {
        optionsPage()->resetAfterSleep();
        link->fellAsleep(); // Asleep, shown until the next command wakes the camera
    }
    commands->returnToReady();
}

void MainWindow::showConnected()
{
    if (commands->wait(commands->start(cameraGetVersion), tr("Get Version Error")))
        statusBarLabels->showCameraVersion(commands->result());
    showConnectionState(true, reconnection->isReconnecting()); // a reconnect keeps the user's work
}
