// The camera settings panel: the slots of the "Options" page, each one row of the settings table
// (mainwindow_settingstable.cpp) run by the routine of its shape.

#include "mainwindow.h"

#include "settingstable.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QGroupBox>

#include <cstring>

// Runs each control of the options page through a table lookup: a slot passes its own name to
// runSetting, which finds the row with that name and picks a routine by the row's shape. The
// routines share one course: take the busy lock, save the old state, store the new one, start the
// command, wait, put the old state back on failure, and return to ready. Since the wait runs a
// nested event loop, the lock is what keeps a second click from starting another command
// meanwhile. resetSettingsPanel sets the same remembered state without sending anything.
void MainWindow::automaticGainControl() { runSetting("automaticGainControl"); }
void MainWindow::automaticWhiteBalance() { runSetting("automaticWhiteBalance"); }
void MainWindow::horizontalMirror() { runSetting("horizontalMirror"); }
void MainWindow::verticalFlip() { runSetting("verticalFlip"); }
void MainWindow::blackAndWhiteMode() { runSetting("blackAndWhiteMode"); }
void MainWindow::negativeMode() { runSetting("negativeMode"); }
void MainWindow::testMode() { runSetting("testMode"); }
void MainWindow::colorTracking() { runSetting("colorTracking"); }
void MainWindow::brightnessApply() { runSetting("brightnessApply"); }
void MainWindow::brightnessReset() { runSetting("brightnessReset"); }
void MainWindow::contrastApply() { runSetting("contrastApply"); }
void MainWindow::contrastReset() { runSetting("contrastReset"); }
void MainWindow::panDialEnable() { runSetting("panDialEnable"); }
void MainWindow::panDialApply() { runSetting("panDialApply"); }
void MainWindow::panDialReset() { runSetting("panDialReset"); }
void MainWindow::tiltDialEnable() { runSetting("tiltDialEnable"); }
void MainWindow::tiltDialApply() { runSetting("tiltDialApply"); }
void MainWindow::tiltDialReset() { runSetting("tiltDialReset"); }
void MainWindow::setTrackingParametersApply() { runSetting("setTrackingParametersApply"); }
void MainWindow::setTrackingParametersReset() { runSetting("setTrackingParametersReset"); }
void MainWindow::getTrackingParameters() { runSetting("getTrackingParameters"); }
void MainWindow::setTrackingWindowApply() { runSetting("setTrackingWindowApply"); }
void MainWindow::setTrackingWindowReset() { runSetting("setTrackingWindowReset"); }
void MainWindow::getTrackingWindow() { runSetting("getTrackingWindow"); }
void MainWindow::monitorOff() { runSetting("monitorOff"); }
void MainWindow::monitorOn() { runSetting("monitorOn"); }
void MainWindow::monitorFreeze() { runSetting("monitorFreeze"); }
void MainWindow::monitorSignal() { runSetting("monitorSignal"); }
void MainWindow::automaticPan() { runSetting("automaticPan"); }
void MainWindow::automaticPanReversed() { runSetting("automaticPanReversed"); }
void MainWindow::automaticPanApply() { runSetting("automaticPanApply"); }
void MainWindow::automaticPanReset() { runSetting("automaticPanReset"); }
void MainWindow::automaticTilt() { runSetting("automaticTilt"); }
void MainWindow::automaticTiltReversed() { runSetting("automaticTiltReversed"); }
void MainWindow::automaticTiltApply() { runSetting("automaticTiltApply"); }
void MainWindow::automaticTiltReset() { runSetting("automaticTiltReset"); }
void MainWindow::panPinOutput() { runSetting("panPinOutput"); }
void MainWindow::panPinLow() { runSetting("panPinLow"); }
void MainWindow::panPinHigh() { runSetting("panPinHigh"); }
void MainWindow::tiltPinOutput() { runSetting("tiltPinOutput"); }
void MainWindow::tiltPinLow() { runSetting("tiltPinLow"); }
void MainWindow::tiltPinHigh() { runSetting("tiltPinHigh"); }
void MainWindow::LEDPower() { runSetting("LEDPower"); }
void MainWindow::LEDFrequencyApply() { runSetting("LEDFrequencyApply"); }
void MainWindow::LEDFrequencyReset() { runSetting("LEDFrequencyReset"); }
void MainWindow::invertedFilter() { runSetting("invertedFilter"); }
void MainWindow::noiseFilterApply() { runSetting("noiseFilterApply"); }
void MainWindow::noiseFilterReset() { runSetting("noiseFilterReset"); }
void MainWindow::pollMode() { runSetting("pollMode"); }
void MainWindow::switchingMode() { runSetting("switchingMode"); }
void MainWindow::lineMode() { runSetting("lineMode"); }
void MainWindow::histogramTracking() { runSetting("histogramTracking"); }
void MainWindow::registerRead() { runSetting("registerRead"); }
void MainWindow::registerWrite() { runSetting("registerWrite"); }

