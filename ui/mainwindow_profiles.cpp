// Settings profiles and reconnecting: File > Save Settings... and Load Settings..., the status
// bar's Reconnect and File > Reconnect automatically. A profile is applied through the Options
// page's slots with the status bar's progress; a reconnect begins on the port that came back and
// applies again what the page held when the port was lost.

#include "mainwindow.h"

#include "appsettings.h"
#include "camerasession.h"
#include "commandrunner.h"
#include "imagefiles.h"
#include "optionspage.h"
#include "settingsprofile.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "windowsettings.h"
#include "resulttext.h"
#include "wrappers.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <atomic>

namespace {
// Adds the menu actions and the status bar button for saving, loading and reconnecting, and holds
// the slots behind them. Loading and reconnecting meet in applySettings, which hands a profile to
// the options page and keeps the progress display up until the page returns, with or without a
// refused step. A reconnect starts from the link's portBack signal, reaches reconnect() directly
// or through the button, and sends settings only once a camera session has begun.
const char reconnectKey[] = "connection/reconnectAutomatically";
} // namespace

void MainWindow::setUpProfilesAndReconnect()
{
    saveSettingsAction = new QAction(tr("Save Settings..."), this);
    saveSettingsAction->setObjectName(QStringLiteral("actionSave_Settings"));
    saveSettingsAction->setToolTip(tr("Save every setting of the Options page to a file"));
    loadSettingsAction = new QAction(tr("Load Settings..."), this);
    loadSettingsAction->setObjectName(QStringLiteral("actionLoad_Settings"));
    loadSettingsAction->setToolTip(tr("Apply the settings of a file saved with Save Settings"));
    reconnectAutomaticallyAction = new QAction(tr("Reconnect automatically"), this);
    reconnectAutomaticallyAction->setObjectName(QStringLiteral("actionReconnect_Automatically"));
    reconnectAutomaticallyAction->setCheckable(true);
    reconnectAutomaticallyAction->setChecked(newAppSettings()->value(QLatin1String(reconnectKey), false).toBool());
    QMenu *file = ui->menuFile;
    file->insertAction(ui->actionExit, saveSettingsAction);
    file->insertAction(ui->actionExit, loadSettingsAction);
    file->insertSeparator(ui->actionExit);
    file->insertAction(ui->actionExit, reconnectAutomaticallyAction);
    file->insertSeparator(ui->actionExit);
    connect(saveSettingsAction, &QAction::triggered, this, &MainWindow::saveSettings);
    connect(loadSettingsAction, &QAction::triggered, this, &MainWindow::loadSettings);
    connect(reconnectAutomaticallyAction, &QAction::toggled, this, [](bool on) {
        newAppSettings()->setValue(QLatin1String(reconnectKey), on);
    });

    reconnectButton = new QPushButton(tr("Reconnect"));
    reconnectButton->setObjectName(QStringLiteral("reconnectButton"));
    reconnectButton->hide();
    ui->StatusBar->addWidget(reconnectButton);
    connect(reconnectButton, &QPushButton::clicked, this, &MainWindow::reconnect);
    connect(link, &CameraSession::portBack, this, &MainWindow::offerReconnect);
    connect(link, &CameraSession::portGoneAgain, reconnectButton, &QWidget::hide);
}

void MainWindow::saveSettings()
{
    const QString folder = WindowSettings::fileDialogFolder(QDir::homePath());
    QString fileName = askSaveImageFile(this, tr("Save Settings"), folder, tr("Settings (*.json)"));
    if (fileName.isEmpty())
        return;
    // Only a name without a suffix gets one: "desk" becomes "desk.json", while "desk.v2" already
    // has the suffix "v2" and stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".json");
    QString error;
    if (!optionsPage()->profile().save(fileName, &error)) {
        QMessageBox::critical(this, tr("Save Settings Error"),
                              tr("Unable to save the settings to %1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    // The folder is remembered only after a successful write, so a failed save does not change
    // where the next dialog starts.
    WindowSettings::rememberFileDialogFolder(fileName);
    showNotice(tr("Settings saved to %1").arg(QFileInfo(fileName).fileName()), noticeMs);
}

void MainWindow::loadSettings()
{
    const QString folder = WindowSettings::fileDialogFolder(QDir::homePath());
    const QString fileName = askOpenImageFile(this, tr("Load Settings"), folder, tr("Settings (*.json);;All files (*)"));
    if (fileName.isEmpty())
        return;
    QString error;
    const std::optional<SettingsProfile> profile = SettingsProfile::load(fileName, &error);
    if (!profile) {
        // Nothing is sent for a file that cannot be applied in full.
        QMessageBox::critical(this, tr("Load Settings Error"),
                              tr("Unable to load the settings from %1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    // From here the file is known to be readable, so its folder is kept even if the camera then
    // refuses a step.
    WindowSettings::rememberFileDialogFolder(fileName);
    if (applySettings(*profile))
        showNotice(tr("Settings loaded from %1").arg(QFileInfo(fileName).fileName()), noticeMs);
}

bool MainWindow::applySettings(const SettingsProfile &profile)
{
    std::atomic<uint64_t> done{0}, total{profileSteps().size()};
    transferProgress->start(tr("settings"), &done, &total);
    const std::optional<ProfileStep> refused = optionsPage()->applyProfile(profile, [&](int applied, int) {
        done = uint64_t(applied);
        transferProgress->poll();
    });
    transferProgress->finish();
    if (!refused)
        return true;
    // The step's own box has told why; the notice says where loading stopped.
    if (link->state() == CameraSession::State::Open)
        showNotice(tr("Settings applied up to the %1, which the camera refused; the rest were not sent")
                       .arg(profileStepName(*refused)));
    return false;
}

// The lost port is back: offered in the status bar, or taken at once when the user asked for it
// and nothing else runs.
void MainWindow::offerReconnect()
{
    if (reconnectAutomaticallyAction->isChecked() && isQuiet()) {
        reconnectTo(true);
        return;
    }
    reconnectButton->show();
}

void MainWindow::reconnect()
{
    reconnectTo(false);
}

// A begin on the port that came back, then what the Options page held when it was lost. An
// automatic attempt that fails shows no box: the notice says so, and the session tries again
// after a pause that grows with every failed attempt.
void MainWindow::reconnectTo(bool automatic)
{
    const QString port = link->returningPort();
    reconnectButton->hide();
    if (port.isEmpty() || link->state() != CameraSession::State::Lost)
        return;
    const QString title = tr("Reconnect Error");
    if (!commands->tryEnterBusy(title))
        return;
    commands->setBoxesShown(!automatic);
    reconnecting = true;
    QString failure = tr("the port cannot be opened");
    if (openPort(title, port, automatic)) {
        connectCamera(title, cameraBegin);
        failure = trakeyeResultText(commands->result());
    }
    reconnecting = false;
    commands->setBoxesShown(true);
    if (link->isConnected()) {
        if (sessionProfile)
            applySettings(*sessionProfile);
    } else if (automatic) {
        showNotice(tr("Reconnecting to %1 failed: %2; it tries again by itself").arg(port, failure));
    }
}
