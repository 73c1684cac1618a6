// The status monitor against the pseudo-terminal camera: the order of the eight queries and the
// label each answer lands in, stopping the poll by unchecking its box or by an action that must not
// overlap it, a failing query and a pulled cable; and, against the virtual camera, settings run
// between the poll's queries.

#include "connectedwindow.h"
#include "resulttext.h"
#include "screenshot.h"
#include "simprocess.h"

#include <QGroupBox>
#include <QLabel>
#include <QtConcurrent>

class StatusTest : public QObject, private OptionsWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollsInOrder();
    void uncheckWaitsForQueryInFlight();
    void failingQueryStopsPoll_data();
    void failingQueryStopsPoll();
    void actionStopsPollFirst_data();
    void actionStopsPollFirst();
    void busyRefusalPutsBoxBack();
    void settingsRunBetweenQueries();

private:
    void clickStatusBox() { QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space); }
    QLabel *labelOf(const QString &command) const;
};

void StatusTest::init()
{
    QVERIFY2(connectWindow(), qPrintable(connected->failure));
}

void StatusTest::cleanup()
{
    disconnectWindow();
}

QLabel *StatusTest::labelOf(const QString &command) const
{
    const QMap<QString, QLabel *> labels{
        {"GB", ui->userButtonStateValue},   {"GD", ui->userButtonDurationValue}, {"GP", ui->userButtonPressedValue},
        {"GR", ui->userButtonReleasedValue}, {"PI", ui->panInputValue},          {"TI", ui->tiltInputValue},
        {"GS 0", ui->panServoPositionValue}, {"GS 1", ui->tiltServoPositionValue}};
    return labels.value(command);
}

static QByteArray valueReply(int value)
{
    return "ACK\r" + QByteArray::number(value) + "\r:";
}

void StatusTest::pollsInOrder()
{
    // Query i is answered with 100 + i, so every label tells which answer it shows.
    for (int i = 0; i < 200; ++i)
        fake->queueReply(valueReply(100 + i));
    ModalAnswerer answerer;
    clickStatusBox();
    QVERIFY(window->optionsPage()->statusPollActive());
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
    QTRY_VERIFY_WITH_TIMEOUT(fake->commands().size() >= 12, 20000);
    clickStatusBox();
    QVERIFY(!window->optionsPage()->statusPollActive());
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(answerer.boxes().isEmpty());

    const QStringList cycle{"GB", "GD", "GP", "GR", "PI", "TI", "GS 0", "GS 1"};
    const QStringList commands = fake->commands();
    for (int i = 0; i < commands.size(); ++i)
        QCOMPARE(commands.at(i), cycle.at(i % cycle.size()));
    // Each label shows the last answer to its query; the query in flight was answered too.
    for (const QString &query : cycle)
        QCOMPARE(labelOf(query)->text(), QString::number(100 + commands.lastIndexOf(query)));

    // No query follows once the poll has stopped.
    QVERIFY(lineSettled(*fake));
    QCOMPARE(fake->commands().size(), commands.size());
}

void StatusTest::uncheckWaitsForQueryInFlight()
{
    fake->queueReply(FakeCamera::Reply{{valueReply(1), 400}});
    clickStatusBox();
    QVERIFY(fake->waitForCommands(1));
    clickStatusBox(); // returns once the answer in flight has been shown
    QCOMPARE(ui->userButtonStateValue->text(), QStringLiteral("1"));
    QCOMPARE(fake->commands(), QStringList{"GB"});
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
}

void StatusTest::failingQueryStopsPoll_data()
{
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<int>("code");
    QTest::newRow("camera rejects") << false << -3;
    QTest::newRow("cable pulled") << true << -9;
}

