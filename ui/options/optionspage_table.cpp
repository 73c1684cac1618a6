// The Options page's table: what the window remembers of each setting with its initial value,
// the states the control reset gives the switches, and one row per settings slot. A new setting is
// one new row (and, for a new value, one new remembered group).

#include "optionspage.h"

#include "commandrunner.h"
#include "settingstable.h"
#include "ui_mainwindow.h"
#include "wrappers.h"


#include <array>
#include <memory>

namespace {

// Gives a checked state as 1 or 0 for a camera command. The start functions call it when the row
// runs, so the command carries what the box shows at that moment, after the click.
int on(const QAbstractButton *button)
{
    return button->isChecked() ? 1 : 0;
}

int on(const QGroupBox *group)
{
    return group->isChecked() ? 1 : 0;
}

using Start = std::function<QFuture<int>()>;

// Fills what every shape needs; the helpers below add the fields of their shape and the rest stay
// at their defaults. runRow() and the shape routines test several of them for null or empty, so a
// helper must not set a field its shape does not use.
SettingRow makeRow(SettingSlot slot, SettingShape shape, const char *title, Start start)
{
    SettingRow result;
    result.slot = slot;
    result.shape = shape;
    result.title = title;
    result.start = std::move(start);
    return result;
}

// The click has already changed the box when the row runs, so start reads the new state and a
// failure toggles it back. flag, when given, receives the box's state before the command is
// started and is restored on failure; without one only the box holds the setting.
SettingRow toggle(SettingSlot slot, const char *title, QAbstractButton *box, Start start, bool *flag = nullptr)
{
    SettingRow row = makeRow(slot, SettingShape::Toggle, title, std::move(start));
    row.button = box;
    row.flag = flag;
    return row;
}

SettingRow group(SettingSlot slot, const char *title, QGroupBox *box, Start start, bool *flag = nullptr)
{
    SettingRow row = makeRow(slot, SettingShape::Group, title, std::move(start));
    row.group = box;
    row.flag = flag;
    return row;
}

// values is a pointer into the settings table, not a copy: the Apply, Reset and read-back rows of
// one setting share the same remembered group, so each sees what the others had accepted.
SettingRow apply(SettingSlot slot, const char *title, const RememberedValues *values, Start start)
{
    SettingRow row = makeRow(slot, SettingShape::Value, title, std::move(start));
    row.values = values;
    return row;
}

// A Reset row sets its controls to their initial values, then sends what they hold.
SettingRow reset(SettingSlot slot, const char *title, const RememberedValues *values, Start start)
{
    SettingRow row = apply(slot, title, values, std::move(start));
    // An empty list would turn this into a plain Apply, as runValueSetting() then skips setting
    // the controls. On failure the controls go back to the values remembered before the reset.
    row.resetValues = values->initial;
    return row;
}

// Both buttons of a pair share one RememberedPair, so a refused click on either restores both.
SettingRow pair(SettingSlot slot, const char *title, const RememberedPair *pair, Start start)
{
    SettingRow row = makeRow(slot, SettingShape::Pair, title, std::move(start));
    row.pair = pair;
    return row;
}

// read runs only after the command succeeded, and must return one value for each control of the
// group in the same order, since the result goes straight to restore().
SettingRow readBack(SettingSlot slot, const char *title, const RememberedValues *values, Start start,
                    std::function<std::vector<int>()> read)
{
    SettingRow row = makeRow(slot, SettingShape::ReadBack, title, std::move(start));
    row.values = values;
    row.readBack = std::move(read);
    return row;
}

// Adds a step for after an accepted command. It runs while the runner is still busy, and only
// runValueSetting() calls it, so on a row of another shape it would have no effect.
SettingRow then(SettingRow row, std::function<void()> step)
{
    row.onSuccess = std::move(step);
    return row;
}

// runRow() calls isOn whenever offTitle is set, so the two go together; an empty isOn would throw.
// The state is read before the command, when the box shows what was asked for: unticking the LED
// group gives the off title if it fails.
SettingRow titledByState(SettingRow row, const char *offTitle, std::function<bool()> isOn)
{
    row.offTitle = offTitle;
    row.isOn = std::move(isOn);
    return row;
}

} // namespace

