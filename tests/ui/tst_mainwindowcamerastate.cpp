// The camera's state as the window shows it, against the virtual camera: the camera starts as the
// Options page's control reset shows it; pending edits mark their Apply button and Enter applies
// them; Sleep shows "Asleep" until the next command; settings profiles saved, loaded, refused
// midway (a refused mode keeps its box and flag) and refused whole; reconnecting after a pulled
// cable or a restarted camera applies the settings again, and nothing happens while the port
// stays away.

#include "appsettings.h"
#include "connectedwindow.h"
#include "imagefiles.h"
#include "pendingedits.h"
#include "portlist.h"
#include "packetrecording.h"
#include "profilestatus.h"
#include "recordingmenu.h"
#include "replaybar.h"
#include "replaycontroller.h"
#include "screenshot.h"
#include "settingsprofile.h"
#include "simprocess.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QSpinBox>

#include <atomic>

#include <sys/stat.h>

using profilestatus::missing;
using profilestatus::statusLines;

namespace {

// A profile far from the reset state in every group, and one a camera can hold as it is.
SettingsProfile changedProfile()
{
    SettingsProfile p;
    p.automaticGain = false;
    p.horizontalMirror = true;
    p.brightness = 20;
    p.contrast = -3;
    const int window[] = {10, 20, 150, 100}, thresholds[] = {130, 255, 0, 90, 0, 90};
    std::copy(std::begin(window), std::end(window), p.window);
    std::copy(std::begin(thresholds), std::end(thresholds), p.thresholds);
    p.noiseFilter = 2;
    p.invertedFilter = true;
    p.lineMode = true;
    p.monitorOn = false;
    p.monitorSignal = true;
    p.ledOn = false;
    p.ledFrequency = 5;
    p.pan = {true, 1000, true, true, 300, 50, false, false};
    p.tilt = {false, 1500, false, false, 200, 20, true, true};
    return p;
}

// Answers the window's file dialogs with this name.
QString answeredFileName;
QString answerFileDialog(QWidget *, const QString &, const QString &, const QString &)
{
    return answeredFileName;
}

// Counts the window's looks at the port list while it lives (the machine's own serial ports are
// then listed as none): a watch for a lost port looks at it on a clock of its own.
class PortListLooks
{
public:
    PortListLooks()
    {
        looks() = 0;
        setSystemPortLister([] {
            ++looks();
            return QStringList();
        });
    }
    ~PortListLooks() { setSystemPortLister(nullptr); }
    int count() const { return looks(); }

private:
    static std::atomic<int> &looks()
    {
        static std::atomic<int> counted{0};
        return counted;
    }
};

} // namespace

class CameraStateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startStateIsTheWindowsReset();
    void pendingEditsAndEnter_data();
    void pendingEditsAndEnter();
    void sleepShowsAsleep();
    void loadAndSaveSettings();
    void loadStopsAtARefusal();
    void refusedModeKeepsItsFlag_data();
    void refusedModeKeepsItsFlag();
    void refusedFile_data();
    void refusedFile();
    void fifoIsNotAFile();
    void reconnectAfterPulledCable();
    void reconnectStopsAtALostPort();
    void reconnectAutomaticallyAfterRestart();
    void nothingWhilePortStaysAway();
    void reconnectKeepsTrying();
    void portLostDuringResetIsWatched();
    void reconnectKeepsTheWork();
    void replayIgnoresTheCamera();

private:
    void connectWindow();
    void screenshot(const QString &name) { QVERIFY(saveScreenshot(window.get(), name)); }
    // A virtual camera in this test's runtime folder, under the same name each time, as a user
    // starts one (the window lists it there).
    bool startCamera(const QStringList &arguments = {})
    {
        camera = std::make_unique<SimProcess>(SimFolders::ofThisProgram(), QStringList{"--name", "state-camera"} + arguments);
        return camera->started();
    }
    void load(const SettingsProfile &profile);
    bool disconnected() const
    {
        return statusBarLabel(window.get(), "connectionLabel")->text() == QStringLiteral("Disconnected ");
    }
    QPushButton *reconnectButton() const { return window->findChild<QPushButton *>("reconnectButton"); }

    std::unique_ptr<SimProcess> camera;
    std::unique_ptr<MainWindow> window;
    Ui_MainWindow *ui = nullptr;
    QTemporaryDir files;
};

