// The Options page against the pseudo-terminal camera: every settings control sends its command,
// and when the camera rejects it or the window is busy the controls and the remembered values go
// back to what the camera holds.

#include "connectedwindow.h"
#include "resulttext.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

using State = QMap<QString, int>;

class SettingsTest : public QObject, private OptionsWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendsCommand_data();
    void sendsCommand();
    // The failure tests reuse the rows, so a new row runs three times. Its setup must therefore be
    // a state that the window can return to after a failure, with the remembered values matching
    // the controls that are put back.
    void rejectedPutsBack_data() { sendsCommand_data(); }
    void rejectedPutsBack();
    void busyPutsBack_data() { sendsCommand_data(); }
    void busyPutsBack();

    void appliedValueIsPutBackLater();
    void clickWhileCommandWaits();
    void controlResetOnReconnect();
    void sleepResetsCameraModule();

private:
    // "name=value;..." for widgets of the page; a name alone is a control the user clicks and
    // the camera accepts (what it accepted is remembered, as "last..." in state()).
    void set(const QString &assignments);
    // The user's click on a button, radio button, check box or checkable group box.
    void click(const QString &name);
    // Every value and check state of the Options page, and every value the camera accepted
    // ("lastBrightness", "lastPanGains[1]"; booleans as 0 or 1).
    State state() const;
};

void SettingsTest::init()
{
    QVERIFY2(connectWindow(), qPrintable(connected->failure));
}

void SettingsTest::cleanup()
{
    disconnectWindow();
}

void SettingsTest::set(const QString &assignments)
{
    for (const QString &assignment : assignments.split(';', Qt::SkipEmptyParts)) {
        const QString name = assignment.section('=', 0, 0);
        const int value = assignment.section('=', 1).toInt();
        if (!assignment.contains('=')) {
            // A control the user clicks and the camera accepts.
            ModalAnswerer answerer;
            fake->queueReply("ACK\r:");
            click(name);
            QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
            fake->clearWritten();
        } else if (auto *box = window->findChild<QSpinBox *>(name)) {
            box->setValue(value);
        } else if (auto *slider = window->findChild<QAbstractSlider *>(name)) {
            slider->setValue(value);
        } else if (auto *button = window->findChild<QAbstractButton *>(name)) {
            button->setChecked(value != 0);
        } else if (auto *group = window->findChild<QGroupBox *>(name)) {
            group->setChecked(value != 0);
        } else {
            QFAIL(qPrintable("no such control: " + name));
        }
    }
}

// Returns when the window has finished with the click, so callers can check commands and controls
// on the next line. Events are processed while a command waits, which clickWhileCommandWaits uses.
void SettingsTest::click(const QString &name)
{
    // A group box that cannot be checked falls through to the button search and ends in the
    // failure below.
    if (auto *group = window->findChild<QGroupBox *>(name); group && group->isCheckable()) {
        // A checkable group box is clicked with the keyboard: Space on the box toggles its check.
        QTest::keyClick(group, Qt::Key_Space);
    } else if (auto *button = window->findChild<QAbstractButton *>(name)) {
        // QAbstractButton::click() does nothing on a disabled button. Checking first names the
        // control, where otherwise the row would fail later with a missing command.
        QVERIFY2(button->isEnabled(), qPrintable(name + " is disabled"));
        button->click();
    } else {
        QFAIL(qPrintable("no such control: " + name));
    }
}

