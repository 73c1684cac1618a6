// The command execution model and the connection control, against the pseudo-terminal camera:
// the busy lock, the error boxes, the port dialog, begin, reset, end and the sleep commands. Also
// writes screenshots of the connected window, one per page, to the build directory.

#include "connectedwindow.h"
#include "resulttext.h"
#include "screenshot.h"
#include "wrappers.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QtConcurrent>
#include <qcustomplot.h>

#include <memory>

// Triggers the window's own actions against a fake camera and then compares three views of the
// outcome: the commands the camera received, the labels and controls the window shows, and the
// state of the busy lock. Qt Test calls init before and cleanup after each data row, so a row
// starts with a new, disconnected window; tests that need a connection call connectWindow, while
// those that examine Begin itself set up the camera by hand. Dialogs are modal and hold up the
// trigger call, so a ModalAnswerer has to exist, with its choice queued, before the action is
// triggered. The serial port and the client's connection are global and outlive a window, which is
// why cleanup ends both.
class ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorTexts();
    void waitForCommand_data();
    void waitForCommand();
    void waitKeepsWindowAlive();
    void beginConnects_data();
    void beginConnects();
    void beginFailsInCamera();
    void noPorts();
    void dialogCancelled();
    void portCannotBeOpened();
    void resetSucceeds();
    void resetFails();
    void endSucceeds();
    void endFails();
    void sleep_data();
    void sleep();
    void versionQueryFails();
    void busyRefusal_data();
    void busyRefusal();
    void screenshots();

private:
    // Makes the fake camera show up in the port dialog as a virtual camera link.
    QString advertise(const QString &target, const QString &name = QStringLiteral("fake-camera"));
    // Begin through the port dialog, choosing the fake camera.
    void connectWindow(const QString &firmware = QStringLiteral("1.02"));

    // Null in tests that need no camera, such as noPorts; otherwise made by connectWindow or by
    // the test itself.
    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> mainWindow;
    // Borrowed from mainWindow, so it is usable only between init and the moment cleanup destroys
    // the window.
    Ui_MainWindow *ui = nullptr;
    // The links advertise has created in this test, kept so that cleanup can remove them from
    // disk.
    QStringList links;
};

// Leaves the window disconnected and makes no camera, because the firmware version, or having no
// camera at all, is part of what the tests vary.
void ConnectionTest::init()
{
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
}

// Takes things down from the user to the used: the window first, while the port and the camera
// still exist, then the client, the port it talks through, and the camera at the far end last.
void ConnectionTest::cleanup()
{
    mainWindow.reset();
    ui = nullptr;
    // The result is ignored on purpose. After a test such as endSucceeds the connection has
    // already been ended, and this second end merely returns a failure code.
    cameraEnd();
    serialPort.close();
    fake.reset();
    // A link left on disk could appear among the ports of a later test, and noPorts relies on an
    // empty list.
    for (const QString &link : links)
        QFile::remove(link);
    links.clear();
}

// Returns the link's path, which is also the port name the dialog lists. An empty result means
// that no link was made; it is not recorded for removal, and callers that go on to use the link
// check for it.
QString ConnectionTest::advertise(const QString &target, const QString &name)
{
    const QString link = advertiseCamera(target, name);
    if (!link.isEmpty())
        links.append(link);
    return link;
}

// Goes through the same action and dialog as a user would, so the window and the client both end
// up connected. The firmware version decides whether Begin can succeed: 1.00 to 1.03 are accepted
// in beginConnects, 0.99 is refused in beginFailsInCamera.
void ConnectionTest::connectWindow(const QString &firmware)
{
    fake = std::make_unique<FakeCamera>(firmware);
    const QString link = advertise(fake->portPath());
    QVERIFY(!link.isEmpty());
    const QString failure = beginThroughDialog(mainWindow.get(), link);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Forgets the traffic of the begin sequence, so that a test can compare the camera's commands
    // from the first entry on.
    fake->clearWritten();
}

