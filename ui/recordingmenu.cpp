#include "recordingmenu.h"

#include "imagefiles.h"
#include "recordcontrols.h"
#include "recordingnotice.h"
#include "replaycontroller.h"
#include "sessioncapture.h"
#include "trackingpage.h"
#include "windowsettings.h"
#include "wiresession.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>

RecordingMenu::RecordingMenu(QMainWindow *window, QMenu *menu, TrackingPage *page,
                             std::function<void(const QString &)> notice)
    : QObject(window), window(window), page(page), showNotice(std::move(notice))
{
    openRecording = new QAction(tr("Open &Recording..."), this);
    openRecording->setObjectName(QStringLiteral("actionOpen_Recording"));
    openRecording->setToolTip(tr("Plays a recording of packets on the Tracking page, without a camera"));
    recordSession = new QAction(tr("Record &Session..."), this);
    recordSession->setObjectName(QStringLiteral("actionRecord_Session"));
    recordSession->setCheckable(true);
    recordSession->setToolTip(tr("Records every byte sent to the camera and received from it to a session file"));
    const QList<QAction *> items = menu->actions();
    QAction *before = items.size() > 1 ? items.at(1) : nullptr;
    menu->insertAction(before, openRecording);
    menu->insertAction(before, recordSession);

    capture = new SessionCapture(this);
    recordingNotice = new RecordingNotice(page->recordControls(), capture);
    window->statusBar()->addWidget(recordingNotice, 1);
    baseTitle = window->windowTitle();
    connect(openRecording, &QAction::triggered, this, &RecordingMenu::chooseRecording);
    connect(recordSession, &QAction::toggled, this, &RecordingMenu::toggleSession);
    connect(capture, &SessionCapture::stopped, this, &RecordingMenu::sessionStopped);
    connect(page->recordControls(), &RecordControls::recordingChanged, recordingNotice, &RecordingNotice::update);
    connect(page->replay(), &ReplayController::activeChanged, this, &RecordingMenu::showReplay);
}

// The file dialogs start in the folder of the file last chosen in any of the window's dialogs.
static QString dialogFolder()
{
    return WindowSettings::fileDialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void RecordingMenu::chooseRecording()
{
    const QString path = askOpenImageFile(window, tr("Open Recording"), dialogFolder(),
                                          tr("Recordings (*.csv *.json *.jsonl *.ndjson *.session);;All files (*)"));
    if (path.isEmpty())
        return;
    WindowSettings::rememberFileDialogFolder(path);
    openRecordingFile(path);
}

void RecordingMenu::openRecordingFile(const QString &path)
{
    // A session file holds the wire's bytes: its frames and bitmaps replay on the Viewing page.
    if (openSession && isWireSessionFile(path)) {
        openSession(path);
        return;
    }
    page->replay()->open(path); // read in the background; showReplay() follows once it plays
}

void RecordingMenu::showReplay(bool active, const QString &path)
{
    if (active) {
        if (auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget")))
            tabs->setCurrentWidget(page);
    }
    const QString name = QFileInfo(path).fileName();
    window->setWindowTitle(active ? tr("%1 - Replay of %2").arg(baseTitle, name) : baseTitle);
    showNotice(active ? tr("Replaying %1: camera actions are refused until it is closed").arg(name) : QString());
}

void RecordingMenu::toggleSession(bool on)
{
    if (!on) {
        capture->stop();
        recordingNotice->update();
        sessionFile.clear();
        return;
    }
    QString path = sessionFile;
    if (path.isEmpty()) {
        // Asked for directly: a capture appends to a session file that is there, so nothing is
        // to be confirmed as an overwrite.
        path = QFileDialog::getSaveFileName(window, tr("Record Session"), dialogFolder() + QStringLiteral("/trakeye.session"),
                                            tr("Sessions (*.session);;All files (*)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        WindowSettings::rememberFileDialogFolder(path);
    }
    QString error;
    if (path.isEmpty() || !capture->start(path, &error)) {
        const QSignalBlocker blocker(recordSession);
        recordSession->setChecked(false);
        if (!path.isEmpty())
            QMessageBox::warning(window, tr("Record Session"),
                                 tr("Cannot record the session to %1: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    sessionFile = path;
    recordingNotice->update();
}

void RecordingMenu::sessionStopped(const QString &reason)
{
    {
        const QSignalBlocker blocker(recordSession);
        recordSession->setChecked(false);
    }
    recordingNotice->update();
    QMessageBox::warning(window, tr("Record Session"),
                         tr("The session recording to %1 stopped: %2. What was recorded until then is kept.")
                             .arg(QDir::toNativeSeparators(sessionFile), reason));
    sessionFile.clear();
}
