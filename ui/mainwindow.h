#pragma once
// MainWindow: the program's only window, and the shell around its four pages.
//
// How it fits together:
//
//   click --> page slot --> CommandRunner::tryEnterBusy / start / wait --> camera pool worker
//                 ^                |                                          | wrappers.h
//                 |                v                                          v
//             controls <-- result, one box <-- CameraSession::isNews <-- Trakeye on the port
//
// The form (mainwindow.ui) holds every widget; its four tab pages are the page classes
// OptionsPage, TrackingPage, ViewingPage and DiskPage (ui/options, ui/tracking, ui/viewing,
// ui/disk), each owning its state and slots, and the form's connections reach them directly. The
// window keeps the menus, the status bar and the connection actions (begin or reset, end, the
// two sleeps). What the pages share they are handed: CameraSession (the session's state: closed,
// connecting, open, asleep, lost, cancelled or replaying), CommandRunner (the command execution
// model) and CameraSettings (what the camera last accepted). The session's stateChanged() and
// the runner's busyChanged() drive the window: the enable table (EnableTable) decides from them
// which control may be used, and the state's change runs showConnected() or showDisconnected().

#include "camerasession.h"
#include "enabletable.h"
#include "settingsprofile.h"

#include <QMainWindow>

#include <optional>

class CameraSettings;
class CommandRunner;
class DiskPage;
class HelpWindow;
class OptionsPage;
class QCloseEvent;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class RecordingMenu;
class QShowEvent;
class TrackingPage;
class TransferProgress;
class Ui_MainWindow;
class ViewingPage;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    OptionsPage *optionsPage() const;
    TrackingPage *trackingPage() const;
    ViewingPage *viewingPage() const;
    DiskPage *diskPage() const;
    CameraSession *session() const { return link; }
    CameraSettings *cameraSettings() const { return settings; }
    // Where a page or helper marks a control with the states it may be used in.
    EnableTable &enableTable() { return controls; }
    CommandRunner *runner() const { return commands; }
    RecordingMenu *recordingMenu() const { return recordings; }

public slots:
    // Connection (mainwindow_connection.cpp)
    void begin();
    void connectNetworkCamera(); // File > Connect to Network Camera...
    void end();
    void sleepLightly();
    void sleepDeeply();
    // Settings profiles and reconnecting (mainwindow_profiles.cpp)
    void saveSettings();
    void loadSettings();
    void reconnect();

    // Help and About
    void documentsHelp();
    void pageHelp();
    void wikiHelp();
    void forumsHelp();
    void filesHelp();
    void aboutTrakeyeGUI();
    void aboutQt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpStatusBar();
    // Every page's controls at their defaults; a lost or cancelled port keeps the pictures shown.
    void resetControls(bool keepPictures = false);
    void showDisconnected(bool keepPictures = false);
    void showConnected();
    void showConnectionState(bool connected, bool keepPictures = false);
    void followSession(CameraSession::State state, CameraSession::State previous);
    void applyEnableTable();
    void setUpEnableTable();
    void showBeginOrReset();
    void resetControlsWhenReady(bool keepPictures);
    void showNotice(const QString &text, int milliseconds = 0);
    bool isQuiet() const;
    void scrollPagesOnSmallScreens();
    QSize roomMissingForPages() const;
    QSize roomMissingFor(const QList<QScrollArea *> &pages) const;
    void addKeyboardShortcuts();
    void showShortcutInToolTip(QAction *action);
    bool openPort(const QString &title, const QString &port, bool quiet = false);
    void connectCamera(const QString &title, int (*wrapper)());
    QString choosePort(const QStringList &ports);
    void sleepCamera(const QString &title, int (*wrapper)());
    void openHelpPage(const char *path, const char *title, const char *text);
    void showManual(const QString &anchor);
    void setUpProfilesAndReconnect();
    bool applySettings(const SettingsProfile &profile);
    void offerReconnect();
    void reconnectTo(bool automatic);

    Ui_MainWindow *ui = nullptr;
    CameraSession *link = nullptr;
    CommandRunner *commands = nullptr;
    CameraSettings *settings = nullptr;
    EnableTable controls;
    bool displayConnected = false; // which of the two displays shows: showConnected()'s or showDisconnected()'s
    bool resetWhenReady = false;
    bool reconnecting = false; // a begin on the lost port that came back is under way   // the controls reset of a lost or cancelled port waits for the action in flight
    RecordingMenu *recordings = nullptr; // File > Open Recording..., Record Session...

    QLabel *connectionLabel = nullptr;
    QLabel *cameraVersionLabel = nullptr;
    QLabel *programVersionLabel = nullptr;
    QLabel *noticeLabel = nullptr;
    QTimer *noticeTimer = nullptr; // clears a passing notice
    QLabel *packetRateLabel = nullptr;
    // The progress of a long transfer (frame columns, card file bytes); hidden while none runs.
    TransferProgress *transferProgress = nullptr;
    // The frame pixel under the mouse and its colour, while the mouse is over the picture.
    QLabel *pixelLabel = nullptr;

    HelpWindow *helpWindow = nullptr; // the manual's window, made when first asked for
    QAction *saveSettingsAction = nullptr;
    QAction *loadSettingsAction = nullptr;
    QAction *reconnectAutomaticallyAction = nullptr;
    QPushButton *reconnectButton = nullptr; // shown while a lost port is back
    // What the Options page held when the port was lost, applied again after a reconnect.
    std::optional<SettingsProfile> sessionProfile;
    static constexpr int noticeMs = 5000; // how long a passing notice stays

    // The scroll area of each page, and whether the first show has sized the window to them.
    QList<QScrollArea *> pageScrollAreas;
    bool fittedToScreen = false;

    friend class MainWindowTest; // the window's tests look at the status bar's labels
};