void CameraStateTest::init()
{
    QVERIFY(startCamera());
    window = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(window.get());
    setOpenImageFileAsker(answerFileDialog);
    setSaveImageFileAsker(answerFileDialog);
}

void CameraStateTest::cleanup()
{
    window.reset();
    serialPort.close();
    camera.reset();
    setOpenImageFileAsker(nullptr);
    setSaveImageFileAsker(nullptr);
}

void CameraStateTest::connectWindow()
{
    const QString failure = beginThroughDialog(window.get(), camera->link());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void CameraStateTest::load(const SettingsProfile &profile)
{
    answeredFileName = files.filePath("load.json");
    QString error;
    QVERIFY2(profile.save(answeredFileName, &error), qPrintable(error));
    window->findChild<QAction *>("actionLoad_Settings")->trigger();
}

void CameraStateTest::startStateIsTheWindowsReset()
{
    // After Begin every setting the Options page shows is the one the camera uses.
    connectWindow();
    const QString wrong = missing(camera->control(), statusLines(window->optionsPage()->profile()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The same after a reset of a camera whose settings were changed.
    ui->ngCheckBox->click();
    QVERIFY(camera->control().contains("negative on"));
    ModalAnswerer answerer;
    ui->actionBegin->trigger(); // Reset while connected
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(!ui->ngCheckBox->isChecked());
    const QString afterReset = missing(camera->control(), statusLines(window->optionsPage()->profile()));
    QVERIFY2(afterReset.isEmpty(), qPrintable(afterReset));
}

void CameraStateTest::pendingEditsAndEnter_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("apply");
    QTest::addColumn<QString>("group"); // a checkable group box the control needs, or empty
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("applied"); // in the camera's status once applied
    QTest::newRow("brightness slider") << "brightnessSlider" << "brightnessApplyPushButton" << "" << 40 << "brightness 40";
    QTest::newRow("pan dial") << "panDial" << "panServoApply" << "panGroupBox" << 1200 << "pan: pulse 1200 us, servo on";
    QTest::newRow("red minimum") << "redMinSpinBox" << "tpApplyPushButton" << "" << 130 << "thresholds 130-255 0-255";
    QTest::newRow("window x maximum") << "xMaxSpinBox" << "twApplyPushButton" << "" << 100 << "window 0,0-100,119";
    QTest::newRow("noise filter") << "noiseFilterSpinBox" << "noiseFilterApplyButton" << "" << 3 << "noise filter 3";
    QTest::newRow("pan D gain") << "APDGainSpinBox" << "APApplyPushButton" << "APGroupBox" << 50 << "(P 400, D 50)";
    QTest::newRow("tilt P gain") << "ATPGainSpinBox" << "ATApplyPushButton" << "ATGroupBox" << 250 << "tilt: pulse 1500 us, servo off, automatic off (P 250, D 100)";
    QTest::newRow("LED frequency") << "LEDFrequencySpinBox" << "LEDFrequencyApply" << "" << 9 << "LED on (9)";
}

void CameraStateTest::pendingEditsAndEnter()
{
    QFETCH(QString, control);
    QFETCH(QString, apply);
    QFETCH(QString, group);
    QFETCH(int, value);
    QFETCH(QString, applied);
    connectWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ui->tabWidget->setCurrentWidget(ui->Options);
    if (!group.isEmpty())
        window->findChild<QGroupBox *>(group)->setChecked(true); // its controls enabled, nothing sent
    auto *button = window->findChild<QAbstractButton *>(apply);
    auto *box = window->findChild<QSpinBox *>(control);
    auto *slider = window->findChild<QAbstractSlider *>(control);
    QVERIFY(box || slider);
    const int remembered = box ? box->value() : slider->value();
    QVERIFY(!PendingEdits::isMarked(button));
    QVERIFY(!button->font().bold());

    ModalAnswerer answerer;
    if (box) {
        // Typed: marked while the text differs, and Enter applies it.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QVERIFY(PendingEdits::isMarked(button));
        QVERIFY(button->font().bold());
        // The marked Apply shows in the page's view, also where the page scrolls sideways.
        auto *view = window->findChild<QScrollArea *>(QStringLiteral("OptionsScrollArea"))->viewport();
        QVERIFY(view->rect().contains(QRect(button->mapTo(view, QPoint(0, 0)), button->size())));
        if (control == "redMinSpinBox")
            screenshot("options-pending-edit");
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        slider->setValue(value);
        QVERIFY(PendingEdits::isMarked(button));
        QVERIFY(button->font().bold());
        slider->setValue(remembered); // back where the camera is: nothing pending
        QVERIFY(!PendingEdits::isMarked(button));
        slider->setValue(value);
        QVERIFY(PendingEdits::isMarked(button));
        button->click();
    }
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(!PendingEdits::isMarked(button));
    QVERIFY(!button->font().bold());
    QVERIFY2(camera->control().contains(applied), qPrintable(camera->control()));

    // An edit undone by the control reset is no longer pending either.
    if (box)
        box->setValue(box->value() == box->maximum() ? box->minimum() : box->maximum());
    else
        slider->setValue(slider->minimum());
    QVERIFY(PendingEdits::isMarked(button));
    ui->actionBegin->trigger(); // Reset
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(!PendingEdits::isMarked(button));
    QVERIFY(!button->font().bold());
}

void CameraStateTest::sleepShowsAsleep()
{
    connectWindow();
    ModalAnswerer answerer;
    ui->actionSleep_Lightly->trigger();
    QCOMPARE(statusBarLabel(window.get(), "noticeLabel")->text(), QStringLiteral("Asleep"));
    QVERIFY(camera->control().contains(", asleep"));
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    // The next command wakes the camera, and the notice goes.
    ui->ngCheckBox->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(window.get(), "noticeLabel")->text(), QString());
    const QString status = camera->control();
    QVERIFY(!status.contains(", asleep"));
    QVERIFY(status.contains("negative on"));
}

void CameraStateTest::loadAndSaveSettings()
{
    connectWindow();
    const SettingsProfile profile = changedProfile();
    ModalAnswerer answerer;
    load(profile);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    // Every setting reached the camera, and the page shows and remembers them.
    const QString wrong = missing(camera->control(), statusLines(profile));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(window->optionsPage()->profile() == profile);
    QCOMPARE(ui->redMinSpinBox->value(), 130);
    QVERIFY(ui->APGroupBox->isChecked() && ui->APReversedCheckBox->isChecked());
    QVERIFY(!ui->LEDCGroupBox->isChecked());
    QCOMPARE(statusBarLabel(window.get(), "noticeLabel")->text(), QStringLiteral("Settings loaded from load.json"));
    QVERIFY(!window.get()->findChild<TransferProgress *>("transferProgress")->isRunning());
    QVERIFY(busyLockFree());

    // Saved again, the file holds the same settings; a name without suffix gets ".json".
    answeredFileName = files.filePath("saved");
    window->findChild<QAction *>("actionSave_Settings")->trigger();
    QString error;
    const auto saved = SettingsProfile::load(files.filePath("saved.json"), &error);
    QVERIFY2(saved, qPrintable(error));
    QVERIFY(*saved == profile);
    QVERIFY(answerer.boxes().isEmpty());
}

void CameraStateTest::loadStopsAtARefusal()
{
    connectWindow();
    const QString before = camera->control("refuse ST");
    QVERIFY(before.contains("next ST refused"));
    ModalAnswerer answerer;
    load(changedProfile());
    // The thresholds' own box, and a notice that names where loading stopped.
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Tracking Parameters Apply Error"));
    QVERIFY2(statusBarLabel(window.get(), "noticeLabel")->text().contains("tracking parameters"),
             qPrintable(statusBarLabel(window.get(), "noticeLabel")->text()));
    // Applied before the refusal, not sent after it; the page shows what the camera holds.
    const QString wrong = missing(camera->control(), {
        "AGC off, AWB on, mirror on, flip off, B/W off, negative off, test off, YCbCr off, brightness 20, contrast -3",
        "thresholds 0-255 0-255 0-255, window 10,20-150,100, inverted off, noise filter 0",
        "poll off, line off",
        "LED on (0), monitor on, freeze off, signal off",
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const SettingsProfile shown = window->optionsPage()->profile();
    QCOMPARE(shown.brightness, 20);
    QCOMPARE(shown.thresholds[0], 0);
    QCOMPARE(ui->redMinSpinBox->value(), 0);
    QCOMPARE(shown.noiseFilter, 0);
    QVERIFY(!shown.invertedFilter && !shown.lineMode && shown.ledOn);
    QVERIFY(!window.get()->findChild<TransferProgress *>("transferProgress")->isRunning());
    QVERIFY(busyLockFree());
}

// A profile step that the camera refuses for a mode whose box already shows the profile's value:
// the box and the flag the streams read both stay as they were.
void CameraStateTest::refusedModeKeepsItsFlag_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("on");
    const struct {
        const char *name, *command, *box, *title;
    } modes[] = {
        {"poll", "PM", "pollModeCheckBox", "Poll Mode Error"},
        {"switching", "SM", "switchingModeCheckBox", "Switching Mode Error"},
        {"line", "LM", "lineModeCheckBox", "Line Mode Error"},
        {"histogram", "HT", "histogramTrackingCheckBox", "Histogram Tracking Error"},
    };
    for (int i = 0; i < int(std::size(modes)); ++i)
        for (const bool on : {false, true})
            QTest::addRow("%s %s", modes[i].name, on ? "on" : "off")
                << QByteArray(modes[i].command) << QString::fromLatin1(modes[i].box)
                << QString::fromLatin1(modes[i].title) << i << on;
}

void CameraStateTest::refusedModeKeepsItsFlag()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, boxName);
    QFETCH(QString, title);
    QFETCH(int, mode);
    QFETCH(bool, on);
    bool SettingsProfile::*const profileModes[] = {&SettingsProfile::pollMode, &SettingsProfile::switchingMode,
                                                   &SettingsProfile::lineMode, &SettingsProfile::histogramTracking};
    bool RememberedSettings::*const flags[] = {&RememberedSettings::lastPollMode, &RememberedSettings::lastSwitchingMode,
                                               &RememberedSettings::lastLineMode,
                                               &RememberedSettings::lastHistogramTracking};
    connectWindow();
    auto *box = window->findChild<QCheckBox *>(boxName);
    QVERIFY(box);
    SettingsProfile profile = changedProfile();
    profile.lineMode = false;
    profile.*profileModes[mode] = on;
    if (on) {
        // The camera takes the mode first, so that the box shows it before the refused step.
        ModalAnswerer answerer;
        load(profile);
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title));
        QVERIFY(box->isChecked());
        QVERIFY(window->cameraSettings()->accepted().*flags[mode]);
    }
    QVERIFY(camera->control("refuse " + command).contains("next " + command + " refused"));
    ModalAnswerer answerer;
    load(profile);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, title);
    QCOMPARE(box->isChecked(), on);
    QCOMPARE(window->cameraSettings()->accepted().*flags[mode], on);
    QCOMPARE(window->optionsPage()->profile().*profileModes[mode], on);
    QVERIFY(!window.get()->findChild<TransferProgress *>("transferProgress")->isRunning());
    QVERIFY(busyLockFree());
}

