// The window as a user lives with it: cancelling a long operation, a pulled cable, the preselected
// port, a port held by another program, the keyboard shortcuts and the pages on a small screen.

#include "cancelclicker.h"
#include "connectedwindow.h"
#include "resulttext.h"
#include "screenshot.h"
#include "simprocess.h"
#include "transferprogress.h"

#include <QAbstractSpinBox>
#include <QInputDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPort>
#include <QTabBar>
#include <QtConcurrent>

class UsabilityTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void cancelBegin();
    void cancelCommand();
    void cancelFrame();
    void cancelDownload();
    void quickCommandShowsNoCancel();
    void cablePulledWhileIdle();
    void cablePulledDuringCommand();
    void virtualCameraHangsUp();
    void lastPortPreselected();
    void portInUse();
    void shortcuts();
    void smallScreen();

private:
    QString advertise(const QString &target, const QString &name);
    // A virtual camera at its real pace, offered in the port dialog; empty when it did not start.
    QString startVirtualCamera(const QString &name);

    std::unique_ptr<ConnectedWindow> connected;
    std::unique_ptr<SimProcess> virtualCamera;
    QStringList links;
};

void UsabilityTest::cleanup()
{
    connected.reset();
    virtualCamera.reset();
    for (const QString &link : links)
        QFile::remove(link);
    links.clear();
}

QString UsabilityTest::advertise(const QString &target, const QString &name)
{
    const QString link = advertiseCamera(target, name);
    if (!link.isEmpty())
        links.append(link);
    return link;
}

QString UsabilityTest::startVirtualCamera(const QString &name)
{
    virtualCamera = std::make_unique<SimProcess>(QStringList{"--name", name}, QStringLiteral("real"));
    return virtualCamera->started() ? advertise(virtualCamera->device, name) : QString();
}

// Begin on a camera that stays silent would take its four attempts; Cancel ends it.
void UsabilityTest::cancelBegin()
{
    FakeCamera fake;
    fake.setAnswerBegin(false);
    const QString link = advertise(fake.portPath(), "silent-camera");
    MainWindow window;
    window.show(); // Cancel shows only on a visible window
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    CancelClicker canceller(&window);
    ui->actionBegin->trigger();

    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(canceller.hasClicked());
    QCOMPARE(canceller.noticeWhenClicked(), "Connecting to " + link + " ...");
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(&window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QCOMPARE(statusBarLabel(&window, "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(!window.findChild<QPushButton *>("cancelButton")->isVisible());
    QVERIFY(!serialPort.isOpen());
    QVERIFY(busyLockFree());
    // The notice passes.
    QTRY_VERIFY_WITH_TIMEOUT(statusBarLabel(&window, "noticeLabel")->text().isEmpty(), 20000);

    // The next Begin connects as usual.
    fake.setAnswerBegin(true);
    answerer.chooseItem(link);
    ui->actionBegin->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->toolTip(), "Connected to " + link);
    cameraEnd();
    serialPort.close();
}

// A card command whose reply never comes would wait out its hour; Cancel ends it, with the status
// poll running beside it, and neither tells of an error.
void UsabilityTest::cancelCommand()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    Ui_MainWindow *ui = connected->ui;
    window->show();
    ModalAnswerer answerer;
    Trakeye_disk_space_t space{};
    CancelClicker canceller(window);
    const bool ok = runAction(window, QtConcurrent::run(cameraDiskSpace, &space), "Disk Space Error");
    QVERIFY(!ok);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(connected->fake->commands(), QStringList{"DS"});
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QVERIFY(!ui->Options->isEnabled());
    QVERIFY(busyLockFree());

    answerer.clear();
    answerer.chooseItem(connected->link);
    ui->actionBegin->trigger();
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Connected "));
}

// A full frame takes half a minute on the line (here from the virtual camera at its real pace);
// Cancel ends it, and its progress goes with it.
void UsabilityTest::cancelFrame()
{
    const QString link = startVirtualCamera("frame-test");
    QVERIFY(!link.isEmpty());
    MainWindow window;
    window.show();
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    CancelClicker canceller(&window);
    ui->actionSend_Frame->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(&window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QVERIFY(!window.findChild<TransferProgress *>()->isVisible());
    QVERIFY(busyLockFree());
}

// A card file of 1 MiB takes most of a minute; Cancel ends the download and leaves no copy.
void UsabilityTest::cancelDownload()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    Ui_MainWindow *ui = connected->ui;
    window->show();
    ModalAnswerer answerer;
    connected->fake->queueReply("ACK\r \"BIG.BIN     \" _____A 1048576\r:");
    ui->LSPushButton->click();
    QCOMPARE(ui->diskView->topLevelItemCount(), 1);
    connected->fake->queueReply("ACK\r"); // and then the bytes never come
    CancelClicker canceller(window);
    window->diskPage()->itemActivated(ui->diskView->topLevelItem(0), 0);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(connected->fake->commands().last().left(2), QStringLiteral("PR"));
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QVERIFY(!window->findChild<TransferProgress *>()->isVisible());
    QVERIFY(busyLockFree());
}

void UsabilityTest::quickCommandShowsNoCancel()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    window->show();
    bool offered = false;
    QTimer look;
    connect(&look, &QTimer::timeout, window, [&] { offered |= window->findChild<QPushButton *>("cancelButton")->isVisible(); });
    look.start(10);
    connected->fake->queueReply(FakeCamera::Reply{{"ACK\r:", 300}});
    connected->ui->ngCheckBox->click();
    look.stop();
    QVERIFY(!offered);
    QVERIFY(connected->ui->ngCheckBox->isChecked());
    QVERIFY(statusBarLabel(window, "noticeLabel")->text().isEmpty());
}

