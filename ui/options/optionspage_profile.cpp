// The Options page as a settings profile: the profile of what the page holds, and a profile applied
// step by step through the page's own slots, so that every step takes the busy lock, shows its
// error box and keeps the remembered values as a click on the control would.

#include "optionspage.h"

#include "commandrunner.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScopeGuard>

namespace {

// Sets both buttons of a radio pair; an auto-exclusive button cannot be unchecked directly.
void setPair(QAbstractButton *on, QAbstractButton *off)
{
    // Checking comes first because Qt ignores setChecked(false) on the checked button of an
    // exclusive group. Once its partner is checked the second call changes nothing there, and it
    // still clears the other button where Qt does not treat the two as one group.
    on->setChecked(true);
    off->setChecked(false);
}

} // namespace

SettingsProfile OptionsPage::profile() const
{
    const Ui_MainWindow *u = ui;
    const RememberedSettings &m = accepted->accepted();
    SettingsProfile p;
    p.automaticGain = u->agcCheckBox->isChecked();
    p.automaticWhiteBalance = u->awbCheckBox->isChecked();
    p.horizontalMirror = u->hmCheckBox->isChecked();
    p.verticalFlip = u->vfCheckBox->isChecked();
    p.blackAndWhite = u->bwCheckBox->isChecked();
    p.negative = u->ngCheckBox->isChecked();
    p.testMode = u->tmCheckBox->isChecked();
    p.yCbCr = u->ctCheckBox->isChecked();
    p.brightness = m.lastBrightness;
    p.contrast = m.lastContrast;
    std::copy(std::begin(m.lastTrackingWindow), std::end(m.lastTrackingWindow), p.window);
    std::copy(std::begin(m.lastTrackingParameters), std::end(m.lastTrackingParameters), p.thresholds);
    p.noiseFilter = m.lastNoiseFilter;
    p.invertedFilter = m.lastInvertedFilterOn;
    p.pollMode = m.lastPollMode;
    p.switchingMode = m.lastSwitchingMode;
    p.lineMode = m.lastLineMode;
    p.histogramTracking = m.lastHistogramTracking;
    p.monitorOn = m.lastMonitorOn;
    p.monitorFreeze = u->mfCheckBox->isChecked();
    p.monitorSignal = u->msCheckBox->isChecked();
    p.ledOn = u->LEDCGroupBox->isChecked();
    p.ledFrequency = m.lastLEDFrequency;
    // A test that switches automatic tracking for its runs leaves the user's choice in the profile.
    const auto servo = [this](ServoProfile &s, int axis, const QGroupBox *enabled, int position,
                              const QGroupBox *automatic, const QAbstractButton *reversed, const int *gains,
                              const QGroupBox *pin, bool pinHigh) {
        s.enabled = enabled->isChecked();
        s.position = position;
        s.automatic = accepted->heldAutomatic(axis).value_or(automatic->isChecked());
        s.reversed = reversed->isChecked();
        s.proportionalGain = gains[0];
        s.derivativeGain = gains[1];
        s.pinOutput = pin->isChecked();
        s.pinHigh = pinHigh;
    };
    servo(p.pan, 0, u->panGroupBox, m.lastPanServoPosition, u->APGroupBox, u->APReversedCheckBox, m.lastPanGains,
          u->PPOGroupBox, m.lastPanPinHigh);
    servo(p.tilt, 1, u->tiltGroupBox, m.lastTiltServoPosition, u->ATGroupBox, u->ATReversedCheckBox, m.lastTiltGains,
          u->TPOGroupBox, m.lastTiltPinHigh);
    return p;
}