void StatusTest::failingQueryStopsPoll()
{
    QFETCH(bool, hangUp);
    QFETCH(int, code);

    for (int i = 0; i < 3; ++i)
        fake->queueReply(valueReply(7));
    if (hangUp)
        fake->queueReply(FakeCamera::Reply{{"AC", 0}});
    else
        fake->queueReply("NCK\r:");
    ModalAnswerer answerer;
    clickStatusBox();
    if (hangUp) {
        // The poll's queries are started on this thread, so wait with its events running.
        QTRY_VERIFY_WITH_TIMEOUT(fake->commands().size() >= 4, 20000);
        fake->hangUp();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window->optionsPage()->statusPollActive(), 20000);
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Get Status Update Error"));
    QCOMPARE(answerer.boxes().at(0).text, trakeyeResultText(code));
    QCOMPARE(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "));
    if (!hangUp) {
        // The labels keep what was shown.
        QCOMPARE(ui->userButtonStateValue->text(), QStringLiteral("7"));
        QCOMPARE(ui->userButtonReleasedValue->text(), QStringLiteral("0"));
        QCOMPARE(fake->commands().size(), 4);
        return;
    }
    // After the pulled cable's one message the window is disconnected at once, and says why.
    QCOMPARE(statusBarLabel(window, "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(window, "noticeLabel")->text(), CameraSession::lostNotice());
    QVERIFY(!ui->Options->isEnabled());
    QVERIFY(!window->optionsPage()->statusPollActive());
}

void StatusTest::actionStopsPollFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command"); // the action's first command after the poll's last query
    QTest::newRow("reset") << "actionBegin" << QByteArray() << "RS";
    QTest::newRow("end") << "actionEnd" << QByteArray() << "";
    QTest::newRow("sleep lightly") << "actionSleep_Lightly" << QByteArray("ACK\r") << "SL";
    QTest::newRow("sleep deeply") << "actionSleep_Deeply" << QByteArray("ACK\r") << "SD";
}

void StatusTest::actionStopsPollFirst()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);

    // The poll's query is answered late; the action must wait for that answer before it sends.
    fake->queueReply(FakeCamera::Reply{{valueReply(5), 400}});
    if (!reply.isEmpty())
        fake->queueReply(reply);
    clickStatusBox();
    QVERIFY(fake->waitForCommands(1));
    ModalAnswerer answerer;
    window->findChild<QAction *>(action)->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    // The late answer was shown before the action went on, so the action's own display (the
    // control reset, or waking from sleep) has cleared it, not the other way round.
    QVERIFY(!window->runner()->backgroundExchangeInFlight()); // the answer was handled, and shown first
    QCOMPARE(ui->userButtonStateValue->text(), QStringLiteral("0"));
    QVERIFY(!window->optionsPage()->statusPollActive());
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    const QStringList commands = fake->commands();
    QCOMPARE(commands.value(0), QStringLiteral("GB"));
    for (const QString &later : commands.mid(1))
        QVERIFY2(labelOf(later) == nullptr, qPrintable(commands.join(' ')));
    if (!command.isEmpty())
        QVERIFY2(commands.mid(1).contains(command), qPrintable(commands.join(' ')));
}

void StatusTest::busyRefusalPutsBoxBack()
{
    ModalAnswerer answerer;
    QVERIFY(busyMutex.tryLock());
    clickStatusBox();
    busyMutex.unlock();
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QVERIFY(!window->optionsPage()->statusPollActive());
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Get Status Update Error"));
    QVERIFY(fake->written().isEmpty());

    // And while polling, a refused uncheck leaves the poll running.
    for (int i = 0; i < 200; ++i)
        fake->queueReply(valueReply(3));
    clickStatusBox();
    QVERIFY(busyMutex.tryLock());
    clickStatusBox();
    busyMutex.unlock();
    QVERIFY(ui->StatusCGroupBox->isChecked());
    QVERIFY(window->optionsPage()->statusPollActive());
    const int sent = fake->commands().size();
    QTRY_VERIFY(fake->commands().size() > sent + 2);
    clickStatusBox();
    QVERIFY(!window->optionsPage()->statusPollActive());
}

// Against the virtual camera, which answers every command: settings clicked while the poll runs
// are sent between its queries, and both go on working.
void StatusTest::settingsRunBetweenQueries()
{
    disconnectWindow();
    SimProcess sim({"--name", "status-test", "--press"}, QStringLiteral("real"));
    QVERIFY(sim.started());
    const QString link = advertiseCamera(sim.device, QStringLiteral("virtual-camera"));
    QVERIFY(!link.isEmpty());

    MainWindow mainWindow;
    ui = MainWindowTest::ui(&mainWindow);
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    // The pressed button and the servos at their centre show up.
    QTRY_COMPARE_WITH_TIMEOUT(ui->userButtonStateValue->text(), QStringLiteral("1"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(ui->panServoPositionValue->text(), QStringLiteral("1500"), 20000);
    for (QAbstractButton *box : QList<QAbstractButton *>{ui->ngCheckBox, ui->hmCheckBox, ui->ngCheckBox}) {
        // The held button's duration grows at each round of the poll.
        const QString duration = ui->userButtonDurationValue->text();
        box->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui->userButtonDurationValue->text() != duration, 20000);
    }
    ui->brightnessSlider->setValue(40);
    ui->brightnessApplyPushButton->click();
    QVERIFY(!ui->ngCheckBox->isChecked());
    QVERIFY(ui->hmCheckBox->isChecked());

    // The page with the poll running, for a look by eye.
    ui->tabWidget->setCurrentWidget(ui->Options);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QVERIFY(fitAllPages(&mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(ui->userButtonDurationValue->text() != "0", 20000);
    QVERIFY(saveScreenshot(&mainWindow, QStringLiteral("options-status-poll")));
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    QVERIFY(!mainWindow.optionsPage()->statusPollActive());
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(mainWindow.cameraSettings()->accepted().lastBrightness, 40);

    ui->actionEnd->trigger();
    QVERIFY(answerer.boxes().isEmpty());
    sim.stop();
    QFile::remove(link);
}

TRAKEYE_UI_TEST_MAIN(StatusTest)
#include "tst_mainwindowstatus.moc"