void UsabilityTest::cablePulledWhileIdle()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    ModalAnswerer answerer;
    connected->fake->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "), 20000);
    QVERIFY2(statusBarLabel(window, "noticeLabel")->text().startsWith("Camera disconnected: "),
             qPrintable(statusBarLabel(window, "noticeLabel")->text()));
    QVERIFY(statusBarLabel(window, "noticeLabel")->text().size() > QString("Camera disconnected: ").size());
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(!serialPort.isOpen());
}

void UsabilityTest::cablePulledDuringCommand()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    ModalAnswerer answerer;
    // The disk information comes in part; then the cable goes.
    connected->fake->queueReply(FakeCamera::Reply{{"ACK\r", 0}});
    QTimer::singleShot(0, window, [this] {
        connected->fake->waitForCommands(1);
        connected->fake->hangUp();
    });
    Trakeye_disk_information_t information{};
    QVERIFY(!runAction(window, QtConcurrent::run(cameraDiskInformation, &information),
                                       "Disk Information Error"));
    // The operation's own box first, then the disconnected display.
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Disk Information Error"));
    QCOMPARE(answerer.boxes().at(0).text, CameraSession::lostNotice()); // the port went away, told as such
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY(statusBarLabel(window, "noticeLabel")->text().startsWith("Camera disconnected: "));
}

// The virtual camera's pulled cable, with the status poll running: one message, then the
// disconnected display.
void UsabilityTest::virtualCameraHangsUp()
{
    const QString link = startVirtualCamera("hangup-test");
    QVERIFY(!link.isEmpty());

    MainWindow window;
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    QVERIFY(window.optionsPage()->statusPollActive());
    virtualCamera->process.write("hangup 0\n");
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "), 20000);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Get Status Update Error"));
    QVERIFY(statusBarLabel(&window, "noticeLabel")->text().startsWith("Camera disconnected: "));
}