State SettingsTest::state() const
{
    State result;
    for (auto *box : ui->Options->findChildren<QSpinBox *>())
        result.insert(box->objectName(), box->value());
    for (auto *slider : ui->Options->findChildren<QAbstractSlider *>())
        if (!slider->objectName().isEmpty() && !slider->objectName().startsWith("qt_"))
            result.insert(slider->objectName(), slider->value());
    for (auto *button : ui->Options->findChildren<QAbstractButton *>())
        if (button->isCheckable())
            result.insert(button->objectName(), button->isChecked());
    for (auto *group : ui->Options->findChildren<QGroupBox *>())
        if (group->isCheckable())
            result.insert(group->objectName(), group->isChecked());
    const RememberedSettings &w = window->cameraSettings()->accepted();
    result.insert({{"lastBrightness", w.lastBrightness},
                   {"lastContrast", w.lastContrast},
                   {"lastPanServoPosition", w.lastPanServoPosition},
                   {"lastTiltServoPosition", w.lastTiltServoPosition},
                   {"lastLEDFrequency", w.lastLEDFrequency},
                   {"lastNoiseFilter", w.lastNoiseFilter},
                   {"lastRegisterAddress", w.lastRegisterAddress},
                   {"lastRegisterValue", w.lastRegisterValue},
                   {"lastMonitorOff", w.lastMonitorOff},
                   {"lastMonitorOn", w.lastMonitorOn},
                   {"lastPanPinLow", w.lastPanPinLow},
                   {"lastPanPinHigh", w.lastPanPinHigh},
                   {"lastTiltPinLow", w.lastTiltPinLow},
                   {"lastTiltPinHigh", w.lastTiltPinHigh},
                   {"lastInvertedFilterOff", w.lastInvertedFilterOff},
                   {"lastInvertedFilterOn", w.lastInvertedFilterOn},
                   {"lastPollMode", w.lastPollMode},
                   {"lastSwitchingMode", w.lastSwitchingMode},
                   {"lastLineMode", w.lastLineMode},
                   {"lastHistogramTracking", w.lastHistogramTracking}});
    for (int i = 0; i < 6; ++i)
        result.insert(QStringLiteral("lastTrackingParameters[%1]").arg(i), w.lastTrackingParameters[i]);
    for (int i = 0; i < 4; ++i)
        result.insert(QStringLiteral("lastTrackingWindow[%1]").arg(i), w.lastTrackingWindow[i]);
    for (int i = 0; i < 2; ++i) {
        result.insert(QStringLiteral("lastPanGains[%1]").arg(i), w.lastPanGains[i]);
        result.insert(QStringLiteral("lastTiltGains[%1]").arg(i), w.lastTiltGains[i]);
    }
    return result;
}

// Compares in one direction: names found only in actual are ignored, so a row may list just the
// values it cares about, while a full snapshot as expected covers the whole page. A name absent
// from actual reads as 0.
static QStringList differences(const State &expected, const State &actual)
{
    QStringList result;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (actual.value(it.key()) != it.value())
            result << QStringLiteral("%1: %2 instead of %3").arg(it.key()).arg(actual.value(it.key())).arg(it.value());
    return result;
}

