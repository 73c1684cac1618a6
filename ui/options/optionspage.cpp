// The camera settings panel: the slots of the "Options" page, each one row of the settings table
// (optionspage_table.cpp) run by the routine of its shape.

#include "optionspage.h"

#include "commandrunner.h"
#include "pendingedits.h"
#include "settingstable.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>


void OptionsPage::automaticGainControl() { runSetting(&OptionsPage::automaticGainControl); }
void OptionsPage::automaticWhiteBalance() { runSetting(&OptionsPage::automaticWhiteBalance); }
void OptionsPage::horizontalMirror() { runSetting(&OptionsPage::horizontalMirror); }
void OptionsPage::verticalFlip() { runSetting(&OptionsPage::verticalFlip); }
void OptionsPage::blackAndWhiteMode() { runSetting(&OptionsPage::blackAndWhiteMode); }
void OptionsPage::negativeMode() { runSetting(&OptionsPage::negativeMode); }
void OptionsPage::testMode() { runSetting(&OptionsPage::testMode); }
void OptionsPage::colorTracking() { runSetting(&OptionsPage::colorTracking); }
void OptionsPage::brightnessApply() { runSetting(&OptionsPage::brightnessApply); }
void OptionsPage::brightnessReset() { runSetting(&OptionsPage::brightnessReset); }
void OptionsPage::contrastApply() { runSetting(&OptionsPage::contrastApply); }
void OptionsPage::contrastReset() { runSetting(&OptionsPage::contrastReset); }
void OptionsPage::panDialEnable() { runSetting(&OptionsPage::panDialEnable); }
void OptionsPage::panDialApply() { runSetting(&OptionsPage::panDialApply); }
void OptionsPage::panDialReset() { runSetting(&OptionsPage::panDialReset); }
void OptionsPage::tiltDialEnable() { runSetting(&OptionsPage::tiltDialEnable); }
void OptionsPage::tiltDialApply() { runSetting(&OptionsPage::tiltDialApply); }
void OptionsPage::tiltDialReset() { runSetting(&OptionsPage::tiltDialReset); }
void OptionsPage::setTrackingParametersApply() { runSetting(&OptionsPage::setTrackingParametersApply); }
void OptionsPage::setTrackingParametersReset() { runSetting(&OptionsPage::setTrackingParametersReset); }
void OptionsPage::getTrackingParameters() { runSetting(&OptionsPage::getTrackingParameters); }
void OptionsPage::setTrackingWindowApply() { runSetting(&OptionsPage::setTrackingWindowApply); }
void OptionsPage::setTrackingWindowReset() { runSetting(&OptionsPage::setTrackingWindowReset); }
void OptionsPage::getTrackingWindow() { runSetting(&OptionsPage::getTrackingWindow); }
void OptionsPage::monitorOff() { runSetting(&OptionsPage::monitorOff); }
void OptionsPage::monitorOn() { runSetting(&OptionsPage::monitorOn); }
void OptionsPage::monitorFreeze() { runSetting(&OptionsPage::monitorFreeze); }
void OptionsPage::monitorSignal() { runSetting(&OptionsPage::monitorSignal); }
void OptionsPage::automaticPan() { runSetting(&OptionsPage::automaticPan); }
void OptionsPage::automaticPanReversed() { runSetting(&OptionsPage::automaticPanReversed); }
void OptionsPage::automaticPanApply() { runSetting(&OptionsPage::automaticPanApply); }
void OptionsPage::automaticPanReset() { runSetting(&OptionsPage::automaticPanReset); }
void OptionsPage::automaticTilt() { runSetting(&OptionsPage::automaticTilt); }
void OptionsPage::automaticTiltReversed() { runSetting(&OptionsPage::automaticTiltReversed); }
void OptionsPage::automaticTiltApply() { runSetting(&OptionsPage::automaticTiltApply); }
void OptionsPage::automaticTiltReset() { runSetting(&OptionsPage::automaticTiltReset); }
void OptionsPage::panPinOutput() { runSetting(&OptionsPage::panPinOutput); }
void OptionsPage::panPinLow() { runSetting(&OptionsPage::panPinLow); }
void OptionsPage::panPinHigh() { runSetting(&OptionsPage::panPinHigh); }
void OptionsPage::tiltPinOutput() { runSetting(&OptionsPage::tiltPinOutput); }
void OptionsPage::tiltPinLow() { runSetting(&OptionsPage::tiltPinLow); }
void OptionsPage::tiltPinHigh() { runSetting(&OptionsPage::tiltPinHigh); }
void OptionsPage::LEDPower() { runSetting(&OptionsPage::LEDPower); }
void OptionsPage::LEDFrequencyApply() { runSetting(&OptionsPage::LEDFrequencyApply); }
void OptionsPage::LEDFrequencyReset() { runSetting(&OptionsPage::LEDFrequencyReset); }
void OptionsPage::invertedFilter() { runSetting(&OptionsPage::invertedFilter); }
void OptionsPage::noiseFilterApply() { runSetting(&OptionsPage::noiseFilterApply); }
void OptionsPage::noiseFilterReset() { runSetting(&OptionsPage::noiseFilterReset); }
void OptionsPage::pollMode() { runSetting(&OptionsPage::pollMode); }
void OptionsPage::switchingMode() { runSetting(&OptionsPage::switchingMode); }
void OptionsPage::lineMode() { runSetting(&OptionsPage::lineMode); }
void OptionsPage::histogramTracking() { runSetting(&OptionsPage::histogramTracking); }
void OptionsPage::registerRead() { runSetting(&OptionsPage::registerRead); }
void OptionsPage::registerWrite() { runSetting(&OptionsPage::registerWrite); }

