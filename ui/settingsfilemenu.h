#pragma once
// SettingsFileMenu: File > Save Settings... and Load Settings.... Every setting of the Options
// page goes to a JSON profile and back; a profile is applied through the page's own slots, with
// the progress in the status bar, and when the camera refuses a step the notice says where
// loading stopped (the step's own box has told why).

#include "settingsprofile.h"

#include <QCoreApplication>
#include <QObject>

class CameraSession;
class OptionsPage;
class QAction;
class QMenu;
class QWidget;
class StatusBarLabels;

class SettingsFileMenu : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // The two items go into `file` before `before`, with a separator after them.
    SettingsFileMenu(QWidget *window, QMenu *file, QAction *before, OptionsPage *page, const CameraSession *session,
                     StatusBarLabels *statusBar);

    QAction *saveAction() const { return saveItem; }
    QAction *loadAction() const { return loadItem; }
    void save();
    void load();
    // Applies `profile` through the Options page; true when the camera took every step.
    bool apply(const SettingsProfile &profile);

private:
    QWidget *window;
    OptionsPage *page;
    const CameraSession *session;
    StatusBarLabels *statusBar;
    QAction *saveItem;
    QAction *loadItem;
};
