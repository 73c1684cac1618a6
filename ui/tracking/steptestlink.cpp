#include "steptestlink.h"

#include "commandrunner.h"
#include "cameraconnection.h"
#include "optionspage.h"
#include "trackingpage.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QMessageBox>

namespace {
const char *const title = QT_TRANSLATE_NOOP("TrackingPage", "Step Test Error");

QString trTitle()
{
    return QCoreApplication::translate("TrackingPage", title);
}
} // namespace

PageStepLink::PageStepLink(Ui_MainWindow *form, CommandRunner *runner, OptionsPage *options, TrackingPage *tracking)
    : ui(form), runner(runner), optionsPage(options), trackingPage(tracking)
{
}

bool PageStepLink::mayGoOn() const
{
    return runner->connection()->mayTalk();
}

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
        QMessageBox::critical(ui->centralWidget, trTitle(), QCoreApplication::translate("TrackingPage", "Connect to a camera first."), QMessageBox::Ok);
        return false;
    }
    const RememberedSettings &last = optionsPage->remembered();
    QString refusal;
    if (last.lastPollMode)
        refusal = QCoreApplication::translate("TrackingPage", "A step test needs a continuous stream: untick Poll Mode on the Options page first.");
    else if ((axis == 0 ? ui->PPOGroupBox : ui->TPOGroupBox)->isChecked())
        refusal = QCoreApplication::translate("TrackingPage", "The servo's pin is a digital output: untick its Pin Output on the Options page first.");
    if (!refusal.isEmpty()) {
        QMessageBox::critical(ui->centralWidget, trTitle(), refusal, QMessageBox::Ok);
        return false;
    }
    // A stream of the user's stops for the test and starts again after it.
    if (trackingPage->streamRunning()) {
        saved.stream = trackingPage->runningStart();
        trackingPage->idleCamera();
        if (!mayGoOn())
            return false;
    }
    const int pulse = runStepCommand(runner, cameraGetServoPosition, axis);
    if (pulse <= 0) {
        restore();
        return false;
    }
    saved.pulse = pulse;
    saved.automatic = (axis == 0 ? ui->APGroupBox : ui->ATGroupBox)->isChecked();
    saved.servoActive = saved.automatic || (axis == 0 ? ui->panGroupBox : ui->tiltGroupBox)->isChecked();
    saved.noted = true;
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
    *reversed = (axis == 0 ? ui->APReversedCheckBox : ui->ATReversedCheckBox)->isChecked();
    if (trial) {
        saved.trialGains = true;
        *proportional = trial->proportional;
        *derivative = trial->derivative;
        return runStepCommand(runner, axis == 0 ? cameraAutomaticPanParameters : cameraAutomaticTiltParameters,
                              trial->proportional, trial->derivative)
               >= 0;
    }
    if (axis == 0)
        optionsPage->automaticPanApply();
    else
        optionsPage->automaticTiltApply();
    const RememberedSettings &last = optionsPage->remembered();
    const int *gains = axis == 0 ? last.lastPanGains : last.lastTiltGains;
    *proportional = gains[0];
    *derivative = gains[1];
    const QSpinBox *p = axis == 0 ? ui->APPGainSpinBox : ui->ATPGainSpinBox;
    const QSpinBox *d = axis == 0 ? ui->APDGainSpinBox : ui->ATDGainSpinBox;
    return mayGoOn() && runner->result() >= 0 && gains[0] == p->value() && gains[1] == d->value();
}

// The Options page's switch, as a click on its group box runs it.
bool PageStepLink::setAutomatic(int axis, bool on)
{
    if (!mayGoOn())
        return false;
    QGroupBox *group = axis == 0 ? ui->APGroupBox : ui->ATGroupBox;
    group->setChecked(on);
    if (axis == 0)
        optionsPage->automaticPan();
    else
        optionsPage->automaticTilt();
    return mayGoOn() && group->isChecked() == on;
}

bool PageStepLink::automaticOn(int axis)
{
    return setAutomatic(axis, true);
}

bool PageStepLink::startTracking()
{
    if (!mayGoOn())
        return false;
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
    if (!saved.noted) {
        if (saved.stream && mayGoOn())
            (trackingPage->*saved.stream)();
        return mayGoOn();
    }
    saved.noted = false;
    if (saved.trialGains) {
        const RememberedSettings &last = optionsPage->remembered();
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