void ConnectionTest::errorTexts()
{
    // The window shows the client's own texts, one distinct text for each failure code.
    QSet<QString> texts;
    for (int code = -1; code >= -27; --code) {
        const QString text = trakeyeResultText(code);
        QCOMPARE(text, trakeyeResultText(code));
        QVERIFY(!text.isEmpty());
        texts.insert(text);
    }
    QCOMPARE(texts.size(), 27);
    QCOMPARE(trakeyeResultText(-3), QStringLiteral("The Trakeye rejected the command"));
    QCOMPARE(trakeyeResultText(-9), QStringLiteral("The Trakeye is not responding"));
    for (int code : {0, 1, 103, -28, -1000, std::numeric_limits<int>::min()})
        QVERIFY(trakeyeResultText(code).isEmpty());
}

void ConnectionTest::waitForCommand_data()
{
    QTest::addColumn<int>("code");
    // Zero and positive results both count as success, since a command may return a value through
    // the same int.
    for (int code : {0, 1, 250})
        QTest::newRow(qPrintable(QString("success %1").arg(code))) << code;
    for (int code = -1; code >= -27; --code)
        QTest::newRow(qPrintable(QString("failure %1").arg(code))) << code;
    QTest::newRow("below -27") << -28;
    QTest::newRow("far below") << -1000;
}

void ConnectionTest::waitForCommand()
{
    QFETCH(int, code);
    // The worker finishes before the watcher is attached: the wait still ends.
    QFuture<int> future = QtConcurrent::run([code] { return code; });
    future.waitForFinished();

    ModalAnswerer answerer;
    const bool ok = mainWindow->runner()->wait(future, "Negative Mode Error");
    QCOMPARE(ok, code >= 0);
    QCOMPARE(mainWindow.get()->runner()->result(), code);
    const QList<ModalAnswerer::Seen> boxes = answerer.boxes();
    if (code >= 0) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Negative Mode Error"));
    QCOMPARE(boxes[0].text, trakeyeResultText(code));
    QCOMPARE(boxes[0].text.isEmpty(), code < -27);
    QCOMPARE(boxes[0].buttons, int(QMessageBox::Ok));
}

void ConnectionTest::waitKeepsWindowAlive()
{
    // The worker blocks until the GUI thread, still handling events during the wait, lets it go.
    QSemaphore release;
    QFuture<int> future = QtConcurrent::run([&release] {
        release.acquire();
        return 7;
    });
    bool timerRan = false;
    QTimer::singleShot(10, [&] {
        timerRan = true;
        release.release();
    });
    QVERIFY(mainWindow->runner()->wait(future, "Any Error"));
    QVERIFY(timerRan);
    QCOMPARE(mainWindow.get()->runner()->result(), 7);
}

void ConnectionTest::beginConnects_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("versionLabel");
    QTest::newRow("1.00") << "1.00" << "Trakeye Version 1.00 ";
    QTest::newRow("1.01") << "1.01" << "Trakeye Version 1.01 ";
    QTest::newRow("1.02") << "1.02" << "Trakeye Version 1.02 ";
    QTest::newRow("1.03") << "1.03" << "Trakeye Version 1.03 ";
}