OptionsPage::OptionsPage(QWidget *parent) : QWidget(parent)
{
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings)
{
    ui = form;
    runner = commandRunner;
    accepted = cameraSettings;
    RememberedSettings *store = accepted->setEditor(this);
    runner->addBackgroundLoop(this);
    buildSettingsTable(*store);
    pendingEdits = new PendingEdits(this);
    pendingEdits->watch(settings->values);
    connect(&pollWatcher, &QFutureWatcher<int>::finished, this, &OptionsPage::statusUpdate);
    connect(runner, &CommandRunner::returnedToReady, this, &OptionsPage::resumeStatusPoll, Qt::QueuedConnection);
}

// Every slot has exactly one row (the table test runs each slot and sees its command).
bool OptionsPage::runSetting(SettingSlot slot)
{
    for (const SettingRow &row : settings->rows) {
        if (row.slot != slot)
            continue;
        const bool ok = runRow(row);
        pendingEdits->refresh(); // the remembered values may have changed
        accepted->announce();
        return ok;
    }
    return false;
}

bool OptionsPage::runRow(const SettingRow &row)
{
    const QString title = tr(row.offTitle && !row.isOn() ? row.offTitle : row.title);
    switch (row.shape) {
    case SettingShape::Value:
        return runValueSetting(row, title);
    case SettingShape::Toggle:
    case SettingShape::Group:
        return runSwitchSetting(row, title);
    case SettingShape::Pair:
        return runPairSetting(row, title);
    case SettingShape::ReadBack:
        return runReadBackSetting(row, title);
    }
    return false;
}

bool OptionsPage::applySetting(CameraSetting setting, const std::vector<int> &values)
{
    const auto value = [&values](size_t i) { return i < values.size() ? values[i] : 0; };
    switch (setting) {
    case CameraSetting::Thresholds: {
        QSpinBox *const boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                                    ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
        for (size_t i = 0; i < 6; ++i)
            boxes[i]->setValue(value(i));
        return runSetting(&OptionsPage::setTrackingParametersApply);
    }
    case CameraSetting::ReadThresholds:
        return runSetting(&OptionsPage::getTrackingParameters);
    case CameraSetting::ColourTracking:
        ui->ctCheckBox->setChecked(value(0) != 0);
        return runSetting(&OptionsPage::colorTracking);
    case CameraSetting::NoiseFilter:
        ui->noiseFilterSpinBox->setValue(value(0));
        return runSetting(&OptionsPage::noiseFilterApply);
    case CameraSetting::InvertedFilter:
        (value(0) ? ui->invertedFilterOnButton : ui->invertedFilterOffButton)->setChecked(true);
        return runSetting(&OptionsPage::invertedFilter);
    case CameraSetting::PanGains:
        ui->APPGainSpinBox->setValue(value(0));
        ui->APDGainSpinBox->setValue(value(1));
        return runSetting(&OptionsPage::automaticPanApply);
    case CameraSetting::TiltGains:
        ui->ATPGainSpinBox->setValue(value(0));
        ui->ATDGainSpinBox->setValue(value(1));
        return runSetting(&OptionsPage::automaticTiltApply);
    case CameraSetting::AutomaticPan:
        ui->APGroupBox->setChecked(value(0) != 0);
        return runSetting(&OptionsPage::automaticPan);
    case CameraSetting::AutomaticTilt:
        ui->ATGroupBox->setChecked(value(0) != 0);
        return runSetting(&OptionsPage::automaticTilt);
    }
    return false;
}

