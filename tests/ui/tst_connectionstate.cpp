// The connection's life as the user sees it, against the pseudo-terminal test camera: a pulled
// cable in every stream mode, in a chained action and while idle gives one message; Cancel at
// every step of a chained action stops it there, with nothing more sent; a virtual camera that
// died after the port list was made is never written to; the port dialog's first choice; and the
// texts of a lost port and of a card name that cannot be sent.

#include "appsettings.h"
#include "cancelclicker.h"
#include "diskfixture.h"
#include "imagefiles.h"
#include "settingsprofile.h"
#include "steptest.h"
#include "trackingpage.h"
#include "tuningview.h"

#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString profileFile;
QString answerProfileFile(QWidget *, const QString &, const QString &, const QString &)
{
    return profileFile;
}
} // namespace

class ConnectionStateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pulledCableDuringStream_data();
    void pulledCableDuringStream();
    void pulledCableInChainedAction_data();
    void pulledCableInChainedAction();
    void pulledCableWhileIdle();
    void cancelAtEachStep_data();
    void cancelAtEachStep();
    void deadCameraNotWrittenTo();
    void preselectsLikelyCamera();
    void unsendableCardName();

private:
    void selectPicture();
    // Track Selection (thresholds, then the bitmap), a dump (then the listing) or a card command
    // (then the listing), as the user starts it.
    void runChainedAction(const QString &action);
    // The camera answers the first `answered` commands of `action`; a settings file to load.
    // Empty, or why the file could not be written.
    QString prepareChainedAction(const QString &action, int answered);
    void expectLostPortDisplay();

    std::unique_ptr<DiskFixture> camera;
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    FakeCamera *fake = nullptr;
    QTemporaryDir folder;
};

void ConnectionStateTest::init()
{
    camera = std::make_unique<DiskFixture>();
    camera->connectWindow();
    window = camera->window.get();
    ui = camera->ui;
    fake = camera->fake.get();
    window->show(); // Cancel shows only on a visible window
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void ConnectionStateTest::cleanup()
{
    setOpenImageFileAsker(nullptr);
    camera.reset();
}

QString ConnectionStateTest::prepareChainedAction(const QString &action, int answered)
{
    if (action == QLatin1String("track selection"))
        selectPicture(); // opened before the file dialogs answer with the settings file
    for (int i = 0; i < answered; ++i)
        fake->queueReply(i == 0 && action == QLatin1String("step test") ? "ACK\r1500\r:" : "ACK\r:");
    profileFile = folder.filePath(QStringLiteral("settings.json"));
    setOpenImageFileAsker(answerProfileFile);
    QString error;
    if (!SettingsProfile().save(profileFile, &error) && error.isEmpty())
        error = QStringLiteral("cannot write ") + profileFile;
    return error;
}

// A 40 x 30 frame with a 20 x 10 selection on it, ready for Track Selection.
void ConnectionStateTest::selectPicture()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(100, 60, 30));
    QVERIFY(openPicture(window, QPixmap::fromImage(picture)));
    QPainterPath area;
    area.addRect(10, 10, 20, 10);
    imageScene(window)->setSelectionArea(area, QTransform());
    window->viewingPage()->changedSelection();
    QVERIFY(ui->trackSelectionButton->isEnabled());
}

void ConnectionStateTest::runChainedAction(const QString &action)
{
    if (action == QLatin1String("track selection")) {
        ui->trackSelectionButton->click();
    } else if (action == QLatin1String("dump")) {
        ui->actionDump_Frame->trigger();
    } else if (action == QLatin1String("load settings")) {
        window->findChild<QAction *>(QStringLiteral("actionLoad_Settings"))->trigger();
    } else if (action == QLatin1String("step test")) {
        window->trackingPage()->findChild<TuningView *>()->stepTestButton()->click();
    } else if (action == QLatin1String("live view")) {
        ui->sfHResComboBox->setCurrentIndex(3);
        ui->sfVResComboBox->setCurrentIndex(3);
        window->findChild<QPushButton *>(QStringLiteral("liveViewButton"))->click();
    } else {
        ui->newFolderNameEdit->setText(QStringLiteral("NEWDIR"));
        ui->MKPushButton->click();
    }
}