void SettingsTest::sendsCommand_data()
{
    QTest::addColumn<QString>("setup");    // the page before the user's action
    QTest::addColumn<QString>("edits");    // what the user changes before the click, sending nothing
    QTest::addColumn<QString>("control");  // what the user clicks
    QTest::addColumn<QString>("command");  // the command on the wire
    QTest::addColumn<QByteArray>("reply"); // the camera's answer when it accepts
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("after"); // controls and remembered values after success

    const QByteArray ack("ACK\r:");
    const auto row = [&](const char *name, const char *setup, const char *edits, const char *control,
                         const char *command, const char *title, const char *after, const QByteArray &reply) {
        QTest::newRow(name) << setup << edits << control << command << reply << title << after;
    };
    row("automaticGainControl", "", "", "agcCheckBox", "AG 0", "Automatic Gain Control Error", "agcCheckBox=0", ack);
    row("automaticWhiteBalance", "", "", "awbCheckBox", "AW 0", "Automatic White Balance Error", "awbCheckBox=0", ack);
    row("horizontalMirror", "", "", "hmCheckBox", "HM 1", "Horizontal Mirror Error", "hmCheckBox=1", ack);
    row("verticalFlip", "", "", "vfCheckBox", "VF 1", "Vertical Flip Error", "vfCheckBox=1", ack);
    row("blackAndWhiteMode", "", "", "bwCheckBox", "BW 1", "Black And White Mode Error", "bwCheckBox=1", ack);
    row("negativeMode", "", "", "ngCheckBox", "NG 1", "Negative Mode Error", "ngCheckBox=1", ack);
    row("negativeMode off", "ngCheckBox=1", "", "ngCheckBox", "NG 0", "Negative Mode Error", "ngCheckBox=0", ack);
    row("testMode", "", "", "tmCheckBox", "TM 1", "Test Mode Error", "tmCheckBox=1", ack);
    row("colorTracking", "", "", "ctCheckBox", "CT 1", "Color Tracking Error", "ctCheckBox=1", ack);
    row("brightnessApply", "", "brightnessSlider=40", "brightnessApplyPushButton", "CB 40",
        "Camera Brightness Apply Error", "brightnessSlider=40;lastBrightness=40", ack);
    row("brightnessReset", "", "brightnessSlider=-20", "brightnessResetPushButton", "CB 0",
        "Camera Brightness Reset Error", "brightnessSlider=0;lastBrightness=0", ack);
    row("brightnessReset after an applied value", "brightnessSlider=30;brightnessApplyPushButton", "",
        "brightnessResetPushButton", "CB 0", "Camera Brightness Reset Error", "brightnessSlider=0;lastBrightness=0", ack);
    row("contrastApply", "", "contrastSlider=-20", "contrastApplyPushButton", "CC -20", "Camera Contrast Apply Error",
        "lastContrast=-20", ack);
    row("contrastReset", "", "contrastSlider=30", "contrastResetPushButton", "CC 0", "Camera Contrast Reset Error",
        "contrastSlider=0;lastContrast=0", ack);
    row("registerRead", "", "regAddressSpinBox=18", "regReadPushButton", "CR 18", "Register Read Error",
        "regValueSpinBox=77;lastRegisterValue=77;lastRegisterAddress=18", "ACK\r77\r:");
    row("registerWrite", "", "regAddressSpinBox=18;regValueSpinBox=4", "regWritePushButton", "CW 18 4 255",
        "Register Write Error", "lastRegisterAddress=18;lastRegisterValue=4", ack);
    row("panDialEnable", "", "", "panGroupBox", "SS 0 1 1500", "Set Pan Servo Position Error", "panGroupBox=1", ack);
    row("panDialApply", "panGroupBox=1", "panDial=2000", "panServoApply", "SS 0 1 2000",
        "Pan Servo Position Apply Error", "lastPanServoPosition=2000", ack);
    row("panDialReset", "panGroupBox=1", "panDial=900", "panServoReset", "SS 0 1 1500", "Pan Servo Position Reset Error",
        "panDial=1500;lastPanServoPosition=1500", ack);
    row("tiltDialEnable off with the dial at 900", "tiltGroupBox=1;tiltDial=900", "", "tiltGroupBox", "SS 1 0 900",
        "Set Tilt Servo Position Error", "tiltGroupBox=0;tiltDial=900;lastTiltServoPosition=1500", ack);
    row("tiltDialApply", "tiltGroupBox=1", "tiltDial=1000", "tiltServoApply", "SS 1 1 1000",
        "Tilt Servo Position Apply Error", "lastTiltServoPosition=1000", ack);
    row("tiltDialReset", "tiltGroupBox=1", "tiltDial=1000", "tiltServoReset", "SS 1 1 1500",
        "Tilt Servo Position Reset Error", "tiltDial=1500;lastTiltServoPosition=1500", ack);
    row("automaticPan", "", "", "APGroupBox", "AP 1 0", "Automatic Pan Error", "APGroupBox=1", ack);
    row("automaticPanReversed", "APGroupBox=1", "", "APReversedCheckBox", "AP 1 1", "Automatic Pan Reversed Error",
        "APReversedCheckBox=1", ack);
    row("automaticPanApply", "APGroupBox=1", "APPGainSpinBox=500;APDGainSpinBox=50", "APApplyPushButton", "PP 500 50",
        "Automatic Pan Apply Error", "lastPanGains[0]=500;lastPanGains[1]=50", ack);
    row("automaticPanReset", "APGroupBox=1", "APPGainSpinBox=500", "APResetPushButton", "PP 400 100",
        "Automatic Pan Reset Error", "APPGainSpinBox=400;lastPanGains[0]=400", ack);
    row("automaticTilt", "", "", "ATGroupBox", "AT 1 0", "Automatic Tilt Error", "ATGroupBox=1", ack);
    row("automaticTiltReversed", "ATGroupBox=1", "", "ATReversedCheckBox", "AT 1 1", "Automatic Tilt Reversed Error",
        "ATReversedCheckBox=1", ack);
    row("automaticTiltApply", "ATGroupBox=1", "ATPGainSpinBox=300;ATDGainSpinBox=20", "ATApplyPushButton", "TP 300 20",
        "Automatic Tilt Apply Error", "lastTiltGains[0]=300;lastTiltGains[1]=20", ack);
    row("automaticTiltReset leaves the pan gains", "ATGroupBox=1;APGroupBox=1;APPGainSpinBox=500",
        "ATPGainSpinBox=300;ATDGainSpinBox=20", "ATResetPushButton", "TP 400 100", "Automatic Tilt Reset Error",
        "ATPGainSpinBox=400;ATDGainSpinBox=100;lastTiltGains[0]=400;APPGainSpinBox=500;lastPanGains[0]=400", ack);
    row("noiseFilterApply", "", "noiseFilterSpinBox=5", "noiseFilterApplyButton", "NF 5", "Noise Filter Apply Error",
        "lastNoiseFilter=5", ack);
    row("noiseFilterReset", "", "noiseFilterSpinBox=5", "noiseFilterResetButton", "NF 0", "Noise Filter Reset Error",
        "noiseFilterSpinBox=0;lastNoiseFilter=0", ack);
    row("invertedFilter on", "", "", "invertedFilterOnButton", "IF 1", "Inverted Filter On Error",
        "lastInvertedFilterOn=1;lastInvertedFilterOff=0;invertedFilterOffButton=0", ack);
    row("invertedFilter off", "invertedFilterOnButton", "",
        "invertedFilterOffButton", "IF 0", "Inverted Filter Off Error",
        "lastInvertedFilterOn=0;lastInvertedFilterOff=1;invertedFilterOnButton=0", ack);
    row("panPinOutput", "", "", "PPOGroupBox", "PO 1 0", "Pan Output Error", "PPOGroupBox=1", ack);
    row("panPinLow", "PPOGroupBox=1;PPOHighRadioButton", "", "PPOLowRadioButton",
        "PO 1 0", "Pan Output Low Error", "lastPanPinLow=1;lastPanPinHigh=0", ack);
    row("panPinHigh", "PPOGroupBox=1", "", "PPOHighRadioButton", "PO 1 1", "Pan Output High Error",
        "lastPanPinLow=0;lastPanPinHigh=1;PPOLowRadioButton=0", ack);
    row("tiltPinOutput", "", "", "TPOGroupBox", "TO 1 0", "Tilt Output Error", "TPOGroupBox=1", ack);
    row("tiltPinLow", "TPOGroupBox=1;TPOHighRadioButton", "", "TPOLowRadioButton",
        "TO 1 0", "Tilt Output Low Error", "lastTiltPinLow=1;lastTiltPinHigh=0", ack);
    row("tiltPinHigh", "TPOGroupBox=1", "", "TPOHighRadioButton", "TO 1 1", "Tilt Output High Error",
        "lastTiltPinLow=0;lastTiltPinHigh=1", ack);
    row("monitorOn", "m0RadioButton", "", "m1RadioButton", "M1", "Monitor On Error",
        "lastMonitorOn=1;lastMonitorOff=0;m0RadioButton=0", ack);
    row("monitorOff", "", "", "m0RadioButton", "M0", "Monitor Off Error", "lastMonitorOn=0;lastMonitorOff=1", ack);
    row("monitorFreeze", "", "", "mfCheckBox", "MF 0", "Monitor Freeze Error", "mfCheckBox=0", ack);
    row("monitorSignal", "", "", "msCheckBox", "MS 1", "Monitor Signal Error", "msCheckBox=1", ack);
    row("LEDPower off", "", "", "LEDCGroupBox", "L0", "LED Off Error", "LEDCGroupBox=0", ack);
    row("LEDPower on", "LEDFrequencySpinBox=5;LEDFrequencyApply;LEDCGroupBox=0", "", "LEDCGroupBox", "L1 5",
        "LED On Error", "LEDCGroupBox=1", ack);
    row("LEDFrequencyApply", "", "LEDFrequencySpinBox=7", "LEDFrequencyApply", "L1 7", "LED Frequency Apply Error",
        "lastLEDFrequency=7", ack);
    row("LEDFrequencyReset", "", "LEDFrequencySpinBox=7", "LEDFrequencyReset", "L1 0", "LED Frequency Reset Error",
        "LEDFrequencySpinBox=0;lastLEDFrequency=0", ack);
    row("pollMode", "", "", "pollModeCheckBox", "PM 1", "Poll Mode Error", "lastPollMode=1", ack);
    row("switchingMode", "", "", "switchingModeCheckBox", "SM 1", "Switching Mode Error", "lastSwitchingMode=1", ack);
    row("lineMode", "", "", "lineModeCheckBox", "LM 1", "Line Mode Error", "lastLineMode=1", ack);
    row("lineMode off", "lineModeCheckBox", "", "lineModeCheckBox", "LM 0", "Line Mode Error",
        "lastLineMode=0", ack);
    row("histogramTracking", "", "", "histogramTrackingCheckBox", "HT 1", "Histogram Tracking Error",
        "lastHistogramTracking=1", ack);
    row("getTrackingWindow", "", "xMinSpinBox=10", "twRefreshPushButton", "GW", "Get Tracking Window Error",
        "xMinSpinBox=5;yMinSpinBox=6;xMaxSpinBox=150;yMaxSpinBox=110;lastTrackingWindow[0]=5;lastTrackingWindow[1]=6;"
        "lastTrackingWindow[2]=150;lastTrackingWindow[3]=110;mfCheckBox=1",
        "ACK\r5 6 150 110\r:");
    row("setTrackingWindowApply", "", "xMinSpinBox=10;yMinSpinBox=20;xMaxSpinBox=100;yMaxSpinBox=90",
        "twApplyPushButton", "SW 10 20 100 90", "Tracking Window Apply Error",
        "lastTrackingWindow[0]=10;lastTrackingWindow[1]=20;lastTrackingWindow[2]=100;lastTrackingWindow[3]=90;"
        "mfCheckBox=0",
        ack);
    row("setTrackingWindowReset", "", "xMinSpinBox=10;yMaxSpinBox=60", "twResetPushButton", "SW",
        "Tracking Window Reset Error", "xMinSpinBox=0;yMaxSpinBox=119;lastTrackingWindow[0]=0;lastTrackingWindow[3]=119;"
        "mfCheckBox=0", ack);
    row("getTrackingParameters", "", "redMinSpinBox=10", "tpRefreshPushButton", "GT", "Get Tracking Parameters Error",
        "redMinSpinBox=16;redMaxSpinBox=240;greenMinSpinBox=17;greenMaxSpinBox=241;blueMinSpinBox=18;"
        "blueMaxSpinBox=242;lastTrackingParameters[0]=16;lastTrackingParameters[5]=242;mfCheckBox=1",
        "ACK\r16 240 17 241 18 242\r:");
    row("setTrackingParametersApply", "",
        "redMinSpinBox=10;redMaxSpinBox=200;greenMinSpinBox=20;greenMaxSpinBox=210;blueMinSpinBox=30;blueMaxSpinBox=220",
        "tpApplyPushButton", "ST 10 200 20 210 30 220", "Tracking Parameters Apply Error",
        "lastTrackingParameters[0]=10;lastTrackingParameters[1]=200;lastTrackingParameters[2]=20;"
        "lastTrackingParameters[3]=210;lastTrackingParameters[4]=30;lastTrackingParameters[5]=220;mfCheckBox=0",
        ack);
    row("setTrackingParametersReset", "", "redMinSpinBox=10;blueMaxSpinBox=100", "tpResetPushButton", "ST",
        "Tracking Parameters Reset Error",
        "redMinSpinBox=0;blueMaxSpinBox=255;lastTrackingParameters[0]=0;lastTrackingParameters[5]=255;mfCheckBox=0", ack);
}