std::vector<int> OptionsPage::editedValues(CameraSetting setting) const
{
    switch (setting) {
    case CameraSetting::PanGains:
        return {ui->APPGainSpinBox->value(), ui->APDGainSpinBox->value()};
    case CameraSetting::TiltGains:
        return {ui->ATPGainSpinBox->value(), ui->ATDGainSpinBox->value()};
    case CameraSetting::AutomaticPan:
        return {ui->APGroupBox->isChecked() ? 1 : 0, ui->APReversedCheckBox->isChecked() ? 1 : 0};
    case CameraSetting::AutomaticTilt:
        return {ui->ATGroupBox->isChecked() ? 1 : 0, ui->ATReversedCheckBox->isChecked() ? 1 : 0};
    default:
        return {};
    }
}

void OptionsPage::showMonitorUnfrozen()
{
    ui->mfCheckBox->setChecked(false); // only the box: the camera unfroze the monitor itself
}

// Value controls with Apply or Reset: the remembered values enter just before the command is sent
// and go back into the controls when it cannot be sent or fails.
bool OptionsPage::runValueSetting(const SettingRow &row, const QString &title)
{
    const RememberedValues &mirror = *row.values;
    if (!runner->tryEnterBusy(title)) {
        mirror.show();
        return false;
    }
    if (!row.resetValues.empty())
        mirror.setControls(row.resetValues);
    const std::vector<int> old = mirror.values();
    mirror.take();
    const bool ok = runner->wait(row.start(), title);
    if (ok) {
        if (row.onSuccess)
            row.onSuccess();
    } else {
        mirror.restore(old);
    }
    runner->returnToReady();
    return ok;
}

// A check box or a checkable group box: the click is undone when the command cannot be sent or
// fails; a mode flag follows its check box.
bool OptionsPage::runSwitchSetting(const SettingRow &row, const QString &title)
{
    const auto undo = [&row] {
        if (row.button)
            row.button->toggle();
        else
            row.group->setChecked(!row.group->isChecked());
    };
    if (!runner->tryEnterBusy(title)) {
        undo();
        return false;
    }
    // The flag goes back to what it held, not to the opposite of the box: a profile step that
    // refuses a mode its box already showed leaves both as they were.
    const bool flagBefore = row.flag && *row.flag;
    if (row.flag)
        *row.flag = row.button ? row.button->isChecked() : row.group->isChecked();
    const bool ok = runner->wait(row.start(), title);
    if (!ok) {
        undo();
        if (row.flag)
            *row.flag = flagBefore;
    }
    runner->returnToReady();
    return ok;
}

// A radio button of a pair: both buttons go back to what the camera holds.
bool OptionsPage::runPairSetting(const SettingRow &row, const QString &title)
{
    const RememberedPair &pair = *row.pair;
    if (!runner->tryEnterBusy(title)) {
        pair.show();
        return false;
    }
    const std::pair<bool, bool> old = pair.values();
    pair.take();
    const bool ok = runner->wait(row.start(), title);
    if (!ok)
        pair.restore(old);
    runner->returnToReady();
    return ok;
}

// Controls filled from a record the camera fills; nothing read is shown on failure.
bool OptionsPage::runReadBackSetting(const SettingRow &row, const QString &title)
{
    const RememberedValues &mirror = *row.values;
    if (!runner->tryEnterBusy(title)) {
        mirror.show();
        return false;
    }
    const std::vector<int> old = mirror.values();
    mirror.take();
    const bool ok = runner->wait(row.start(), title);
    mirror.restore(ok ? row.readBack() : old);
    runner->returnToReady();
    return ok;
}

// The control reset of the Options page: every remembered value, radio pair and switch at its
// initial state. When the camera wakes from sleep only its camera module settings go back.
void OptionsPage::resetSettingsPanel(bool wakeOnly)
{
    for (const RememberedValues &mirror : settings->values)
        if (!wakeOnly || mirror.onWake)
            mirror.restore(mirror.initial);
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
        if (check.flag)
            *check.flag = check.checked;
    }
    pendingEdits->refresh();
    accepted->announce();
}

void OptionsPage::resetControls()
{
    resetSettingsPanel(false);
    resetStatusDisplay();
}

void OptionsPage::resetAfterSleep()
{
    resetSettingsPanel(true);
    resetStatusDisplay();
}
