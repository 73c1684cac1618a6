#include "steptestlink.h"

#include "commandrunner.h"
#include "camerasession.h"
#include "camerasettings.h"
#include "packetstream.h"
#include "trackingpage.h"
#include "wrappers.h"

#include <QMessageBox>
#include <QScopeGuard>

namespace {
const char *const title = QT_TRANSLATE_NOOP("TrackingPage", "Step Test Error");

QString trTitle()
{
    return QCoreApplication::translate("TrackingPage", title);
}
} // namespace

PageStepLink::PageStepLink(QWidget *window, CommandRunner *runner, CameraSettings *settings, TrackingPage *tracking)
    : window(window), runner(runner), settings(settings), trackingPage(tracking)
{
}

bool PageStepLink::mayGoOn() const
{
    return runner->session()->mayTalk();
}

// Runs one camera command to its end and folds its outcome into the sign: 0 or more for success,
// -1 or less for failure. A successful wait with result -3 returns 0, and a failed one with result
// 5 returns -1, so callers need to test only the sign.
template <typename... Args>
static int runStepCommand(CommandRunner *runner, int (*operation)(Args...), Args... args)
{
    if (!runner->tryEnterBusy(trTitle()))
        return -1;
    const bool ok = runner->wait(runner->start(operation, args...), trTitle());
    const int result = runner->result();
    runner->returnToReady();
    return ok ? std::max(result, 0) : std::min(result, -1);
}

bool PageStepLink::prepare(int axis)
{
    saved = Saved();
    saved.axis = axis;
    if (!mayGoOn()) {
        QMessageBox::critical(window, trTitle(), QCoreApplication::translate("TrackingPage", "Connect to a camera first."), QMessageBox::Ok);
        return false;
    }
    QString refusal;
    if (settings->accepted().lastPollMode)
        refusal = QCoreApplication::translate("TrackingPage", "A step test needs a continuous stream: untick Poll Mode on the Options page first.");
    else if (settings->pinOutput(axis))
        refusal = QCoreApplication::translate("TrackingPage", "The servo's pin is a digital output: untick its Pin Output on the Options page first.");
    if (!refusal.isEmpty()) {
        QMessageBox::critical(window, trTitle(), refusal, QMessageBox::Ok);
        return false;
    }
    // From here to the end of restore() the test is one action: a port lost at any step is told
    // as the step test's.
    chain(true);
    // A stream of the user's stops for the test and starts again after it.
    if (trackingPage->streamRunning()) {
        saved.stream = trackingPage->runningStart();
        trackingPage->idleCamera();
        if (!mayGoOn()) {
            chain(false);
            return false;
        }
    }
    const int pulse = runStepCommand(runner, cameraGetServoPosition, axis);
    if (pulse <= 0) {
        restore();
        return false;
    }
    saved.pulse = pulse;
    saved.automatic = settings->automatic(axis);
    saved.servoActive = saved.automatic || settings->servoActive(axis);
    saved.noted = true;
    settings->holdUserAutomatic(axis);
    return true;
}

bool PageStepLink::park(int axis, int pulse)
{
    // Automatic tracking off first, so nothing moves the servo before the step.
    return setAutomatic(axis, false) && runStepCommand(runner, cameraSetServoPosition, axis, 1, pulse) >= 0;
}

bool PageStepLink::applyGains(int axis, const std::optional<PdGains> &trial, int *proportional, int *derivative,
                              bool *reversed)
{
    if (!mayGoOn())
        return false;
    *reversed = settings->editedReversed(axis); // as switching automatic tracking on sends it
    if (trial) {
        saved.trialGains = true;
        *proportional = trial->proportional;
        *derivative = trial->derivative;
        return runStepCommand(runner, axis == 0 ? cameraAutomaticPanParameters : cameraAutomaticTiltParameters,
                              trial->proportional, trial->derivative)
               >= 0;
    }
    // The gains typed on the Options page, applied as its Apply does.
    const std::array<int, 2> typed = settings->editedGains(axis);
    const bool applied = settings->applyGains(axis, typed[0], typed[1]);
    const RememberedSettings &last = settings->accepted();
    const int *gains = axis == 0 ? last.lastPanGains : last.lastTiltGains;
    *proportional = gains[0];
    *derivative = gains[1];
    return mayGoOn() && applied && gains[0] == typed[0] && gains[1] == typed[1];
}

// Automatic tracking of the axis on or off, as a click on its Options page switch does it.
bool PageStepLink::setAutomatic(int axis, bool on)
{
    if (!mayGoOn())
        return false;
    settings->setAutomatic(axis, on);
    return mayGoOn() && settings->automatic(axis) == on;
}

bool PageStepLink::automaticOn(int axis)
{
    return setAutomatic(axis, true);
}

bool PageStepLink::startTracking()
{
    if (!mayGoOn())
        return false;
    // A lost port during the run is told as the step test's.
    trackingPage->stream()->setFailureTitle(trTitle());
    trackingPage->trackColor();
    return trackingPage->streamRunning();
}

bool PageStepLink::trackingRuns() const
{
    return trackingPage->streamRunning();
}

void PageStepLink::stopTracking()
{
    trackingPage->idleCamera();
}

bool PageStepLink::restore()
{
    const auto endChain = qScopeGuard([this] { chain(false); });
    if (!saved.noted) {
        if (saved.stream && mayGoOn())
            (trackingPage->*saved.stream)();
        return mayGoOn();
    }
    saved.noted = false;
    // The user's automatic tracking stays held until every step of the way back has been tried: a
    // port lost on the way keeps it for the reconnect.
    const bool back = putBack();
    settings->releaseUserAutomatic();
    return back;
}

void PageStepLink::chain(bool on)
{
    if (on == chained)
        return;
    chained = on;
    if (on)
        runner->beginChain(trTitle());
    else
        runner->endChain();
}

bool PageStepLink::putBack()
{
    if (saved.trialGains) {
        const RememberedSettings &last = settings->accepted();
        const int *gains = saved.axis == 0 ? last.lastPanGains : last.lastTiltGains;
        if (!mayGoOn()
            || runStepCommand(runner, saved.axis == 0 ? cameraAutomaticPanParameters : cameraAutomaticTiltParameters,
                              gains[0], gains[1])
                   < 0)
            return false;
    }
    if (!setAutomatic(saved.axis, saved.automatic))
        return false;
    if (runStepCommand(runner, cameraSetServoPosition, saved.axis, saved.servoActive ? 1 : 0, saved.pulse) < 0)
        return false;
    if (saved.stream && mayGoOn())
        (trackingPage->*saved.stream)();
    return mayGoOn();
}