void SettingsTest::sendsCommand()
{
    QFETCH(QString, setup);
    QFETCH(QString, edits);
    QFETCH(QString, control);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, after);

    set(setup);
    set(edits);
    fake->queueReply(reply);
    ModalAnswerer answerer;
    click(control);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(fake->commands(), QStringList{command});

    State expected;
    for (const QString &assignment : after.split(';', Qt::SkipEmptyParts))
        expected.insert(assignment.section('=', 0, 0), assignment.section('=', 1).toInt());
    const QStringList wrong = differences(expected, state());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
}

void SettingsTest::rejectedPutsBack()
{
    QFETCH(QString, setup);
    QFETCH(QString, edits);
    QFETCH(QString, control);
    QFETCH(QString, command);
    QFETCH(QString, title);

    set(setup);
    const State before = state();
    set(edits);
    fake->queueReply("NCK\r:");
    ModalAnswerer answerer;
    click(control);
    QCOMPARE(fake->commands(), QStringList{command});
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, title);
    QCOMPARE(answerer.boxes().at(0).text, trakeyeResultText(-3));
    const QStringList wrong = differences(before, state());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
}

void SettingsTest::busyPutsBack()
{
    QFETCH(QString, setup);
    QFETCH(QString, edits);
    QFETCH(QString, control);
    QFETCH(QString, title);

    set(setup);
    const State before = state();
    set(edits);
    // Holding this lock is what makes the window busy, so the click below must be refused.
    QVERIFY(busyMutex.tryLock());
    ModalAnswerer answerer;
    click(control);
    // Unlocked before the first check, because a failing QCOMPARE returns from the test at once
    // and would leave the lock held for the rows after it.
    busyMutex.unlock();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, title);
    QCOMPARE(answerer.boxes().at(0).text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    const QStringList wrong = differences(before, state());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    // Nothing went to the camera, not even the idle step.
    QVERIFY(fake->written().isEmpty());
}