void CameraStateTest::refusedFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QJsonObject newer = QJsonDocument::fromJson(changedProfile().toJson()).object();
    newer.insert("format", SettingsProfile::kFormat + 1);
    QJsonObject unknown = QJsonDocument::fromJson(changedProfile().toJson()).object();
    QJsonObject led = unknown.value("led").toObject();
    led.insert("colour", "red");
    unknown.insert("led", led);
    QTest::newRow("newer format") << QJsonDocument(newer).toJson() << "written by a newer program";
    QTest::newRow("unknown key") << QJsonDocument(unknown).toJson() << "unknown setting \"led.colour\"";
}

void CameraStateTest::refusedFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    connectWindow();
    const QString before = camera->control();
    answeredFileName = files.filePath("refused.json");
    QFile file(answeredFileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ModalAnswerer answerer;
    window->findChild<QAction *>("actionLoad_Settings")->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Load Settings Error"));
    QVERIFY2(answerer.boxes()[0].text.contains(reason), qPrintable(answerer.boxes()[0].text));
    // Nothing was sent: the camera and the page are as they were.
    QCOMPARE(camera->control(), before);
    QVERIFY(window->optionsPage()->profile() == SettingsProfile());
}

// A named pipe chosen as the settings file: one box says what it is, before anything is read (a
// pipe without a writer would hold the window), and nothing is sent.
void CameraStateTest::fifoIsNotAFile()
{
    connectWindow();
    const QString before = camera->control();
    answeredFileName = files.filePath("settings.json");
    QCOMPARE(::mkfifo(QFile::encodeName(answeredFileName).constData(), 0600), 0);
    ModalAnswerer answerer;
    window->findChild<QAction *>("actionLoad_Settings")->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Load Settings Error"));
    QVERIFY2(answerer.boxes()[0].text.contains(QLatin1String("it is a FIFO (a named pipe), not a file")),
             qPrintable(answerer.boxes()[0].text));
    QCOMPARE(camera->control(), before);
    QVERIFY(window->optionsPage()->profile() == SettingsProfile());
}

