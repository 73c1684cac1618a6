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
// window keeps the connection actions (begin or reset, end, the two sleeps) and joins the parts
// around the pages: StatusBarLabels (the status bar), SettingsFileMenu and ReconnectOffer (the
// File menu's settings profiles and a lost port's return), HelpMenu, the keyboard shortcuts and
// WindowFit (the pages' scrolling on small screens). What the pages share they are handed: CameraSession (the session's state: closed,
// connecting, open, asleep, lost, cancelled or replaying), CommandRunner (the command execution
// model) and CameraSettings (what the camera last accepted). The session's stateChanged() and
// the runner's busyChanged() drive the window: the enable table (EnableTable) decides from them
// which control may be used, and the state's change runs showConnected() or showDisconnected().

#include "camerasession.h"
#include "enabletable.h"

#include <QMainWindow>

class CameraSettings;
class CommandRunner;
class DiskPage;
class HelpMenu;
class OptionsPage;
class QCloseEvent;
class QResizeEvent;
class QShowEvent;
class ReconnectOffer;
class RecordingMenu;
class SettingsFileMenu;
class StatusBarLabels;
class TrackingPage;
class Ui_MainWindow;
class ViewingPage;
class WindowFit;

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

    // Help and About (HelpMenu)
    void documentsHelp();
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
    bool openPort(const QString &title, const QString &port, bool quiet = false);
    void connectCamera(const QString &title, int (*wrapper)());
    QString choosePort(const QStringList &ports);
    void sleepCamera(const QString &title, int (*wrapper)());

    Ui_MainWindow *ui = nullptr;
    CameraSession *link = nullptr;
    CommandRunner *commands = nullptr;
    CameraSettings *settings = nullptr;
    EnableTable controls;
    bool displayConnected = false; // which of the two displays shows: showConnected()'s or showDisconnected()'s
    bool resetWhenReady = false;   // the controls reset of a lost or cancelled port waits for the action in flight
    StatusBarLabels *statusBarLabels = nullptr;
    RecordingMenu *recordings = nullptr; // File > Open Recording..., Record Session...
    SettingsFileMenu *profiles = nullptr; // File > Save Settings..., Load Settings...
    ReconnectOffer *reconnection = nullptr;
    HelpMenu *help = nullptr;
    WindowFit *fit = nullptr; // the pages' scrolling and the first show's size

    friend class MainWindowTest; // the window's tests reach the form's widgets, as a user does
};