// What a failure puts back is the value the camera last accepted, not the one before it.
void SettingsTest::appliedValueIsPutBackLater()
{
    ModalAnswerer answerer;
    ui->brightnessSlider->setValue(40);
    fake->queueReply("NCK\r:");
    click("brightnessApplyPushButton");
    QCOMPARE(ui->brightnessSlider->value(), 0);
    QCOMPARE(ui->brightnessValue->text(), QStringLiteral("0"));

    ui->brightnessSlider->setValue(40);
    fake->queueReply("ACK\r:");
    click("brightnessApplyPushButton");
    ui->brightnessSlider->setValue(90);
    fake->queueReply("NCK\r:");
    click("brightnessApplyPushButton");
    QCOMPARE(ui->brightnessSlider->value(), 40);
    QCOMPARE(window->cameraSettings()->accepted().lastBrightness, 40);

    // A failing Reset goes back to the applied value too.
    fake->queueReply("NCK\r:");
    click("brightnessResetPushButton");
    QCOMPARE(ui->brightnessSlider->value(), 40);
    QCOMPARE(fake->commands(), (QStringList{"CB 40", "CB 40", "CB 90", "CB 0"}));
    QCOMPARE(answerer.boxes().size(), 3);
}

// A second control clicked while a command waits is refused and put back; the first completes.
void SettingsTest::clickWhileCommandWaits()
{
    ModalAnswerer answerer;
    fake->queueReply("ACK\r:");
    // The first command's worker waits for the camera lock until the second click is done.
    cameraMutex.lock();
    QTimer::singleShot(0, window, [this] {
        click("ngCheckBox");
        cameraMutex.unlock();
    });
    click("hmCheckBox");
    QCOMPARE(fake->commands(), QStringList{"HM 1"});
    QVERIFY(ui->hmCheckBox->isChecked());
    QVERIFY(!ui->ngCheckBox->isChecked());
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Negative Mode Error"));
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
}