void CameraStateTest::reconnectAfterPulledCable()
{
    connectWindow();
    const SettingsProfile profile = changedProfile();
    load(profile);
    QVERIFY(reconnectButton()->isHidden());
    // The cable is pulled; the camera keeps its settings, but a reconnect begins afresh (a
    // reset), so what it holds afterwards was applied again.
    ModalAnswerer answerer;
    camera->control("hangup 0");
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!reconnectButton()->isHidden(), 10000); // the camera's port is back at once
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    screenshot("reconnect-offered");
    reconnectButton()->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QVERIFY(reconnectButton()->isHidden());
    const QString status = camera->control();
    QVERIFY2(status.contains("cable pulled 1 times"), qPrintable(status));
    const QString wrong = missing(status, statusLines(profile));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(window->optionsPage()->profile() == profile);
}

// The cable goes again while a reconnect applies the settings: the reconnect stops there with one
// box in the lost port's words, the port is watched again, and the next reconnect applies every
// setting the user had, not the few the first one got through.
void CameraStateTest::reconnectStopsAtALostPort()
{
    connectWindow();
    const SettingsProfile profile = changedProfile();
    load(profile);
    ModalAnswerer answerer;
    camera->control("hangup 0");
    QTRY_VERIFY_WITH_TIMEOUT(!reconnectButton()->isHidden(), 10000);
    // The reconnect's begin takes the busy lock once, each setting applied after it once more:
    // the cable goes as the fourth setting starts, before it is sent.
    int actions = 0;
    const QMetaObject::Connection puller = connect(window->runner(), &CommandRunner::busyChanged, this, [&](bool busy) {
        if (busy && ++actions == 5)
            camera->control("hangup 0");
    });
    reconnectButton()->click();
    disconnect(puller);
    QVERIFY(actions >= 5);
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(busyLockFree(), 10000);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Reconnect Error"));
    QCOMPARE(answerer.boxes()[0].text, CameraSession::lostNotice());

    answerer.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!reconnectButton()->isHidden(), 10000);
    reconnectButton()->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    const QString wrong = missing(camera->control(), statusLines(profile));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(window->optionsPage()->profile() == profile);
}