void UsabilityTest::lastPortPreselected()
{
    FakeCamera first, second;
    const QString firstLink = advertise(first.portPath(), "camera-a");
    const QString secondLink = advertise(second.portPath(), "camera-b-with-a-long-name-to-show-whole");
    MainWindow window;
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    ModalAnswerer answerer;
    answerer.chooseItem(secondLink);
    ui->actionBegin->trigger();
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Connected "));
    QList<ModalAnswerer::Seen> seen = answerer.seen();
    QCOMPARE(seen.size(), 1);
    const int firstIndex = seen[0].items.indexOf(firstLink);
    QVERIFY(firstIndex >= 0);
    QCOMPARE(seen[0].current, firstLink); // the first virtual camera
    // Wide enough for the longest name.
    QVERIFY(seen[0].width > QFontMetrics(window.font()).horizontalAdvance(secondLink));
    ui->actionEnd->trigger();

    // The next dialog offers the port of the last connection.
    answerer.clear();
    ui->actionBegin->trigger(); // cancelled: no choice queued
    QCOMPARE(answerer.seen().value(0).current, secondLink);

    // A port that is gone leaves the first virtual camera chosen.
    QFile::remove(secondLink);
    answerer.clear();
    ui->actionBegin->trigger();
    QCOMPARE(answerer.seen().value(0).current, firstLink);
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
}

// Another program holds the port: the details say so and name it, instead of a permission hint.
void UsabilityTest::portInUse()
{
    FakeCamera fake;
    const QString link = advertise(fake.portPath(), "held-camera");
    QSerialPort holder; // takes the device's lock file and opens it exclusively
    holder.setPortName(link);
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));

    MainWindow window;
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    MainWindowTest::ui(&window)->actionBegin->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Seen box = answerer.boxes().at(0);
    QCOMPARE(box.title, QStringLiteral("Begin Error"));
    QCOMPARE(box.text, QStringLiteral("Unable to open Selected Serial Port"));
    QVERIFY2(box.detailText.startsWith(link + ": The port is in use by "), qPrintable(box.detailText));
    const QString self = QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid());
    QVERIFY2(box.detailText.contains(self), qPrintable(box.detailText));
    QVERIFY2(!box.detailText.contains("dialout"), qPrintable(box.detailText));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(&window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
}

void UsabilityTest::shortcuts()
{
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalAnswerer answerer;
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier); // Begin: the port dialog opens
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).kind, QStringLiteral("input"));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Select a Serial Port"));
}

// On a 1366 x 768 screen every control of every page can be scrolled into view inside its page,
// with the tab bar in view.
void UsabilityTest::smallScreen()
{
    connected = std::make_unique<ConnectedWindow>();
    QVERIFY2(connected->connect(), qPrintable(connected->failure));
    MainWindow *window = connected->window.get();
    Ui_MainWindow *ui = connected->ui;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The first show keeps the window within the screen's available area.
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(window->width() <= available.width() && window->height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));

    // 1366 x 768 less a panel and the window's frame.
    window->resize(1366 - 16, 768 - 32 - 48);
    QCoreApplication::processEvents();
    const QStringList pages = {"Viewing", "Tracking", "Options", "Disk"};
    for (int i = 0; i < pages.size(); ++i) {
        ui->tabWidget->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QVERIFY(ui->tabWidget->tabBar()->isVisible());
        QVERIFY(window->rect().contains(ui->tabWidget->tabBar()->mapTo(window, ui->tabWidget->tabBar()->rect().bottomRight())));
        auto *scroller = window->findChild<QScrollArea *>(pages[i] + "ScrollArea");
        QVERIFY(scroller);
        const QRect visible = scroller->viewport()->rect();
        for (QWidget *control : scroller->widget()->findChildren<QWidget *>()) {
            if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") || !control->isVisibleTo(window)
                || !(qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSpinBox *>(control)
                     || qobject_cast<QAbstractSlider *>(control) || qobject_cast<QComboBox *>(control)))
                continue;
            // Scroll the page so that the whole control shows, as far as the scroll bars go.
            const QPoint at = control->mapTo(scroller->widget(), QPoint(0, 0));
            scroller->verticalScrollBar()->setValue(at.y() + control->height() - visible.height());
            scroller->horizontalScrollBar()->setValue(at.x() + control->width() - visible.width());
            const QRect place(control->mapTo(scroller->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(visible.contains(place), qPrintable(pages[i] + ": " + control->objectName()));
        }
        scroller->verticalScrollBar()->setValue(0);
        saveScreenshot(window, "small-screen-" + pages[i].toLower());
    }
}

TRAKEYE_UI_TEST_MAIN(UsabilityTest)
#include "tst_mainwindowusability.moc"