// Connecting again gives every control of the page and every remembered value its initial state.
void SettingsTest::controlResetOnReconnect()
{
    const State initial = state();
    QCOMPARE(initial.value("lastPanServoPosition"), 1500);
    QCOMPARE(initial.value("lastTrackingParameters[1]"), 255);
    QCOMPARE(initial.value("lastTrackingWindow[2]"), 159);
    QCOMPARE(initial.value("lastMonitorOn"), 1);
    QCOMPARE(initial.value("lastPanGains[0]"), 400);
    QCOMPARE(initial.value("lastInvertedFilterOff"), 1);

    set("ngCheckBox=1;brightnessSlider=30;brightnessApplyPushButton;panGroupBox=1;panDial=900;panServoApply;"
        "invertedFilterOnButton;pollModeCheckBox;LEDCGroupBox=0;regAddressSpinBox=3;regWritePushButton;"
        "xMaxSpinBox=100;twApplyPushButton;mfCheckBox=0");
    ModalAnswerer answerer;
    ui->actionBegin->trigger(); // Reset
    QVERIFY(answerer.boxes().isEmpty());
    const QStringList wrong = differences(initial, state());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// Waking from sleep the camera has its camera module settings and registers at their defaults;
// servos, tracking values and modes keep theirs.
void SettingsTest::sleepResetsCameraModule()
{
    set("ngCheckBox=1;agcCheckBox=0;brightnessSlider=30;brightnessApplyPushButton;regAddressSpinBox=3;"
        "regWritePushButton;panGroupBox=1;panDial=900;panServoApply;pollModeCheckBox;xMaxSpinBox=100;"
        "twApplyPushButton;mfCheckBox=0");
    fake->queueReply("ACK\r");
    ModalAnswerer answerer;
    ui->actionSleep_Lightly->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    State expected{{"ngCheckBox", 0}, {"agcCheckBox", 1}, {"brightnessSlider", 0}, {"lastBrightness", 0},
                   {"regAddressSpinBox", 0}, {"lastRegisterAddress", 0}, {"panGroupBox", 1}, {"panDial", 900},
                   {"lastPanServoPosition", 900}, {"pollModeCheckBox", 1}, {"lastPollMode", 1},
                   {"xMaxSpinBox", 100}, {"lastTrackingWindow[2]", 100}, {"mfCheckBox", 0}};
    const QStringList wrong = differences(expected, state());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT is included right
// after this.
TRAKEYE_UI_TEST_MAIN(SettingsTest)
#include "tst_mainwindowsettings.moc"