void ConnectionTest::beginConnects()
{
    QFETCH(QString, firmware);
    QFETCH(QString, versionLabel);
    fake = std::make_unique<FakeCamera>(firmware);
    const QString link = advertise(fake->portPath());
    QVERIFY(!link.isEmpty());

    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();

    // The port dialog: a title bar without close button, the virtual camera among the ports.
    const QList<ModalAnswerer::Seen> seen = answerer.seen();
    QVERIFY2(seen.size() == 1, qPrintable(seen.value(1).title + ": " + seen.value(1).text));
    QCOMPARE(seen[0].kind, QStringLiteral("input"));
    QCOMPARE(seen[0].title, QStringLiteral("Select a Serial Port"));
    QCOMPARE(seen[0].text, QStringLiteral("Available Ports"));
    QCOMPARE(seen[0].items, availablePortNames());
    QVERIFY(seen[0].items.contains(link));
    QVERIFY(seen[0].flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(seen[0].flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!seen[0].flags.testFlag(Qt::WindowCloseButtonHint));

    // The begin sequence went over the wire; the window shows the connected display.
    QCOMPARE(fake->commands().mid(0, 3), (QStringList{"RS", "RS", "RS"}));
    QVERIFY(serialPort.isOpen());
    QCOMPARE(serialPort.portName(), link);
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), versionLabel);
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("Reset"));
    QCOMPARE(ui->actionBegin->toolTip(), QStringLiteral("Reset (Ctrl+B)"));
    for (QAction *action : {ui->actionOpen, ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply,
                            ui->actionSend_Frame, ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    for (QAction *action : {ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame, ui->actionClear_Bitmap})
        QVERIFY(!action->isEnabled());
    for (QWidget *page : std::initializer_list<QWidget *>{ui->Viewing, ui->Tracking, ui->Options, ui->Disk})
        QVERIFY(page->isEnabled());
    const QImage background = ui->colorStatisticsView->axisRect()->background().toImage();
    QCOMPARE(background.pixelColor(0, 0), QApplication::palette().color(QPalette::Active, QPalette::Base));
}

void ConnectionTest::beginFailsInCamera()
{
    fake = std::make_unique<FakeCamera>("0.99");
    const QString link = advertise(fake->portPath());
    ui->ngCheckBox->setChecked(true);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();

    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Begin Error"));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("Unsupported Trakeye firmware detected"));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("Begin"));
    QVERIFY(!ui->actionEnd->isEnabled());
    QVERIFY(!ui->Options->isEnabled());
    QVERIFY(!ui->ngCheckBox->isChecked()); // the controls were reset again
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::noPorts()
{
    // A machine without serial ports (and, in this test's runtime folder, no virtual camera).
    setSystemPortLister([] { return QStringList(); });
    QVERIFY(availablePortNames().isEmpty());
    ModalAnswerer answerer;
    ui->actionBegin->trigger();
    setSystemPortLister(nullptr);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].kind, QStringLiteral("box"));
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("Begin Error"));
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("No Serial Ports found"));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::dialogCancelled()
{
    fake = std::make_unique<FakeCamera>("1.02");
    advertise(fake->portPath());
    ui->sfHResComboBox->setCurrentIndex(2); // nothing may reset the controls
    ModalAnswerer answerer;                 // no choice queued: the dialog is cancelled
    ui->actionBegin->trigger();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].kind, QStringLiteral("input"));
    QVERIFY(!serialPort.isOpen());
    QVERIFY(fake->written().isEmpty());
    QCOMPARE(ui->sfHResComboBox->currentIndex(), 2);
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::portCannotBeOpened()
{
    // A character device that is no terminal: it is listed, but it cannot be opened as a port.
    const QString link = advertise("/dev/null", "not-a-port");
    QVERIFY(!link.isEmpty());
    ui->sfVResComboBox->setCurrentIndex(3);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();

    const QList<ModalAnswerer::Seen> boxes = answerer.boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Begin Error"));
    QCOMPARE(boxes[0].text, QStringLiteral("Unable to open Selected Serial Port"));
    QVERIFY2(boxes[0].detailText.startsWith(link + ": ") && boxes[0].detailText.size() > link.size() + 2,
             qPrintable(boxes[0].detailText));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(ui->sfVResComboBox->currentIndex(), 3);
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::resetSucceeds()
{
    connectWindow("1.03");
    ui->ngCheckBox->setChecked(true);
    ModalAnswerer answerer;
    ui->actionBegin->trigger();

    QVERIFY(answerer.seen().isEmpty()); // a reset asks for no port
    QCOMPARE(fake->commands().mid(0, 3), (QStringList{"RS", "RS", "RS"}));
    QVERIFY(serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), QStringLiteral("Trakeye Version 1.03 "));
    QVERIFY(!ui->ngCheckBox->isChecked());
    QVERIFY(busyLockFree());
}