// One step: the controls set to the profile's values, then the slot that a click would run. A
// switch the step sets goes back to its state before the step when the camera refuses it (the
// slot's own undo assumes a click that toggled it).
bool OptionsPage::applyProfileStep(const SettingsProfile &p, ProfileStep step)
{
    Ui_MainWindow *u = ui;
    struct Switch {
        QAbstractButton *button;
        QGroupBox *group;
        bool checked;
    };
    // Holds what each switch showed before this step changed it, for run() to put back. Value
    // controls and radio pairs are not recorded, since the row routines restore those from the
    // remembered settings.
    std::vector<Switch> switches;
    const auto set = [&switches](QAbstractButton *button, bool checked) {
        switches.push_back({button, nullptr, button->isChecked()});
        button->setChecked(checked);
    };
    const auto setGroup = [&switches](QGroupBox *group, bool checked) {
        switches.push_back({nullptr, group, group->isChecked()});
        group->setChecked(checked);
    };
    // Runs the slot and, on refusal, overrides its undo. Example: a box is ticked and the profile
    // wants it ticked, so set() changes nothing; the refused slot toggles it to unticked, and the
    // loop ticks it again.
    const auto run = [&](SettingSlot slot) {
        if (runSetting(slot))
            return true;
        // Going backwards makes the oldest record win if a step ever sets the same switch twice.
        for (auto s = switches.rbegin(); s != switches.rend(); ++s)
            s->button ? s->button->setChecked(s->checked) : s->group->setChecked(s->checked);
        return false;
    };
    const auto toggle = [&](QAbstractButton *box, bool checked, SettingSlot slot) {
        set(box, checked);
        return run(slot);
    };
    // Fills the controls, then runs a slot whose command reads them back. The camera is therefore
    // sent what the widgets took, which Qt limits to their range, and not the profile's raw
    // number.
    const auto values = [&](std::initializer_list<std::pair<ValueControl, int>> controls, SettingSlot slot) {
        for (const auto &[control, value] : controls)
            control.setValue(value);
        return run(slot);
    };
    // One camera command carries both the output switch and the level, so all three controls are
    // set before a single slot runs. The low and high slots send the same command and differ in
    // the error title; on refusal the pair routine restores the buttons and run() the box.
    const auto pin = [&](const ServoProfile &s, QGroupBox *box, QAbstractButton *low, QAbstractButton *high,
                         SettingSlot lowSlot, SettingSlot highSlot) {
        setGroup(box, s.pinOutput);
        s.pinHigh ? setPair(high, low) : setPair(low, high);
        return run(s.pinHigh ? highSlot : lowSlot);
    };
    // The Apply slot sends the enabled state together with the dial position, so the box must be
    // set before it runs and needs no slot of its own.
    const auto servo = [&](const ServoProfile &s, QGroupBox *box, QDial *dial, SettingSlot slot) {
        setGroup(box, s.enabled);
        dial->setValue(s.position);
        return run(slot);
    };
    // The group's slot sends both states in one command. Its own undo flips only the group box, so
    // run() is what puts the reversed box back.
    const auto automatic = [&](const ServoProfile &s, QGroupBox *box, QAbstractButton *reversed, SettingSlot slot) {
        setGroup(box, s.automatic);
        set(reversed, s.reversed);
        return run(slot);
    };

    switch (step) {
    case ProfileStep::AutomaticGain: return toggle(u->agcCheckBox, p.automaticGain, &OptionsPage::automaticGainControl);
    case ProfileStep::AutomaticWhiteBalance: return toggle(u->awbCheckBox, p.automaticWhiteBalance, &OptionsPage::automaticWhiteBalance);
    case ProfileStep::HorizontalMirror: return toggle(u->hmCheckBox, p.horizontalMirror, &OptionsPage::horizontalMirror);
    case ProfileStep::VerticalFlip: return toggle(u->vfCheckBox, p.verticalFlip, &OptionsPage::verticalFlip);
    case ProfileStep::BlackAndWhite: return toggle(u->bwCheckBox, p.blackAndWhite, &OptionsPage::blackAndWhiteMode);
    case ProfileStep::Negative: return toggle(u->ngCheckBox, p.negative, &OptionsPage::negativeMode);
    case ProfileStep::TestMode: return toggle(u->tmCheckBox, p.testMode, &OptionsPage::testMode);
    case ProfileStep::YCbCr: return toggle(u->ctCheckBox, p.yCbCr, &OptionsPage::colorTracking);
    case ProfileStep::Brightness: return values({{u->brightnessSlider, p.brightness}}, &OptionsPage::brightnessApply);
    case ProfileStep::Contrast: return values({{u->contrastSlider, p.contrast}}, &OptionsPage::contrastApply);
    case ProfileStep::TrackingWindow:
        return values({{u->xMinSpinBox, p.window[0]}, {u->yMinSpinBox, p.window[1]}, {u->xMaxSpinBox, p.window[2]},
                       {u->yMaxSpinBox, p.window[3]}},
                      &OptionsPage::setTrackingWindowApply);
    case ProfileStep::Thresholds:
        return values({{u->redMinSpinBox, p.thresholds[0]}, {u->redMaxSpinBox, p.thresholds[1]},
                       {u->greenMinSpinBox, p.thresholds[2]}, {u->greenMaxSpinBox, p.thresholds[3]},
                       {u->blueMinSpinBox, p.thresholds[4]}, {u->blueMaxSpinBox, p.thresholds[5]}},
                      &OptionsPage::setTrackingParametersApply);
    case ProfileStep::NoiseFilter: return values({{u->noiseFilterSpinBox, p.noiseFilter}}, &OptionsPage::noiseFilterApply);
    case ProfileStep::InvertedFilter:
        p.invertedFilter ? setPair(u->invertedFilterOnButton, u->invertedFilterOffButton)
                         : setPair(u->invertedFilterOffButton, u->invertedFilterOnButton);
        return run(&OptionsPage::invertedFilter);
    // For the four mode rows the slot also updates the remembered flag, and returns it to its
    // earlier value on refusal.
    case ProfileStep::PollMode: return toggle(u->pollModeCheckBox, p.pollMode, &OptionsPage::pollMode);
    case ProfileStep::SwitchingMode: return toggle(u->switchingModeCheckBox, p.switchingMode, &OptionsPage::switchingMode);
    case ProfileStep::LineMode: return toggle(u->lineModeCheckBox, p.lineMode, &OptionsPage::lineMode);
    case ProfileStep::HistogramTracking:
        return toggle(u->histogramTrackingCheckBox, p.histogramTracking, &OptionsPage::histogramTracking);
    case ProfileStep::Monitor:
        p.monitorOn ? setPair(u->m1RadioButton, u->m0RadioButton) : setPair(u->m0RadioButton, u->m1RadioButton);
        return run(p.monitorOn ? &OptionsPage::monitorOn : &OptionsPage::monitorOff);
    // The step order matters here: a successful window or threshold step unticks this box, so a
    // freeze applied before them would lose its tick.
    case ProfileStep::MonitorFreeze: return toggle(u->mfCheckBox, p.monitorFreeze, &OptionsPage::monitorFreeze);
    case ProfileStep::MonitorSignal: return toggle(u->msCheckBox, p.monitorSignal, &OptionsPage::monitorSignal);
    case ProfileStep::Led:
        // The frequency is sent by switching the LED on; an LED that is off goes off after it.
        setGroup(u->LEDCGroupBox, true);
        if (!values({{u->LEDFrequencySpinBox, p.ledFrequency}}, &OptionsPage::LEDFrequencyApply))
            return false;
        if (p.ledOn)
            return true;
        // LEDPower runs directly and not through run(), whose record may say the box was unticked
        // before the step; restoring that would show an LED that is still lit as off.
        u->LEDCGroupBox->setChecked(false);
        return runSetting(&OptionsPage::LEDPower); // refused: its undo shows the LED on, as it is
    case ProfileStep::PanPin:
        return pin(p.pan, u->PPOGroupBox, u->PPOLowRadioButton, u->PPOHighRadioButton, &OptionsPage::panPinLow,
                   &OptionsPage::panPinHigh);
    case ProfileStep::TiltPin:
        return pin(p.tilt, u->TPOGroupBox, u->TPOLowRadioButton, u->TPOHighRadioButton, &OptionsPage::tiltPinLow,
                   &OptionsPage::tiltPinHigh);
    case ProfileStep::PanServo: return servo(p.pan, u->panGroupBox, u->panDial, &OptionsPage::panDialApply);
    case ProfileStep::TiltServo: return servo(p.tilt, u->tiltGroupBox, u->tiltDial, &OptionsPage::tiltDialApply);
    case ProfileStep::PanGains:
        return values({{u->APPGainSpinBox, p.pan.proportionalGain}, {u->APDGainSpinBox, p.pan.derivativeGain}},
                      &OptionsPage::automaticPanApply);
    case ProfileStep::TiltGains:
        return values({{u->ATPGainSpinBox, p.tilt.proportionalGain}, {u->ATDGainSpinBox, p.tilt.derivativeGain}},
                      &OptionsPage::automaticTiltApply);
    case ProfileStep::AutomaticPan:
        return automatic(p.pan, u->APGroupBox, u->APReversedCheckBox, &OptionsPage::automaticPan);
    case ProfileStep::AutomaticTilt:
        return automatic(p.tilt, u->ATGroupBox, u->ATReversedCheckBox, &OptionsPage::automaticTilt);
    }
    // Reached only by a step without a case; applyProfile() then stops and reports that step as
    // refused.
    return false;
}

std::optional<ProfileStep> OptionsPage::applyProfile(const SettingsProfile &profile,
                                                     const std::function<void(int done, int total)> &progress)
{
    const std::vector<ProfileStep> &steps = profileSteps();
    // A port lost on the way is told as the file's loading, not as one of its settings.
    runner->beginChain(QCoreApplication::translate("MainWindow", "Load Settings Error"));
    const auto endChain = qScopeGuard([this] { runner->endChain(); });
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!applyProfileStep(profile, steps[i]))
            return steps[i];
        if (progress)
            progress(int(i + 1), int(steps.size()));
    }
    return std::nullopt;
}
