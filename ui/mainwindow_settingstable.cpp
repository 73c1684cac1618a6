// The Options page's table: what the window remembers of each setting with its initial value,
// the states the control reset gives the switches, and one row per settings slot. A new setting is
// one new row (and, for a new value, one new remembered group).

#include "mainwindow.h"

#include "settingstable.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QtConcurrent>

#include <array>
#include <memory>

namespace {

// Gives a switch's state as the 1 or 0 that the camera calls below take as an argument. It runs
// when a start function is called, so it sees the state at that moment and not the one when the
// table was built.
int on(const QAbstractButton *button)
{
    return button->isChecked() ? 1 : 0;
}

// A second overload is needed because QGroupBox does not derive from QAbstractButton, although it
// has an isChecked() of its own. It lets the start functions write on(...) for either kind of
// switch.
int on(const QGroupBox *group)
{
    return group->isChecked() ? 1 : 0;
}

using Start = std::function<QFuture<int>()>;

// The common base of the row builders below. It fills the four fields that the builders share;
// each builder then adds the pointers that belong to its shape, and the remaining fields keep the
// defaults of SettingRow.
SettingRow makeRow(const char *slot, SettingShape shape, const char *title, Start start)
{
    SettingRow result;
    result.slot = slot;
    result.shape = shape;
    // The title is kept untranslated: QT_TR_NOOP in the table only marks the text for translation,
    // so it still has to go through tr() before it is shown.
    result.title = title;
    result.start = std::move(start);
    return result;
}

// A row for one check box. The optional flag points at the member that remembers the switch, such
// as lastPollMode; rows without one leave it null, so code that uses flag must allow for that.
SettingRow toggle(const char *slot, const char *title, QAbstractButton *box, Start start, bool *flag = nullptr)
{
    SettingRow row = makeRow(slot, SettingShape::Toggle, title, std::move(start));
    row.button = box;
    // The streaming code decides by these members and not by the check boxes: lastLineMode, for
    // example, chooses whether a bitmap packet is read next. A mode row without its flag would
    // leave that decision on the old value.
    row.flag = flag;
    return row;
}

// The counterpart of toggle() for a checkable group box, which needs its own field because it is
// not a QAbstractButton. Exactly one of row.button and row.group is set by these two builders.
SettingRow group(const char *slot, const char *title, QGroupBox *box, Start start)
{
    SettingRow row = makeRow(slot, SettingShape::Group, title, std::move(start));
    row.group = box;
    return row;
}

// A row that sends the values of one or more controls. The group in values is shared, not owned:
// the Apply and Reset rows of a setting point at the same one, so they work on the same controls
// and remembered members.
SettingRow apply(const char *slot, const char *title, const RememberedValues *values, Start start)
{
    SettingRow row = makeRow(slot, SettingShape::Value, title, std::move(start));
    row.values = values;
    return row;
}

// A Reset row sets its controls to their initial values, then sends what they hold.
SettingRow reset(const char *slot, const char *title, const RememberedValues *values, Start start)
{
    SettingRow row = apply(slot, title, values, std::move(start));
    // Copies the initial values, so values must not be null here. They have to be put into the
    // controls before start is called, because most Reset rows share the start function of their
    // Apply row, which reads the controls: brightnessReset sends 0 only if the slider already
    // stands at 0.
    row.resetValues = values->initial;
    return row;
}

// A row for one of two exclusive radio buttons. Both slots of a pair, such as panPinLow and
// panPinHigh, point at the same RememberedPair, so each sees the state of both buttons.
SettingRow pair(const char *slot, const char *title, const RememberedPair *pair, Start start)
{
    SettingRow row = makeRow(slot, SettingShape::Pair, title, std::move(start));
    row.pair = pair;
    return row;
}

// A row that asks the camera for values instead of sending them. The function start launches a
// worker that fills a record, and read turns that record into a list, so read may be called only
// after the worker has finished.
SettingRow readBack(const char *slot, const char *title, const RememberedValues *values, Start start,
                    std::function<std::vector<int>()> read)
{
    SettingRow row = makeRow(slot, SettingShape::ReadBack, title, std::move(start));
    row.values = values;
    // The list must have the order and length of the controls in values, since the numbers are
    // matched to them by position only.
    row.readBack = std::move(read);
    return row;
}

// Wraps a finished row and adds a step to it. The row is taken and returned by value, so it can be
// put round any builder and keeps what that builder set, including the reset values. A second
// then() on the same row would replace the first step.
SettingRow then(SettingRow row, std::function<void()> step)
{
    row.onSuccess = std::move(step);
    return row;
}

// Gives a row two error titles: the title it already has is for the on state, offTitle for the off
// state. The state is asked through a function because it is not known when the table is built.
SettingRow titledByState(SettingRow row, const char *offTitle, std::function<bool()> isOn)
{
    row.offTitle = offTitle;
    row.isOn = std::move(isOn);
    return row;
}

} // namespace