void CameraStateTest::reconnectAutomaticallyAfterRestart()
{
    auto *automatic = window->findChild<QAction *>("actionReconnect_Automatically");
    QVERIFY(automatic->isCheckable());
    automatic->setChecked(true);
    QVERIFY(newAppSettings()->value("connection/reconnectAutomatically").toBool()); // kept for next time
    connectWindow();
    const SettingsProfile profile = changedProfile();
    load(profile);
    // The camera is stopped: the port goes, and nothing is offered while it is away.
    ModalAnswerer answerer;
    camera->stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);
    QVERIFY(reconnectButton()->isHidden());
    // Started again under its name: the window reconnects by itself and applies the settings.
    QVERIFY(startCamera());
    QTRY_VERIFY_WITH_TIMEOUT(!disconnected() && busyLockFree(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(window->optionsPage()->profile() == profile, 10000);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    const QString wrong = missing(camera->control(), statusLines(profile));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    automatic->setChecked(false);
    QVERIFY(!newAppSettings()->value("connection/reconnectAutomatically").toBool());
}

void CameraStateTest::nothingWhilePortStaysAway()
{
    connectWindow();
    ModalAnswerer answerer;
    PortListLooks looks;
    camera->stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);
    // Several looks at the port list later: still nothing offered, nothing tried.
    const int looksAtLoss = looks.count();
    QTRY_VERIFY_WITH_TIMEOUT(looks.count() >= looksAtLoss + 4, 20000);
    QVERIFY(reconnectButton()->isHidden());
    QVERIFY(disconnected());
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(busyLockFree());
}

