#pragma once
// ReconnectOffer: a lost port that came back. While it is back the status bar offers Reconnect;
// with File > Reconnect automatically ticked (the choice is kept for the next start) the window
// reconnects by itself once nothing else runs. A reconnect begins on the port and applies again
// what the Options page held when the port was lost. An automatic attempt that fails shows no
// box, only the notice, and the session tries again after a pause that grows with every attempt.

#include "settingsprofile.h"

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <optional>

class CameraSession;
class CommandRunner;
class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class SettingsFileMenu;
class StatusBarLabels;

class ReconnectOffer : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // Opens `port` and begins on it under `title`, without a box when `quiet`; why it failed,
    // empty once connected.
    using BeginOn = std::function<QString(const QString &port, const QString &title, bool quiet)>;

    // The menu item goes into `file` before `before`, with a separator after it; the button into
    // `bar`.
    ReconnectOffer(QMenu *file, QAction *before, QStatusBar *bar, CameraSession *session, CommandRunner *runner,
                   SettingsFileMenu *profiles, StatusBarLabels *statusBar, BeginOn beginOn);

    bool reconnectsByItself() const;
    // A begin on the port that came back is under way (it keeps the user's work).
    bool isReconnecting() const { return reconnecting; }
    // What the Options page held as the port went, applied again after a reconnect. A port lost
    // while a reconnect applies them keeps them: the page holds only part of them then.
    void rememberSettings(const SettingsProfile &profile)
    {
        if (!applyingLostSettings)
            lostSettings = profile;
    }
    // Connected again by whatever means: no offer.
    void withdraw();
    void reconnect(); // the status bar's Reconnect

private:
    void offer();
    void reconnectTo(bool automatic);

    CameraSession *session;
    CommandRunner *runner;
    SettingsFileMenu *profiles;
    StatusBarLabels *statusBar;
    BeginOn beginOn;
    QAction *automaticItem;
    QPushButton *button;
    bool reconnecting = false;
    bool applyingLostSettings = false;
    std::optional<SettingsProfile> lostSettings;
};