void OptionsPage::buildSettingsTable(RememberedSettings &m)
{
    Ui_MainWindow *u = ui;
    CommandRunner *r = runner;
    settings = std::make_unique<SettingsTable>();
    SettingsTable &t = *settings;

    // What the camera last accepted, with the initial values of the control reset.
    auto remember = [&t](std::vector<ValueControl> controls, std::vector<int *> remembered, std::vector<int> initial,
                         QAbstractButton *apply, bool onWake = false) -> const RememberedValues * {
        t.values.push_back({std::move(controls), std::move(remembered), std::move(initial), onWake, apply});
        return &t.values.back();
    };
    int *tp = m.lastTrackingParameters, *tw = m.lastTrackingWindow;
    const auto brightness = remember({u->brightnessSlider}, {&m.lastBrightness}, {0}, u->brightnessApplyPushButton, true);
    const auto contrast = remember({u->contrastSlider}, {&m.lastContrast}, {0}, u->contrastApplyPushButton, true);
    const auto registers = remember({u->regAddressSpinBox, u->regValueSpinBox},
                                    {&m.lastRegisterAddress, &m.lastRegisterValue}, {0, 0}, nullptr, true);
    const auto panServo = remember({u->panDial}, {&m.lastPanServoPosition}, {1500}, u->panServoApply);
    const auto tiltServo = remember({u->tiltDial}, {&m.lastTiltServoPosition}, {1500}, u->tiltServoApply);
    const auto thresholds = remember({u->redMinSpinBox, u->redMaxSpinBox, u->greenMinSpinBox, u->greenMaxSpinBox,
                                      u->blueMinSpinBox, u->blueMaxSpinBox},
                                     {tp, tp + 1, tp + 2, tp + 3, tp + 4, tp + 5}, {0, 255, 0, 255, 0, 255},
                                     u->tpApplyPushButton);
    const auto window = remember({u->xMinSpinBox, u->yMinSpinBox, u->xMaxSpinBox, u->yMaxSpinBox},
                                 {tw, tw + 1, tw + 2, tw + 3}, {0, 0, 159, 119}, u->twApplyPushButton);
    const auto panGains = remember({u->APPGainSpinBox, u->APDGainSpinBox}, {m.lastPanGains, m.lastPanGains + 1},
                                   {400, 100}, u->APApplyPushButton);
    const auto tiltGains = remember({u->ATPGainSpinBox, u->ATDGainSpinBox}, {m.lastTiltGains, m.lastTiltGains + 1},
                                    {400, 100}, u->ATApplyPushButton);
    const auto ledFrequency = remember({u->LEDFrequencySpinBox}, {&m.lastLEDFrequency}, {0}, u->LEDFrequencyApply);
    const auto noiseFilter = remember({u->noiseFilterSpinBox}, {&m.lastNoiseFilter}, {0}, u->noiseFilterApplyButton);

    auto rememberPair = [&t](QAbstractButton *first, QAbstractButton *second, bool *firstRemembered,
                             bool *secondRemembered, bool firstInitial, bool secondInitial) {
        t.pairs.push_back({first, second, firstRemembered, secondRemembered, firstInitial, secondInitial});
        return &t.pairs.back();
    };
    const auto monitor = rememberPair(u->m0RadioButton, u->m1RadioButton, &m.lastMonitorOff, &m.lastMonitorOn, false, true);
    const auto panPin = rememberPair(u->PPOLowRadioButton, u->PPOHighRadioButton, &m.lastPanPinLow, &m.lastPanPinHigh,
                                     true, false);
    const auto tiltPin = rememberPair(u->TPOLowRadioButton, u->TPOHighRadioButton, &m.lastTiltPinLow, &m.lastTiltPinHigh,
                                      true, false);
    const auto inverted = rememberPair(u->invertedFilterOffButton, u->invertedFilterOnButton, &m.lastInvertedFilterOff,
                                       &m.lastInvertedFilterOn, true, false);

    // The switches without a remembered value; the camera module's also go back when it wakes.
    t.checks = {
        {u->agcCheckBox, nullptr, true, true}, {u->awbCheckBox, nullptr, true, true},
        {u->hmCheckBox, nullptr, false, true}, {u->vfCheckBox, nullptr, false, true},
        {u->bwCheckBox, nullptr, false, true}, {u->ngCheckBox, nullptr, false, true},
        {u->tmCheckBox, nullptr, false, true}, {u->ctCheckBox, nullptr, false, true, &m.lastColorTracking},
        {u->mfCheckBox, nullptr, true, false, &m.lastMonitorFreeze}, {u->msCheckBox, nullptr, false},
        {nullptr, u->panGroupBox, false, false, &m.lastPanServoActive},
        {nullptr, u->tiltGroupBox, false, false, &m.lastTiltServoActive},
        {nullptr, u->APGroupBox, false, false, &m.lastAutomaticPan},
        {nullptr, u->ATGroupBox, false, false, &m.lastAutomaticTilt},
        {u->APReversedCheckBox, nullptr, false, false, &m.lastPanReversed},
        {u->ATReversedCheckBox, nullptr, false, false, &m.lastTiltReversed},
        {nullptr, u->PPOGroupBox, false, false, &m.lastPanPinOutput},
        {nullptr, u->TPOGroupBox, false, false, &m.lastTiltPinOutput},
        {nullptr, u->LEDCGroupBox, true},
        {u->pollModeCheckBox, nullptr, false, false, &m.lastPollMode},
        {u->switchingModeCheckBox, nullptr, false, false, &m.lastSwitchingMode},
        {u->lineModeCheckBox, nullptr, false, false, &m.lastLineMode},
        {u->histogramTrackingCheckBox, nullptr, false, false, &m.lastHistogramTracking},
    };

    // Records and threshold arrays that a worker fills or reads; they live with the table.
    auto windowRecord = std::make_shared<Trakeye_tracking_window_t>();
    auto parametersRecord = std::make_shared<Trakeye_tracking_parameters_t>();
    auto sentThresholds = std::make_shared<std::array<int, 6>>(); // three minimums, three maximums

    const auto servo = [r](int number, QGroupBox *box, QDial *dial) {
        return [=] { return r->start(cameraSetServoPosition, number, on(box), dial->value()); };
    };
    const auto panGainsStart = [u, r] {
        return r->start(cameraAutomaticPanParameters, u->APPGainSpinBox->value(), u->APDGainSpinBox->value());
    };
    const auto tiltGainsStart = [u, r] {
        return r->start(cameraAutomaticTiltParameters, u->ATPGainSpinBox->value(), u->ATDGainSpinBox->value());
    };
    const auto automaticPanStart = [u, r] { return r->start(cameraAutomaticPan, on(u->APGroupBox), on(u->APReversedCheckBox)); };
    const auto automaticTiltStart = [u, r] { return r->start(cameraAutomaticTilt, on(u->ATGroupBox), on(u->ATReversedCheckBox)); };
    const auto panPinStart = [u, r] { return r->start(cameraPanOutput, on(u->PPOGroupBox), on(u->PPOHighRadioButton)); };
    const auto tiltPinStart = [u, r] { return r->start(cameraTiltOutput, on(u->TPOGroupBox), on(u->TPOHighRadioButton)); };
    const auto ledOnStart = [u, r] { return r->start(cameraLEDOn, u->LEDFrequencySpinBox->value()); };
    const auto brightnessStart = [u, r] { return r->start(cameraSetBrightness, u->brightnessSlider->value()); };
    const auto contrastStart = [u, r] { return r->start(cameraSetContrast, u->contrastSlider->value()); };
    const auto noiseFilterStart = [u, r] { return r->start(cameraNoiseFilter, u->noiseFilterSpinBox->value()); };
    const auto ledOn = [u, r] { return u->LEDCGroupBox->isChecked(); };
    const auto invertedOn = [u, r] { return u->invertedFilterOnButton->isChecked(); };
    RememberedSettings *store = &m;
    const auto unfreezeMonitor = [u, store] {
        u->mfCheckBox->setChecked(false);
        store->lastMonitorFreeze = false;
    };
    const auto showRegisterValue = [this, store] {
        ui->regValueSpinBox->setValue(runner->result());
        store->lastRegisterValue = runner->result();
    };

    t.rows = {
        toggle(&OptionsPage::automaticGainControl, QT_TR_NOOP("Automatic Gain Control Error"), u->agcCheckBox, [u, r] { return r->start(cameraAutomaticGainControl, on(u->agcCheckBox)); }),
        toggle(&OptionsPage::automaticWhiteBalance, QT_TR_NOOP("Automatic White Balance Error"), u->awbCheckBox, [u, r] { return r->start(cameraAutomaticWhiteBalance, on(u->awbCheckBox)); }),
        toggle(&OptionsPage::horizontalMirror, QT_TR_NOOP("Horizontal Mirror Error"), u->hmCheckBox, [u, r] { return r->start(cameraHorizontalMirror, on(u->hmCheckBox)); }),
        toggle(&OptionsPage::verticalFlip, QT_TR_NOOP("Vertical Flip Error"), u->vfCheckBox, [u, r] { return r->start(cameraVerticalFlip, on(u->vfCheckBox)); }),
        toggle(&OptionsPage::blackAndWhiteMode, QT_TR_NOOP("Black And White Mode Error"), u->bwCheckBox, [u, r] { return r->start(cameraBlackAndWhiteMode, on(u->bwCheckBox)); }),
        toggle(&OptionsPage::negativeMode, QT_TR_NOOP("Negative Mode Error"), u->ngCheckBox, [u, r] { return r->start(cameraNegativeMode, on(u->ngCheckBox)); }),
        toggle(&OptionsPage::testMode, QT_TR_NOOP("Test Mode Error"), u->tmCheckBox, [u, r] { return r->start(cameraTestMode, on(u->tmCheckBox)); }),
        toggle(&OptionsPage::colorTracking, QT_TR_NOOP("Color Tracking Error"), u->ctCheckBox, [u, r] { return r->start(cameraColorTracking, on(u->ctCheckBox)); }, &m.lastColorTracking),
        apply(&OptionsPage::brightnessApply, QT_TR_NOOP("Camera Brightness Apply Error"), brightness, brightnessStart),
        reset(&OptionsPage::brightnessReset, QT_TR_NOOP("Camera Brightness Reset Error"), brightness, brightnessStart),
        apply(&OptionsPage::contrastApply, QT_TR_NOOP("Camera Contrast Apply Error"), contrast, contrastStart),
        reset(&OptionsPage::contrastReset, QT_TR_NOOP("Camera Contrast Reset Error"), contrast, contrastStart),
        then(apply(&OptionsPage::registerRead, QT_TR_NOOP("Register Read Error"), registers, [u, r] { return r->start(cameraRegisterRead, u->regAddressSpinBox->value()); }), showRegisterValue),
        apply(&OptionsPage::registerWrite, QT_TR_NOOP("Register Write Error"), registers, [u, r] { return r->start(cameraRegisterWrite, u->regAddressSpinBox->value(), u->regValueSpinBox->value(), 255); }),
        group(&OptionsPage::panDialEnable, QT_TR_NOOP("Set Pan Servo Position Error"), u->panGroupBox, servo(0, u->panGroupBox, u->panDial), &m.lastPanServoActive),
        apply(&OptionsPage::panDialApply, QT_TR_NOOP("Pan Servo Position Apply Error"), panServo, servo(0, u->panGroupBox, u->panDial)),
        reset(&OptionsPage::panDialReset, QT_TR_NOOP("Pan Servo Position Reset Error"), panServo, servo(0, u->panGroupBox, u->panDial)),
        group(&OptionsPage::tiltDialEnable, QT_TR_NOOP("Set Tilt Servo Position Error"), u->tiltGroupBox, servo(1, u->tiltGroupBox, u->tiltDial), &m.lastTiltServoActive),
        apply(&OptionsPage::tiltDialApply, QT_TR_NOOP("Tilt Servo Position Apply Error"), tiltServo, servo(1, u->tiltGroupBox, u->tiltDial)),
        reset(&OptionsPage::tiltDialReset, QT_TR_NOOP("Tilt Servo Position Reset Error"), tiltServo, servo(1, u->tiltGroupBox, u->tiltDial)),
        group(&OptionsPage::automaticPan, QT_TR_NOOP("Automatic Pan Error"), u->APGroupBox, automaticPanStart, &m.lastAutomaticPan),
        toggle(&OptionsPage::automaticPanReversed, QT_TR_NOOP("Automatic Pan Reversed Error"), u->APReversedCheckBox, automaticPanStart, &m.lastPanReversed),
        apply(&OptionsPage::automaticPanApply, QT_TR_NOOP("Automatic Pan Apply Error"), panGains, panGainsStart),
        reset(&OptionsPage::automaticPanReset, QT_TR_NOOP("Automatic Pan Reset Error"), panGains, panGainsStart),
        group(&OptionsPage::automaticTilt, QT_TR_NOOP("Automatic Tilt Error"), u->ATGroupBox, automaticTiltStart, &m.lastAutomaticTilt),
        toggle(&OptionsPage::automaticTiltReversed, QT_TR_NOOP("Automatic Tilt Reversed Error"), u->ATReversedCheckBox, automaticTiltStart, &m.lastTiltReversed),
        apply(&OptionsPage::automaticTiltApply, QT_TR_NOOP("Automatic Tilt Apply Error"), tiltGains, tiltGainsStart),
        reset(&OptionsPage::automaticTiltReset, QT_TR_NOOP("Automatic Tilt Reset Error"), tiltGains, tiltGainsStart),
        apply(&OptionsPage::noiseFilterApply, QT_TR_NOOP("Noise Filter Apply Error"), noiseFilter, noiseFilterStart),
        reset(&OptionsPage::noiseFilterReset, QT_TR_NOOP("Noise Filter Reset Error"), noiseFilter, noiseFilterStart),
        titledByState(pair(&OptionsPage::invertedFilter, QT_TR_NOOP("Inverted Filter On Error"), inverted, [u, r] { return r->start(cameraInvertedFilter, on(u->invertedFilterOnButton)); }), QT_TR_NOOP("Inverted Filter Off Error"), invertedOn),
        group(&OptionsPage::panPinOutput, QT_TR_NOOP("Pan Output Error"), u->PPOGroupBox, panPinStart, &m.lastPanPinOutput),
        pair(&OptionsPage::panPinLow, QT_TR_NOOP("Pan Output Low Error"), panPin, panPinStart),
        pair(&OptionsPage::panPinHigh, QT_TR_NOOP("Pan Output High Error"), panPin, panPinStart),
        group(&OptionsPage::tiltPinOutput, QT_TR_NOOP("Tilt Output Error"), u->TPOGroupBox, tiltPinStart, &m.lastTiltPinOutput),
        pair(&OptionsPage::tiltPinLow, QT_TR_NOOP("Tilt Output Low Error"), tiltPin, tiltPinStart),
        pair(&OptionsPage::tiltPinHigh, QT_TR_NOOP("Tilt Output High Error"), tiltPin, tiltPinStart),
        pair(&OptionsPage::monitorOn, QT_TR_NOOP("Monitor On Error"), monitor, [r] { return r->start(cameraMonitorOn); }),
        pair(&OptionsPage::monitorOff, QT_TR_NOOP("Monitor Off Error"), monitor, [r] { return r->start(cameraMonitorOff); }),
        toggle(&OptionsPage::monitorFreeze, QT_TR_NOOP("Monitor Freeze Error"), u->mfCheckBox, [u, r] { return r->start(cameraMonitorFreeze, on(u->mfCheckBox)); }, &m.lastMonitorFreeze),
        toggle(&OptionsPage::monitorSignal, QT_TR_NOOP("Monitor Signal Error"), u->msCheckBox, [u, r] { return r->start(cameraMonitorSignal, on(u->msCheckBox)); }),
        titledByState(group(&OptionsPage::LEDPower, QT_TR_NOOP("LED On Error"), u->LEDCGroupBox, [u, r, ledOnStart] { return u->LEDCGroupBox->isChecked() ? ledOnStart() : r->start(cameraLEDOff); }), QT_TR_NOOP("LED Off Error"), ledOn),
        apply(&OptionsPage::LEDFrequencyApply, QT_TR_NOOP("LED Frequency Apply Error"), ledFrequency, ledOnStart),
        reset(&OptionsPage::LEDFrequencyReset, QT_TR_NOOP("LED Frequency Reset Error"), ledFrequency, ledOnStart),
        toggle(&OptionsPage::pollMode, QT_TR_NOOP("Poll Mode Error"), u->pollModeCheckBox, [u, r] { return r->start(cameraPollMode, on(u->pollModeCheckBox)); }, &m.lastPollMode),
        toggle(&OptionsPage::switchingMode, QT_TR_NOOP("Switching Mode Error"), u->switchingModeCheckBox, [u, r] { return r->start(cameraSwitchingMode, on(u->switchingModeCheckBox)); }, &m.lastSwitchingMode),
        toggle(&OptionsPage::lineMode, QT_TR_NOOP("Line Mode Error"), u->lineModeCheckBox, [u, r] { return r->start(cameraLineMode, on(u->lineModeCheckBox)); }, &m.lastLineMode),
        toggle(&OptionsPage::histogramTracking, QT_TR_NOOP("Histogram Tracking Error"), u->histogramTrackingCheckBox, [u, r] { return r->start(cameraHistogramTracking, on(u->histogramTrackingCheckBox)); }, &m.lastHistogramTracking),
        readBack(&OptionsPage::getTrackingWindow, QT_TR_NOOP("Get Tracking Window Error"), window, [r, windowRecord] { return r->start(cameraGetTrackingWindow, windowRecord.get()); }, [windowRecord] { const auto &w = *windowRecord; return std::vector<int>{w.xMin, w.yMin, w.xMax, w.yMax}; }),
        then(apply(&OptionsPage::setTrackingWindowApply, QT_TR_NOOP("Tracking Window Apply Error"), window, [u, r] { return r->start(cameraSetTrackingWindow, u->xMinSpinBox->value(), u->yMinSpinBox->value(), u->xMaxSpinBox->value(), u->yMaxSpinBox->value()); }), unfreezeMonitor),
        then(reset(&OptionsPage::setTrackingWindowReset, QT_TR_NOOP("Tracking Window Reset Error"), window, [r] { return r->start(cameraResetTrackingWindow); }), unfreezeMonitor),
        readBack(&OptionsPage::getTrackingParameters, QT_TR_NOOP("Get Tracking Parameters Error"), thresholds, [r, parametersRecord] { return r->start(cameraGetTrackingParameters, parametersRecord.get()); }, [parametersRecord] { const auto &p = *parametersRecord; return std::vector<int>{p.redMin, p.redMax, p.greenMin, p.greenMax, p.blueMin, p.blueMax}; }),
        then(apply(&OptionsPage::setTrackingParametersApply, QT_TR_NOOP("Tracking Parameters Apply Error"), thresholds, [u, r, sentThresholds] { *sentThresholds = {u->redMinSpinBox->value(), u->greenMinSpinBox->value(), u->blueMinSpinBox->value(), u->redMaxSpinBox->value(), u->greenMaxSpinBox->value(), u->blueMaxSpinBox->value()}; return r->start(cameraSetTrackingParameters, sentThresholds->data(), sentThresholds->data() + 3); }), unfreezeMonitor),
        then(reset(&OptionsPage::setTrackingParametersReset, QT_TR_NOOP("Tracking Parameters Reset Error"), thresholds, [r] { return r->start(cameraResetTrackingParameters); }), unfreezeMonitor),
    };
}
