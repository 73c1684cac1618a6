#pragma once
// RecordingMenu: the File menu's recording items. Open Recording... plays a packet recording on
// the Tracking page (ReplayController), with the replay named in the window's title and the
// status bar; Record Session... (a toggle) captures the bytes on the wire to a session file
// (SessionCapture) until it is unticked. The status bar's RecordingNotice tells of it and of the
// Tracking page's Record while they run, and where their files went.

#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class RecordingNotice;
class SessionCapture;
class TrackingPage;

class RecordingMenu : public QObject
{
    Q_OBJECT

public:
    // The items go into `menu` after its first item; `notice` shows a text in the status bar
    // (empty clears it).
    RecordingMenu(QMainWindow *window, QMenu *menu, TrackingPage *page, std::function<void(const QString &)> notice);

    QAction *openRecordingAction() const { return openRecording; }
    QAction *recordSessionAction() const { return recordSession; }
    SessionCapture *sessionCapture() const { return capture; }
    RecordingNotice *notice() const { return recordingNotice; }

    void openRecordingFile(const QString &path); // as Open Recording... with this file chosen
    // Who shows a session file's pictures (the Viewing page): a session file opened goes there.
    void setSessionOpener(std::function<void(const QString &)> opener) { openSession = std::move(opener); }
    // Record Session... with this file, without asking (the next tick asks again when empty).
    void setSessionFile(const QString &path) { sessionFile = path; }

private:
    void chooseRecording();
    void toggleSession(bool on);
    void sessionStopped(const QString &reason);
    void showReplay(bool active, const QString &path);

    QMainWindow *window;
    TrackingPage *page;
    std::function<void(const QString &)> showNotice;
    std::function<void(const QString &)> openSession;
    QAction *openRecording;
    QAction *recordSession;
    SessionCapture *capture;
    RecordingNotice *recordingNotice;
    QString sessionFile;
    QString baseTitle;
};