void ConnectionTest::resetFails()
{
    connectWindow();
    fake->setFirmware("0.99");
    ModalAnswerer answerer;
    ui->actionBegin->trigger();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("Reset Error"));
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Unsupported Trakeye firmware detected"));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), QStringLiteral("Trakeye Version 0.00 "));
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("Begin"));
    QVERIFY(!ui->sendFrameControl->isEnabled()); // the Viewing page's camera part
    QVERIFY(busyLockFree());
}

void ConnectionTest::endSucceeds()
{
    connectWindow();
    ModalAnswerer answerer;
    ui->actionEnd->trigger();

    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), QStringLiteral("Trakeye Version 0.00 "));
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("Begin"));
    QVERIFY(!ui->actionEnd->isEnabled());
    QVERIFY(!ui->Disk->isEnabled());
    QVERIFY(busyLockFree());
}

void ConnectionTest::endFails()
{
    connectWindow();
    QCOMPARE(cameraEnd(), 0); // the client is no longer connected; the window does not know
    ModalAnswerer answerer;
    ui->actionEnd->trigger();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("End Error"));
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Already terminated serial communication with the Trakeye"));
    QVERIFY(serialPort.isOpen());
    QVERIFY(ui->actionEnd->isEnabled());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::sleep_data()
{
    QTest::addColumn<bool>("deeply");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("lightly") << false << QByteArray("ACK\r");
    QTest::newRow("deeply") << true << QByteArray("ACK\r");
    QTest::newRow("lightly rejected") << false << QByteArray("NCK\r:");
    QTest::newRow("deeply rejected") << true << QByteArray("NCK\r:");
}

void ConnectionTest::sleep()
{
    QFETCH(bool, deeply);
    QFETCH(QByteArray, reply);
    const bool accepted = reply.startsWith("ACK");
    connectWindow();

    // Settings a sleeping camera forgets, and settings it keeps.
    ui->agcCheckBox->setChecked(false);
    ui->ngCheckBox->setChecked(true);
    ui->ctCheckBox->setChecked(true);
    ui->brightnessSlider->setValue(64);
    ui->contrastSlider->setValue(-8);
    ui->regAddressSpinBox->setValue(18);
    ui->regValueSpinBox->setValue(200);
    ui->StatusCGroupBox->setChecked(true);
    ui->panInputValue->setNum(1);
    ui->panGroupBox->setChecked(true);
    ui->panDial->setValue(2000);
    ui->xMinSpinBox->setValue(20);
    ui->lineModeCheckBox->setChecked(true);
    ui->newFileNameEdit->setText("LOG.TXT");

    fake->queueReply(reply);
    ModalAnswerer answerer;
    (deeply ? ui->actionSleep_Deeply : ui->actionSleep_Lightly)->trigger();
    QCOMPARE(fake->commands(), QStringList{deeply ? "SD" : "SL"});

    if (accepted) {
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(ui->agcCheckBox->isChecked());
        QVERIFY(ui->awbCheckBox->isChecked());
        QVERIFY(!ui->ngCheckBox->isChecked());
        QVERIFY(!ui->ctCheckBox->isChecked());
        QCOMPARE(ui->brightnessSlider->value(), 0);
        QCOMPARE(ui->brightnessValue->text(), QStringLiteral("0"));
        QCOMPARE(ui->contrastSlider->value(), 0);
        QCOMPARE(ui->regAddressSpinBox->value(), 0);
        QCOMPARE(ui->regValueSpinBox->value(), 0);
        QVERIFY(!ui->StatusCGroupBox->isChecked());
        QCOMPARE(ui->panInputValue->text(), QStringLiteral("0"));
    } else {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, deeply ? QStringLiteral("Sleep Deeply Error") : QStringLiteral("Sleep Lightly Error"));
        QCOMPARE(answerer.seen()[0].text, QStringLiteral("The Trakeye rejected the command"));
        QVERIFY(!ui->agcCheckBox->isChecked());
        QVERIFY(ui->ngCheckBox->isChecked());
        QCOMPARE(ui->brightnessSlider->value(), 64);
        QCOMPARE(ui->regValueSpinBox->value(), 200);
        QVERIFY(ui->StatusCGroupBox->isChecked());
    }
    // Untouched either way.
    QVERIFY(ui->panGroupBox->isChecked());
    QCOMPARE(ui->panDial->value(), 2000);
    QCOMPARE(ui->xMinSpinBox->value(), 20);
    QVERIFY(ui->lineModeCheckBox->isChecked());
    QCOMPARE(ui->newFileNameEdit->text(), QStringLiteral("LOG.TXT"));
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void ConnectionTest::versionQueryFails()
{
    // The session goes through a reset to Open, but the client is not connected, so the version
    // query fails: the label keeps its text and the window still shows the connected display.
    ModalAnswerer answerer;
    CameraSession *session = mainWindow->session();
    session->connected();
    session->resetting();
    session->connected();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("Get Version Error"));
    QCOMPARE(answerer.seen()[0].text, trakeyeResultText(-2));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), QStringLiteral("Trakeye Version 0.00 "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QVERIFY(ui->actionEnd->isEnabled());
}