void ConnectionStateTest::expectLostPortDisplay()
{
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "), 10000);
    QCOMPARE(statusBarLabel(window, "noticeLabel")->text(), CameraSession::lostNotice());
    // The system's own words stay within reach, in the notice's tool-tip.
    QVERIFY(!statusBarLabel(window, "noticeLabel")->toolTip().isEmpty());
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void ConnectionStateTest::pulledCableDuringStream_data()
{
    // The start button, the mode check box ticked first (or none), and the title of the one box:
    // the stream the user started.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("track color") << "TCStartPushButton" << "" << "Track Color Error";
    QTest::newRow("track window") << "TWStartPushButton" << "" << "Track Window Error";
    QTest::newRow("get mean") << "GMStartPushButton" << "" << "Get Mean Error";
    QTest::newRow("get histogram") << "GHStartPushButton" << "" << "Get Histogram Error";
    QTest::newRow("line mode") << "TCStartPushButton" << "lineModeCheckBox" << "Track Color Error";
    QTest::newRow("switching mode") << "GMStartPushButton" << "switchingModeCheckBox" << "Get Mean Error";
    QTest::newRow("poll mode") << "TCStartPushButton" << "pollModeCheckBox" << "Track Color Error";
}

void ConnectionStateTest::pulledCableDuringStream()
{
    QFETCH(QString, start);
    QFETCH(QString, mode);
    QFETCH(QString, title);
    ModalAnswerer answerer;
    if (!mode.isEmpty()) {
        fake->queueReply("ACK\r:");
        window->findChild<QAbstractButton *>(mode)->click();
        QVERIFY(answerer.boxes().isEmpty());
    }
    fake->queueReply("ACK\r"); // the stream starts; its packets never come
    window->findChild<QAbstractButton *>(start)->click();
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(window->trackingPage()->streamRunning());
    fake->hangUp();
    expectLostPortDisplay();
    // One box, telling of the lost port; the stream's idle step is not sent to it.
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, title);
    QCOMPARE(answerer.boxes()[0].text, CameraSession::lostNotice());
    QVERIFY(!window->trackingPage()->streamRunning());
}

void ConnectionStateTest::pulledCableInChainedAction_data()
{
    // The action, how many of its commands are answered before the cable goes, and its one box.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QString>("title");
    QTest::newRow("track selection, thresholds") << "track selection" << 0 << "Tracking Parameters Apply Error";
    QTest::newRow("track selection, bitmap") << "track selection" << 1 << "Send Bitmap Error";
    QTest::newRow("dump, dump") << "dump" << 0 << "Dump Frame Error";
    QTest::newRow("dump, listing") << "dump" << 1 << "List Directory Error";
    QTest::newRow("card command, command") << "card command" << 0 << "New Folder Error";
    QTest::newRow("card command, listing") << "card command" << 1 << "List Directory Error";
    // A settings file, Live View and the step test tell a lost port under their own name, whichever
    // of their steps met it.
    QTest::newRow("load settings, first") << "load settings" << 0 << "Load Settings Error";
    QTest::newRow("load settings, fourth") << "load settings" << 3 << "Load Settings Error";
    QTest::newRow("live view, frame") << "live view" << 0 << "Live View Error";
    QTest::newRow("step test, servo read") << "step test" << 0 << "Step Test Error";
    QTest::newRow("step test, automatic off") << "step test" << 1 << "Step Test Error";
    QTest::newRow("step test, gains") << "step test" << 3 << "Step Test Error";
    QTest::newRow("step test, stream") << "step test" << 5 << "Step Test Error";
}

void ConnectionStateTest::pulledCableInChainedAction()
{
    QFETCH(QString, action);
    QFETCH(int, answered);
    QFETCH(QString, title);
    const QString notWritten = prepareChainedAction(action, answered);
    QVERIFY2(notWritten.isEmpty(), qPrintable(notWritten));
    ModalAnswerer answerer;
    answerer.chooseItem(QStringLiteral("50"));
    // The cable goes once the unanswered step has been sent.
    QTimer puller;
    connect(&puller, &QTimer::timeout, window, [&] {
        if (fake->commands().size() > answered) {
            puller.stop();
            fake->hangUp();
        }
    });
    puller.start(10);
    runChainedAction(action);
    expectLostPortDisplay();
    QVERIFY(!window->trackingPage()->findChild<StepTest *>()->isRunning());
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, title);
    if (action == QLatin1String("load settings") || action == QLatin1String("step test") || action == QLatin1String("live view"))
        QCOMPARE(answerer.boxes()[0].text, CameraSession::lostNotice());
    QCOMPARE(fake->commands().size(), answered + 1);
}

void ConnectionStateTest::pulledCableWhileIdle()
{
    ModalAnswerer answerer;
    fake->hangUp();
    expectLostPortDisplay();
    QVERIFY(answerer.boxes().isEmpty());
}