// Builds the table from the bottom up: first the remembered groups and pairs, then the switches,
// then the start functions, and last the rows that point at all of these. The widgets must exist
// already, because their addresses are stored here.
void MainWindow::buildSettingsTable()
{
    // The lambdas capture this pointer by value, so the form object must outlive the table.
    Ui_MainWindow *u = ui;
    settings = std::make_unique<SettingsTable>();
    SettingsTable &t = *settings;

    // What the camera last accepted, with the initial values of the control reset.
    auto remember = [&t](std::vector<ValueControl> controls, std::vector<int *> remembered, std::vector<int> initial,
                         bool onWake = false) -> const RememberedValues * {
        // The three lists run in parallel: control i belongs to remembered member i and initial
        // value i. They must have the same length and order in every call below.
        t.values.push_back({std::move(controls), std::move(remembered), std::move(initial), onWake});
        // The rows keep this address, so the container must not move its elements when later
        // groups are added.
        return &t.values.back();
    };
    // Short names for the two arrays, whose elements are remembered one by one below.
    int *tp = lastTrackingParameters, *tw = lastTrackingWindow;
    // Brightness, contrast and the register pair pass true for onWake, like the first eight
    // switches in t.checks; the servo, tracking, gain, LED and noise filter groups leave it false.
    const auto brightness = remember({u->brightnessSlider}, {&lastBrightness}, {0}, true);
    const auto contrast = remember({u->contrastSlider}, {&lastContrast}, {0}, true);
    const auto registers = remember({u->regAddressSpinBox, u->regValueSpinBox},
                                    {&lastRegisterAddress, &lastRegisterValue}, {0, 0}, true);
    const auto panServo = remember({u->panDial}, {&lastPanServoPosition}, {1500});
    const auto tiltServo = remember({u->tiltDial}, {&lastTiltServoPosition}, {1500});
    // Here each minimum is followed by its maximum, colour by colour. The getTrackingParameters
    // row must return its values in this order, while the row that sends them regroups them
    // through sentThresholds.
    const auto thresholds = remember({u->redMinSpinBox, u->redMaxSpinBox, u->greenMinSpinBox, u->greenMaxSpinBox,
                                      u->blueMinSpinBox, u->blueMaxSpinBox},
                                     {tp, tp + 1, tp + 2, tp + 3, tp + 4, tp + 5}, {0, 255, 0, 255, 0, 255});
    // The order is both minimums, then both maximums. The getTrackingWindow row returns xMin,
    // yMin, xMax, yMax to match, so a change here must be made there as well.
    const auto window = remember({u->xMinSpinBox, u->yMinSpinBox, u->xMaxSpinBox, u->yMaxSpinBox},
                                 {tw, tw + 1, tw + 2, tw + 3}, {0, 0, 159, 119});
    const auto panGains = remember({u->APPGainSpinBox, u->APDGainSpinBox}, {lastPanGains, lastPanGains + 1}, {400, 100});
    const auto tiltGains = remember({u->ATPGainSpinBox, u->ATDGainSpinBox}, {lastTiltGains, lastTiltGains + 1},
                                    {400, 100});
    const auto ledFrequency = remember({u->LEDFrequencySpinBox}, {&lastLEDFrequency}, {0});
    const auto noiseFilter = remember({u->noiseFilterSpinBox}, {&lastNoiseFilter}, {0});

    // The same idea for two radio buttons: each has its own remembered bool, and exactly one of
    // the two initial values is true in each call below.
    auto rememberPair = [&t](QAbstractButton *first, QAbstractButton *second, bool *firstRemembered,
                             bool *secondRemembered, bool firstInitial, bool secondInitial) {
        t.pairs.push_back({first, second, firstRemembered, secondRemembered, firstInitial, secondInitial});
        // As with the groups, the rows hold this address, so adding further pairs must leave it
        // valid.
        return &t.pairs.back();
    };
    // The first button goes with lastMonitorOff and the second with lastMonitorOn, so false, true
    // means that the monitor starts out on. The other three pairs start with their first button,
    // low or off.
    const auto monitor = rememberPair(u->m0RadioButton, u->m1RadioButton, &lastMonitorOff, &lastMonitorOn, false, true);
    const auto panPin = rememberPair(u->PPOLowRadioButton, u->PPOHighRadioButton, &lastPanPinLow, &lastPanPinHigh,
                                     true, false);
    const auto tiltPin = rememberPair(u->TPOLowRadioButton, u->TPOHighRadioButton, &lastTiltPinLow, &lastTiltPinHigh,
                                      true, false);
    const auto inverted = rememberPair(u->invertedFilterOffButton, u->invertedFilterOnButton, &lastInvertedFilterOff,
                                       &lastInvertedFilterOn, true, false);

    // The switches without a remembered value; the camera module's also go back when it wakes.
    t.checks = {
        {u->agcCheckBox, nullptr, true, true}, {u->awbCheckBox, nullptr, true, true},
        {u->hmCheckBox, nullptr, false, true}, {u->vfCheckBox, nullptr, false, true},
        {u->bwCheckBox, nullptr, false, true}, {u->ngCheckBox, nullptr, false, true},
        {u->tmCheckBox, nullptr, false, true}, {u->ctCheckBox, nullptr, false, true},
        {u->mfCheckBox, nullptr, true}, {u->msCheckBox, nullptr, false},
        {nullptr, u->panGroupBox, false}, {nullptr, u->tiltGroupBox, false},
        {nullptr, u->APGroupBox, false}, {nullptr, u->ATGroupBox, false},
        {u->APReversedCheckBox, nullptr, false}, {u->ATReversedCheckBox, nullptr, false},
        {nullptr, u->PPOGroupBox, false}, {nullptr, u->TPOGroupBox, false},
        {nullptr, u->LEDCGroupBox, true},
        {u->pollModeCheckBox, nullptr, false, false, &lastPollMode},
        {u->switchingModeCheckBox, nullptr, false, false, &lastSwitchingMode},
        {u->lineModeCheckBox, nullptr, false, false, &lastLineMode},
        {u->histogramTrackingCheckBox, nullptr, false, false, &lastHistogramTracking},
    };

    // Records and threshold arrays that a worker fills or reads; they live with the table.
    auto windowRecord = std::make_shared<Trakeye_tracking_window_t>();
    // The worker gets only the raw pointer, while the start and read functions of the row each
    // hold a share of the record. That keeps it alive and makes both use the same record even
    // after the row has been copied.
    auto parametersRecord = std::make_shared<Trakeye_tracking_parameters_t>();
    // The camera call takes two arrays of three, passed as data() and data() + 3. Controls holding
    // 10, 200, 20, 210, 30, 220 are therefore stored as 10, 20, 30, 200, 210, 220. The array is
    // written before the worker starts and must not be written again until that worker is done.
    auto sentThresholds = std::make_shared<std::array<int, 6>>(); // three minimums, three maximums

    // Makes the start function for one servo: 0 is pan and 1 is tilt, as in the status poll. The
    // enable, apply and reset rows all send the switch and the position together, so a checked
    // group with the dial at 1500 gives the arguments 0, 1, 1500 for pan.
    const auto servo = [](int number, QGroupBox *box, QDial *dial) {
        // The widgets are read here, on the thread that calls the function, and only plain numbers
        // go to the worker. Reading them inside the worker would break Qt's rule that widgets are
        // used from the GUI thread alone.
        return [=] { return QtConcurrent::run(cameraSetServoPosition, number, on(box), dial->value()); };
    };
    const auto panGainsStart = [u] {
        return QtConcurrent::run(cameraAutomaticPanParameters, u->APPGainSpinBox->value(), u->APDGainSpinBox->value());
    };
    const auto tiltGainsStart = [u] {
        return QtConcurrent::run(cameraAutomaticTiltParameters, u->ATPGainSpinBox->value(), u->ATDGainSpinBox->value());
    };
    // The group box and the reversed check box share this start, because the command carries both
    // states: switching reversed on while the group is on sends 1, 1. A change of either one thus
    // sends the other again.
    const auto automaticPanStart = [u] { return QtConcurrent::run(cameraAutomaticPan, on(u->APGroupBox), on(u->APReversedCheckBox)); };
    const auto automaticTiltStart = [u] { return QtConcurrent::run(cameraAutomaticTilt, on(u->ATGroupBox), on(u->ATReversedCheckBox)); };
    // The second argument is 1 when the high button is checked and 0 when it is not, so one
    // function serves the output switch and both the low and high rows.
    const auto panPinStart = [u] { return QtConcurrent::run(cameraPanOutput, on(u->PPOGroupBox), on(u->PPOHighRadioButton)); };
    const auto tiltPinStart = [u] { return QtConcurrent::run(cameraTiltOutput, on(u->TPOGroupBox), on(u->TPOHighRadioButton)); };
    // Used by the frequency rows and by the LEDPower row when its group box is checked; switching
    // the LED on therefore sends the frequency that the spin box holds at that moment.
    const auto ledOnStart = [u] { return QtConcurrent::run(cameraLEDOn, u->LEDFrequencySpinBox->value()); };
    const auto brightnessStart = [u] { return QtConcurrent::run(cameraSetBrightness, u->brightnessSlider->value()); };
    const auto contrastStart = [u] { return QtConcurrent::run(cameraSetContrast, u->contrastSlider->value()); };
    const auto noiseFilterStart = [u] { return QtConcurrent::run(cameraNoiseFilter, u->noiseFilterSpinBox->value()); };
    // This and invertedOn are asked by the rows with two titles; they read the widget on each
    // call, so the answer follows its current state.
    const auto ledOn = [u] { return u->LEDCGroupBox->isChecked(); };
    const auto invertedOn = [u] { return u->invertedFilterOnButton->isChecked(); };
    // Added to the four rows that set or reset the tracking window or thresholds. It changes the
    // check box and sends no monitor command itself.
    const auto unfreezeMonitor = [u] { u->mfCheckBox->setChecked(false); };
    // Captures this, not a copy of the result, because commandResult is filled only when the read
    // has ended. The step must run before another command overwrites it.
    const auto showRegisterValue = [this] {
        ui->regValueSpinBox->setValue(commandResult);
        // Keeps the remembered value equal to the spin box: if the camera answers 64, both become
        // 64, whatever the box held before the read.
        lastRegisterValue = commandResult;
    };

    // Each row ties a slot name to its error title, its controls and the function that starts its
    // command. The braces copy the rows into the container, so whatever a start function captures
    // must be copyable; this is why the records are held by shared_ptr. The two tracking Reset
    // rows start commands that take no values, so their initial values serve only the controls and
    // must agree with what the camera resets to.
    t.rows = {
        toggle("automaticGainControl", QT_TR_NOOP("Automatic Gain Control Error"), u->agcCheckBox, [u] { return QtConcurrent::run(cameraAutomaticGainControl, on(u->agcCheckBox)); }),
        toggle("automaticWhiteBalance", QT_TR_NOOP("Automatic White Balance Error"), u->awbCheckBox, [u] { return QtConcurrent::run(cameraAutomaticWhiteBalance, on(u->awbCheckBox)); }),
        toggle("horizontalMirror", QT_TR_NOOP("Horizontal Mirror Error"), u->hmCheckBox, [u] { return QtConcurrent::run(cameraHorizontalMirror, on(u->hmCheckBox)); }),
        toggle("verticalFlip", QT_TR_NOOP("Vertical Flip Error"), u->vfCheckBox, [u] { return QtConcurrent::run(cameraVerticalFlip, on(u->vfCheckBox)); }),
        toggle("blackAndWhiteMode", QT_TR_NOOP("Black And White Mode Error"), u->bwCheckBox, [u] { return QtConcurrent::run(cameraBlackAndWhiteMode, on(u->bwCheckBox)); }),
        toggle("negativeMode", QT_TR_NOOP("Negative Mode Error"), u->ngCheckBox, [u] { return QtConcurrent::run(cameraNegativeMode, on(u->ngCheckBox)); }),
        toggle("testMode", QT_TR_NOOP("Test Mode Error"), u->tmCheckBox, [u] { return QtConcurrent::run(cameraTestMode, on(u->tmCheckBox)); }),
        toggle("colorTracking", QT_TR_NOOP("Color Tracking Error"), u->ctCheckBox, [u] { return QtConcurrent::run(cameraColorTracking, on(u->ctCheckBox)); }),
        apply("brightnessApply", QT_TR_NOOP("Camera Brightness Apply Error"), brightness, brightnessStart),
        reset("brightnessReset", QT_TR_NOOP("Camera Brightness Reset Error"), brightness, brightnessStart),
        apply("contrastApply", QT_TR_NOOP("Camera Contrast Apply Error"), contrast, contrastStart),
        reset("contrastReset", QT_TR_NOOP("Camera Contrast Reset Error"), contrast, contrastStart),
        then(apply("registerRead", QT_TR_NOOP("Register Read Error"), registers, [u] { return QtConcurrent::run(cameraRegisterRead, u->regAddressSpinBox->value()); }), showRegisterValue),
        apply("registerWrite", QT_TR_NOOP("Register Write Error"), registers, [u] { return QtConcurrent::run(cameraRegisterWrite, u->regAddressSpinBox->value(), u->regValueSpinBox->value(), 255); }),
        group("panDialEnable", QT_TR_NOOP("Set Pan Servo Position Error"), u->panGroupBox, servo(0, u->panGroupBox, u->panDial)),
        apply("panDialApply", QT_TR_NOOP("Pan Servo Position Apply Error"), panServo, servo(0, u->panGroupBox, u->panDial)),
        reset("panDialReset", QT_TR_NOOP("Pan Servo Position Reset Error"), panServo, servo(0, u->panGroupBox, u->panDial)),
        group("tiltDialEnable", QT_TR_NOOP("Set Tilt Servo Position Error"), u->tiltGroupBox, servo(1, u->tiltGroupBox, u->tiltDial)),
        apply("tiltDialApply", QT_TR_NOOP("Tilt Servo Position Apply Error"), tiltServo, servo(1, u->tiltGroupBox, u->tiltDial)),
        reset("tiltDialReset", QT_TR_NOOP("Tilt Servo Position Reset Error"), tiltServo, servo(1, u->tiltGroupBox, u->tiltDial)),
        group("automaticPan", QT_TR_NOOP("Automatic Pan Error"), u->APGroupBox, automaticPanStart),
        toggle("automaticPanReversed", QT_TR_NOOP("Automatic Pan Reversed Error"), u->APReversedCheckBox, automaticPanStart),
        apply("automaticPanApply", QT_TR_NOOP("Automatic Pan Apply Error"), panGains, panGainsStart),
        reset("automaticPanReset", QT_TR_NOOP("Automatic Pan Reset Error"), panGains, panGainsStart),
        group("automaticTilt", QT_TR_NOOP("Automatic Tilt Error"), u->ATGroupBox, automaticTiltStart),
        toggle("automaticTiltReversed", QT_TR_NOOP("Automatic Tilt Reversed Error"), u->ATReversedCheckBox, automaticTiltStart),
        apply("automaticTiltApply", QT_TR_NOOP("Automatic Tilt Apply Error"), tiltGains, tiltGainsStart),
        reset("automaticTiltReset", QT_TR_NOOP("Automatic Tilt Reset Error"), tiltGains, tiltGainsStart),
        apply("noiseFilterApply", QT_TR_NOOP("Noise Filter Apply Error"), noiseFilter, noiseFilterStart),
        reset("noiseFilterReset", QT_TR_NOOP("Noise Filter Reset Error"), noiseFilter, noiseFilterStart),
        titledByState(pair("invertedFilter", QT_TR_NOOP("Inverted Filter On Error"), inverted, [u] { return QtConcurrent::run(cameraInvertedFilter, on(u->invertedFilterOnButton)); }), QT_TR_NOOP("Inverted Filter Off Error"), invertedOn),
        group("panPinOutput", QT_TR_NOOP("Pan Output Error"), u->PPOGroupBox, panPinStart),
        pair("panPinLow", QT_TR_NOOP("Pan Output Low Error"), panPin, panPinStart),
        pair("panPinHigh", QT_TR_NOOP("Pan Output High Error"), panPin, panPinStart),
        group("tiltPinOutput", QT_TR_NOOP("Tilt Output Error"), u->TPOGroupBox, tiltPinStart),
        pair("tiltPinLow", QT_TR_NOOP("Tilt Output Low Error"), tiltPin, tiltPinStart),
        pair("tiltPinHigh", QT_TR_NOOP("Tilt Output High Error"), tiltPin, tiltPinStart),
        pair("monitorOn", QT_TR_NOOP("Monitor On Error"), monitor, [] { return QtConcurrent::run(cameraMonitorOn); }),
        pair("monitorOff", QT_TR_NOOP("Monitor Off Error"), monitor, [] { return QtConcurrent::run(cameraMonitorOff); }),
        toggle("monitorFreeze", QT_TR_NOOP("Monitor Freeze Error"), u->mfCheckBox, [u] { return QtConcurrent::run(cameraMonitorFreeze, on(u->mfCheckBox)); }),
        toggle("monitorSignal", QT_TR_NOOP("Monitor Signal Error"), u->msCheckBox, [u] { return QtConcurrent::run(cameraMonitorSignal, on(u->msCheckBox)); }),
        titledByState(group("LEDPower", QT_TR_NOOP("LED On Error"), u->LEDCGroupBox, [u, ledOnStart] { return u->LEDCGroupBox->isChecked() ? ledOnStart() : QtConcurrent::run(cameraLEDOff); }), QT_TR_NOOP("LED Off Error"), ledOn),
        apply("LEDFrequencyApply", QT_TR_NOOP("LED Frequency Apply Error"), ledFrequency, ledOnStart),
        reset("LEDFrequencyReset", QT_TR_NOOP("LED Frequency Reset Error"), ledFrequency, ledOnStart),
        toggle("pollMode", QT_TR_NOOP("Poll Mode Error"), u->pollModeCheckBox, [u] { return QtConcurrent::run(cameraPollMode, on(u->pollModeCheckBox)); }, &lastPollMode),
        toggle("switchingMode", QT_TR_NOOP("Switching Mode Error"), u->switchingModeCheckBox, [u] { return QtConcurrent::run(cameraSwitchingMode, on(u->switchingModeCheckBox)); }, &lastSwitchingMode),
        toggle("lineMode", QT_TR_NOOP("Line Mode Error"), u->lineModeCheckBox, [u] { return QtConcurrent::run(cameraLineMode, on(u->lineModeCheckBox)); }, &lastLineMode),
        toggle("histogramTracking", QT_TR_NOOP("Histogram Tracking Error"), u->histogramTrackingCheckBox, [u] { return QtConcurrent::run(cameraHistogramTracking, on(u->histogramTrackingCheckBox)); }, &lastHistogramTracking),
        readBack("getTrackingWindow", QT_TR_NOOP("Get Tracking Window Error"), window, [windowRecord] { return QtConcurrent::run(cameraGetTrackingWindow, windowRecord.get()); }, [windowRecord] { const auto &w = *windowRecord; return std::vector<int>{w.xMin, w.yMin, w.xMax, w.yMax}; }),
        then(apply("setTrackingWindowApply", QT_TR_NOOP("Tracking Window Apply Error"), window, [u] { return QtConcurrent::run(cameraSetTrackingWindow, u->xMinSpinBox->value(), u->yMinSpinBox->value(), u->xMaxSpinBox->value(), u->yMaxSpinBox->value()); }), unfreezeMonitor),
        then(reset("setTrackingWindowReset", QT_TR_NOOP("Tracking Window Reset Error"), window, [] { return QtConcurrent::run(cameraResetTrackingWindow); }), unfreezeMonitor),
        readBack("getTrackingParameters", QT_TR_NOOP("Get Tracking Parameters Error"), thresholds, [parametersRecord] { return QtConcurrent::run(cameraGetTrackingParameters, parametersRecord.get()); }, [parametersRecord] { const auto &p = *parametersRecord; return std::vector<int>{p.redMin, p.redMax, p.greenMin, p.greenMax, p.blueMin, p.blueMax}; }),
        then(apply("setTrackingParametersApply", QT_TR_NOOP("Tracking Parameters Apply Error"), thresholds, [u, sentThresholds] { *sentThresholds = {u->redMinSpinBox->value(), u->greenMinSpinBox->value(), u->blueMinSpinBox->value(), u->redMaxSpinBox->value(), u->greenMaxSpinBox->value(), u->blueMaxSpinBox->value()}; return QtConcurrent::run(cameraSetTrackingParameters, sentThresholds->data(), sentThresholds->data() + 3); }), unfreezeMonitor),
        then(reset("setTrackingParametersReset", QT_TR_NOOP("Tracking Parameters Reset Error"), thresholds, [] { return QtConcurrent::run(cameraResetTrackingParameters); }), unfreezeMonitor),
    };
}
