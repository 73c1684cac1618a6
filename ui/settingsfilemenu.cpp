#include "settingsfilemenu.h"

#include "camerasession.h"
#include "imagefiles.h"
#include "optionspage.h"
#include "statusbarlabels.h"
#include "transferprogress.h"
#include "windowsettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include <atomic>

SettingsFileMenu::SettingsFileMenu(QWidget *window, QMenu *file, QAction *before, OptionsPage *page,
                                   const CameraSession *session, StatusBarLabels *statusBar)
    : QObject(window), window(window), page(page), session(session), statusBar(statusBar),
      saveItem(new QAction(tr("Save Settings..."), window)), loadItem(new QAction(tr("Load Settings..."), window))
{
    saveItem->setObjectName(QStringLiteral("actionSave_Settings"));
    saveItem->setToolTip(tr("Save every setting of the Options page to a file"));
    loadItem->setObjectName(QStringLiteral("actionLoad_Settings"));
    loadItem->setToolTip(tr("Apply the settings of a file saved with Save Settings"));
    file->insertAction(before, saveItem);
    file->insertAction(before, loadItem);
    file->insertSeparator(before);
    connect(saveItem, &QAction::triggered, this, &SettingsFileMenu::save);
    connect(loadItem, &QAction::triggered, this, &SettingsFileMenu::load);
}

void SettingsFileMenu::save()
{
    const QString folder = WindowSettings::fileDialogFolder(QDir::homePath());
    QString fileName = askSaveImageFile(window, tr("Save Settings"), folder, tr("Settings (*.json)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".json");
    QString error;
    if (!page->profile().save(fileName, &error)) {
        QMessageBox::critical(window, tr("Save Settings Error"),
                              tr("Unable to save the settings to %1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    WindowSettings::rememberFileDialogFolder(fileName);
    statusBar->showNotice(tr("Settings saved to %1").arg(QFileInfo(fileName).fileName()), StatusBarLabels::noticeMs);
}

void SettingsFileMenu::load()
{
    const QString folder = WindowSettings::fileDialogFolder(QDir::homePath());
    const QString fileName = askOpenImageFile(window, tr("Load Settings"), folder, tr("Settings (*.json);;All files (*)"));
    if (fileName.isEmpty())
        return;
    QString error;
    const std::optional<SettingsProfile> profile = SettingsProfile::load(fileName, &error);
    if (!profile) {
        // Nothing is sent for a file that cannot be applied in full.
        QMessageBox::critical(window, tr("Load Settings Error"),
                              tr("Unable to load the settings from %1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    WindowSettings::rememberFileDialogFolder(fileName);
    if (apply(*profile))
        statusBar->showNotice(tr("Settings loaded from %1").arg(QFileInfo(fileName).fileName()), StatusBarLabels::noticeMs);
}

bool SettingsFileMenu::apply(const SettingsProfile &profile)
{
    TransferProgress *progress = statusBar->transferProgress();
    std::atomic<uint64_t> done{0}, total{profileSteps().size()};
    progress->start(tr("settings"), &done, &total);
    const std::optional<ProfileStep> refused = page->applyProfile(profile, [&](int applied, int) {
        done = uint64_t(applied);
        progress->poll();
    });
    progress->finish();
    if (!refused)
        return true;
    // The step's own box has told why; the notice says where loading stopped.
    if (session->state() == CameraSession::State::Open)
        statusBar->showNotice(tr("Settings applied up to the %1, which the camera refused; the rest were not sent")
                                  .arg(profileStepName(*refused)));
    return false;
}