void ConnectionStateTest::cancelAtEachStep_data()
{
    // The action and how many of its commands are answered before the one that is cancelled.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answered");
    QTest::newRow("track selection, thresholds") << "track selection" << 0;
    QTest::newRow("track selection, bitmap") << "track selection" << 1;
    QTest::newRow("dump, dump") << "dump" << 0;
    QTest::newRow("dump, listing") << "dump" << 1;
    QTest::newRow("card command, command") << "card command" << 0;
    QTest::newRow("card command, listing") << "card command" << 1;
}

void ConnectionStateTest::cancelAtEachStep()
{
    QFETCH(QString, action);
    QFETCH(int, answered);
    const QString notWritten = prepareChainedAction(action, answered);
    QVERIFY2(notWritten.isEmpty(), qPrintable(notWritten));
    ModalAnswerer answerer;
    answerer.chooseItem(QStringLiteral("50"));
    // Cancel as soon as the camera has received the step's command: before the step's own
    // one-second budget could end it (the button shows after a second; its click is the same).
    CancelClicker canceller(window, [&] { return fake->commands().size() >= answered + 1; },
                            CancelClicker::Moment::WhenReadyOnly);
    runChainedAction(action);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title));
    QCOMPARE(statusBarLabel(window, "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY(busyLockFree());
    // Nothing after the cancelled step went out.
    QVERIFY(lineSettled(*fake));
    QCOMPARE(fake->commands().size(), answered + 1);
}

// The dialog lists a live virtual camera; the camera dies before the user picks it. Opening
// checks the link again: the pick is refused, and not one byte reaches the terminal behind it.
void ConnectionStateTest::deadCameraNotWrittenTo()
{
    camera.reset();
    FakeCamera target;
    QDir().mkpath(virtualPortFolder());
    const QString link = advertiseCamera(target.portPath(), QStringLiteral("dying-camera"));
    const QString lockPath = virtualPortFolder() + QStringLiteral("/.dying-camera.lock");
    int lock = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    QVERIFY(::fcntl(lock, F_OFD_SETLK, &whole) == 0);
    MainWindow fresh;
    QStringList seenBoxes;
    bool listed = false;
    QTimer dialogs;
    connect(&dialogs, &QTimer::timeout, &fresh, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool() || !modal->isVisible())
            return;
        modal->setProperty("answered", true);
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            listed = input->comboBoxItems().contains(link);
            ::close(lock); // the camera dies while the dialog is open
            lock = -1;
            input->setTextValue(link);
            input->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seenBoxes << box->text();
            box->accept();
        }
    });
    dialogs.start(20);
    MainWindowTest::ui(&fresh)->actionBegin->trigger();
    dialogs.stop();
    QVERIFY(listed);
    QCOMPARE(seenBoxes, QStringList{"Unable to open Selected Serial Port"});
    QCOMPARE(statusBarLabel(&fresh, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY(lineSettled(target));
    QVERIFY(target.written().isEmpty());
    if (lock >= 0)
        ::close(lock);
    QFile::remove(link);
    QFile::remove(lockPath);
}

// With no port remembered, the dialog offers the first virtual camera or USB serial port, not the
// machine's own serial ports listed before it; with none such, the first port.
void ConnectionStateTest::preselectsLikelyCamera()
{
    camera.reset();
    newAppSettings()->remove(QStringLiteral("connection/lastPort"));
    setSystemPortLister([] { return QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyS1")}; });
    FakeCamera target;
    const QString link = advertiseCamera(target.portPath(), QStringLiteral("some-camera"));
    for (const bool withCamera : {true, false}) {
        if (!withCamera)
            QFile::remove(link);
        MainWindow fresh;
        ModalAnswerer answerer; // cancels the dialog
        MainWindowTest::ui(&fresh)->actionBegin->trigger();
        const QList<ModalAnswerer::Seen> seen = answerer.seen();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].items.first(), QStringLiteral("ttyS0"));
        QCOMPARE(seen[0].current, withCamera ? link : QStringLiteral("ttyS0"));
    }
    setSystemPortLister(nullptr);
}

// A card name with a control character, as a camera's listing may hold, cannot be sent back: the
// box says so and nothing is sent.
void ConnectionStateTest::unsendableCardName()
{
    camera->list({DiskFixture::entryLine("BAD\x01NAME.TXT", "_____A", "12")});
    QTreeWidgetItem *row = ui->diskView->topLevelItem(0);
    QVERIFY(row);
    ui->diskView->setCurrentItem(row);
    ModalAnswerer answerer;
    ui->RMPushButton->click();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Remove Entry Error"));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("The name holds characters that cannot be sent to the camera."));
    QVERIFY(lineSettled(*fake));
    QVERIFY(fake->commands().isEmpty());
    QVERIFY(busyLockFree());
}

TRAKEYE_UI_TEST_MAIN(ConnectionStateTest)
#include "tst_connectionstate.moc"