void ConnectionTest::busyRefusal_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("title");
    // The window is connected in this test, so the begin action acts as Reset and its box carries
    // that title.
    QTest::newRow("reset") << "actionBegin" << "Reset Error";
    QTest::newRow("end") << "actionEnd" << "End Error";
    QTest::newRow("sleep lightly") << "actionSleep_Lightly" << "Sleep Lightly Error";
    QTest::newRow("sleep deeply") << "actionSleep_Deeply" << "Sleep Deeply Error";
}

void ConnectionTest::busyRefusal()
{
    QFETCH(QString, second);
    QFETCH(QString, title);
    connectWindow();
    fake->queueReply("ACK\r");

    // The second action runs from the event loop while the first one waits for the camera.
    QString labelWhileBusy;
    QTimer::singleShot(0, mainWindow.get(), [&] {
        labelWhileBusy = statusBarLabel(mainWindow.get(), "statusLabel")->text();
        mainWindow->findChild<QAction *>(second)->trigger();
    });
    ModalAnswerer answerer;
    ui->actionSleep_Deeply->trigger();

    QCOMPARE(labelWhileBusy, QStringLiteral("Busy "));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, title);
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    QCOMPARE(answerer.seen()[0].buttons, int(QMessageBox::Ok));
    // Only the first action reached the camera, and it completed.
    QCOMPARE(fake->commands(), QStringList{"SD"});
    QVERIFY(serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());

    // A new action can start.
    fake->queueReply("ACK\r");
    ui->actionSleep_Lightly->trigger();
    QCOMPARE(fake->commands(), (QStringList{"SD", "SL"}));
    QCOMPARE(answerer.seen().size(), 1);
}

void ConnectionTest::screenshots()
{
    connectWindow();
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    // Large enough for every page, as on a desktop screen: no scroll bars in the pictures.
    QVERIFY(fitAllPages(mainWindow.get()));
    const QStringList pages = {"viewing", "tracking", "options", "disk"};
    for (int i = 0; i < pages.size(); ++i) {
        ui->tabWidget->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QVERIFY2(saveScreenshot(mainWindow.get(), "mainwindow-" + pages[i]), qPrintable(pages[i]));
    }
}

TRAKEYE_UI_TEST_MAIN(ConnectionTest)
#include "tst_mainwindowconnection.moc"