// A failed attempt on the returning port (a camera there that cannot be begun with) neither ends
// the watch nor opens a box: the notice tells of it, and the window tries again until it connects.
void CameraStateTest::reconnectKeepsTrying()
{
    auto *automatic = window->findChild<QAction *>("actionReconnect_Automatically");
    automatic->setChecked(true);
    connectWindow();
    ModalAnswerer answerer;
    camera->stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);
    QVERIFY(statusBarLabel(window.get(), "noticeLabel")->text().contains("reconnects by itself"));
    QVERIFY(startCamera({"--firmware", "9.99"}));
    QTRY_VERIFY_WITH_TIMEOUT(statusBarLabel(window.get(), "noticeLabel")->text().contains("tries again by itself"), 20000);
    QVERIFY(disconnected());
    camera->stop();
    QVERIFY(startCamera());
    QTRY_VERIFY_WITH_TIMEOUT(!disconnected() && busyLockFree(), 30000);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    automatic->setChecked(false);
}

// A port lost under Reset is watched as one lost while connected: Reconnect is offered once it is back.
void CameraStateTest::portLostDuringResetIsWatched()
{
    connectWindow();
    ModalAnswerer answerer;
    camera->control("hangup 2"); // the cable goes within the reset's reply
    ui->actionBegin->trigger(); // Reset
    QTRY_VERIFY_WITH_TIMEOUT(disconnected() && busyLockFree(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!reconnectButton()->isHidden(), 10000);
    reconnectButton()->click();
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
}

// What the user made stays through a pulled cable and a reconnect: the frame, the resolutions and
// the histogram's bins.
void CameraStateTest::reconnectKeepsTheWork()
{
    connectWindow();
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    ui->GHBinsComboBox->setCurrentIndex(4);
    ui->actionSend_Frame->trigger();
    const QImage frame = frameLayer(window.get())->pixmap().toImage();
    QCOMPARE(frame.size(), QSize(80, 60));
    ModalAnswerer answerer;
    camera->control("hangup 0");
    QTRY_VERIFY_WITH_TIMEOUT(!reconnectButton()->isHidden(), 10000);
    reconnectButton()->click();
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(frameLayer(window.get())->pixmap().toImage(), frame);
    QCOMPARE(ui->sfHResComboBox->currentIndex(), 3);
    QCOMPARE(ui->sfVResComboBox->currentIndex(), 3);
    QCOMPARE(ui->GHBinsComboBox->currentIndex(), 4);
}

// A replay shows the recording whatever the camera does meanwhile: the page and Close Recording
// stay usable, no box opens and nothing reconnects until the replay is closed.
void CameraStateTest::replayIgnoresTheCamera()
{
    auto *automatic = window->findChild<QAction *>("actionReconnect_Automatically");
    automatic->setChecked(true);
    connectWindow();
    const QString path = files.filePath("replay.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    RecordedPacket packet;
    packet.type = RecordedPacket::Tracking;
    packet.tracking.mx = 40;
    PacketEncoder encoder(RecordingFormat::Csv, true);
    file.write(encoder.encode(packet));
    file.close();
    window->recordingMenu()->openRecordingFile(path);
    ReplayController *replay = window->trackingPage()->replay();
    QTRY_VERIFY_WITH_TIMEOUT(replay->isActive(), 10000);
    ModalAnswerer answerer;
    camera->control("hangup 0"); // the port goes and is back at once
    QTRY_VERIFY_WITH_TIMEOUT(window->session()->linkState() == CameraSession::State::Lost, 10000);
    // Still replaying, no box, no reconnect, for as long as three looks at the returning port
    // would take: a plain pause, since a replaying session does not look at the port at all, so
    // there is no look to wait for.
    QTest::qWait(1500);
    QCOMPARE(window->session()->state(), CameraSession::State::Replaying);
    QVERIFY(ui->Tracking->isEnabled());
    QVERIFY(replay->bar()->closeButton()->isEnabled());
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    replay->bar()->closeButton()->click();
    QVERIFY(!replay->isActive());
    QVERIFY(disconnected());
    // Closed: the lost port shows, and the window reconnects by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!disconnected() && busyLockFree(), 20000);
    QVERIFY(answerer.boxes().isEmpty());
    automatic->setChecked(false);
}

TRAKEYE_UI_TEST_MAIN(CameraStateTest)
#include "tst_mainwindowcamerastate.moc"