// The name must match the slot text of a row exactly, and the first match wins. A renamed slot
// therefore needs its row changed too, which the compiler does not check.
void MainWindow::runSetting(const char *slot)
{
    for (const SettingRow &row : settings->rows) {
        if (std::strcmp(row.slot, slot) != 0)
            continue;
        // The off title is used only by a row that has one and whose control is now off; isOn() is
        // not called for other rows.
        const QString title = tr(row.offTitle && !row.isOn() ? row.offTitle : row.title);
        switch (row.shape) {
        case SettingShape::Value:
            runValueSetting(row, title);
            break;
        case SettingShape::Toggle:
        case SettingShape::Group:
            runSwitchSetting(row, title);
            break;
        case SettingShape::Pair:
            runPairSetting(row, title);
            break;
        case SettingShape::ReadBack:
            runReadBackSetting(row, title);
            break;
        }
        return;
    }
    // Reached only when no row matched. Release builds normally compile the assertion out, and the
    // click then does nothing.
    Q_ASSERT_X(false, "MainWindow::runSetting", slot);
}

// Value controls with Apply or Reset: the remembered values enter just before the command is sent
// and go back into the controls when it cannot be sent or fails.
void MainWindow::runValueSetting(const SettingRow &row, const QString &title)
{
    // The pointer is not checked, so a row of this shape must name its remembered values.
    const RememberedValues &mirror = *row.values;
    if (!tryEnterBusy(title)) {
        mirror.show();
        return;
    }
    // A reset differs from an apply only here: its values go into the controls first, and take()
    // then picks them up as if they had been typed.
    if (!row.resetValues.empty())
        mirror.setControls(row.resetValues);
    // The copy must come before take(), which overwrites the remembered values. With 40 remembered
    // and a reset to 0, old holds 40, take() stores 0, and a failure brings 40 back.
    const std::vector<int> old = mirror.values();
    mirror.take();
    // start() gets no arguments, so whatever the command needs from the remembered values has to
    // be in place by now.
    commandFuture = row.start();
    // A cancelled command also counts as failed here and restores the old values. onSuccess runs
    // with the busy lock still held, so it cannot run another setting itself.
    if (waitForCommand(title)) {
        if (row.onSuccess)
            row.onSuccess();
    } else {
        mirror.restore(old);
    }
    returnToReady();
}

// A check box or a checkable group box: the click is undone when the command cannot be sent or
// fails; a mode flag follows its check box.
void MainWindow::runSwitchSetting(const SettingRow &row, const QString &title)
{
    // Flips the present state instead of setting a saved one, so it may run only once for each
    // click. Neither toggle() nor setChecked() emits clicked(), so a slot bound to that signal
    // does not run again.
    const auto undo = [&row] {
        if (row.button)
            row.button->toggle();
        else
            row.group->setChecked(!row.group->isChecked());
    };
    if (!tryEnterBusy(title)) {
        undo();
        return;
    }
    // The flag is read from the button, so a row with a flag must have a button as well. The busy
    // path above leaves before this point and has no flag to undo.
    if (row.flag)
        *row.flag = row.button->isChecked();
    commandFuture = row.start();
    if (!waitForCommand(title)) {
        undo();
        // If a click turned the box on, the flag became true before the start; after a failure
        // both are off again.
        if (row.flag)
            *row.flag = !*row.flag;
    }
    returnToReady();
}

// A radio button of a pair: both buttons go back to what the camera holds.
void MainWindow::runPairSetting(const SettingRow &row, const QString &title)
{
    const RememberedPair &pair = *row.pair;
    if (!tryEnterBusy(title)) {
        pair.show();
        return;
    }
    // Choosing one radio button clears the other, so both states are saved. From (true, false) a
    // click on the second gives (false, true), and a failure restores (true, false).
    const std::pair<bool, bool> old = pair.values();
    pair.take();
    commandFuture = row.start();
    if (!waitForCommand(title))
        pair.restore(old);
    returnToReady();
}

// Controls filled from a record the camera fills; nothing read is shown on failure.
void MainWindow::runReadBackSetting(const SettingRow &row, const QString &title)
{
    const RememberedValues &mirror = *row.values;
    if (!tryEnterBusy(title)) {
        mirror.show();
        return;
    }
    const std::vector<int> old = mirror.values();
    mirror.take();
    commandFuture = row.start();
    // readBack() is evaluated only after success, when the record has been filled. Either way
    // restore() replaces what take() stored, so edits made before a failed read are dropped.
    mirror.restore(waitForCommand(title) ? row.readBack() : old);
    returnToReady();
}

// The control reset of the Options page: every remembered value, radio pair and switch at its
// initial state. When the camera wakes from sleep only its camera module settings go back.
void MainWindow::resetSettingsPanel(bool wakeOnly)
{
    for (const RememberedValues &mirror : settings->values)
        if (!wakeOnly || mirror.onWake)
            mirror.restore(mirror.initial);
    // Radio pairs have no wake mark, so a wake leaves them all as they are.
    if (!wakeOnly)
        for (const RememberedPair &pair : settings->pairs)
            pair.restore({pair.firstInitial, pair.secondInitial});
    for (const CheckDefault &check : settings->checks) {
        if (wakeOnly && !check.onWake)
            continue;
        if (check.button)
            check.button->setChecked(check.checked);
        else
            check.group->setChecked(check.checked);
        // The flag has to move with its control, because runSwitchSetting inverts it after a
        // failure and returns to the earlier value only if the two agreed before the click.
        if (check.flag)
            *check.flag = check.checked;
    }
}
