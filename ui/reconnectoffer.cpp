#include "reconnectoffer.h"

#include "appsettings.h"
#include "camerasession.h"
#include "commandrunner.h"
#include "settingsfilemenu.h"
#include "statusbarlabels.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace {
const char reconnectKey[] = "connection/reconnectAutomatically";
} // namespace

ReconnectOffer::ReconnectOffer(QMenu *file, QAction *before, QStatusBar *bar, CameraSession *session,
                               CommandRunner *runner, SettingsFileMenu *profiles, StatusBarLabels *statusBar,
                               BeginOn beginOn)
    : QObject(bar), session(session), runner(runner), profiles(profiles), statusBar(statusBar),
      beginOn(std::move(beginOn)), automaticItem(new QAction(tr("Reconnect automatically"), bar->window())),
      button(new QPushButton(tr("Reconnect")))
{
    automaticItem->setObjectName(QStringLiteral("actionReconnect_Automatically"));
    automaticItem->setCheckable(true);
    automaticItem->setChecked(newAppSettings()->value(QLatin1String(reconnectKey), false).toBool());
    file->insertAction(before, automaticItem);
    file->insertSeparator(before);
    connect(automaticItem, &QAction::toggled, this, [](bool on) {
        newAppSettings()->setValue(QLatin1String(reconnectKey), on);
    });

    button->setObjectName(QStringLiteral("reconnectButton"));
    button->hide();
    bar->addWidget(button);
    connect(button, &QPushButton::clicked, this, &ReconnectOffer::reconnect);
    connect(session, &CameraSession::portBack, this, &ReconnectOffer::offer);
    connect(session, &CameraSession::portGoneAgain, button, &QWidget::hide);
}

bool ReconnectOffer::reconnectsByItself() const
{
    return automaticItem->isChecked();
}

void ReconnectOffer::withdraw()
{
    button->hide();
}

// The lost port is back: offered in the status bar, or taken at once when the user asked for it
// and nothing else runs.
void ReconnectOffer::offer()
{
    if (reconnectsByItself() && runner->isQuiet()) {
        reconnectTo(true);
        return;
    }
    button->show();
}

void ReconnectOffer::reconnect()
{
    reconnectTo(false);
}

void ReconnectOffer::reconnectTo(bool automatic)
{
    const QString port = session->returningPort();
    button->hide();
    if (port.isEmpty() || session->state() != CameraSession::State::Lost)
        return;
    const QString title = tr("Reconnect Error");
    if (!runner->tryEnterBusy(title))
        return;
    // A reconnect is one action: its begin and the settings applied again. One that the window
    // starts by itself shows no box, only the notice.
    runner->setBoxesShown(!automatic);
    runner->beginChain(title);
    reconnecting = true;
    const QString failure = beginOn(port, title, automatic);
    reconnecting = false;
    const bool begun = session->isConnected();
    if (begun && lostSettings) {
        applyingLostSettings = true;
        profiles->apply(*lostSettings); // a port lost meanwhile shows its own notice
        applyingLostSettings = false;
    }
    runner->endChain();
    runner->setBoxesShown(true);
    if (!begun && automatic) {
        statusBar->showNotice(tr("Reconnecting to %1 failed: %2; it tries again by itself").arg(port, failure));
    }
}
