// Closing the window while a camera operation is in flight: no crash, no hang, no box, and the
// operation ends at once because the port is closed under it.

#include "connectedwindow.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <memory>

class CloseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void destroyWithQueryInFlight();
    void closeDuringCommand();
    void closeWhilePolling_data();
    void closeWhilePolling();

private:
    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    QString link;
};

void CloseTest::init()
{
    fake = std::make_unique<FakeCamera>("1.02");
    link = advertiseCamera(fake->portPath());
    QVERIFY(!link.isEmpty());
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
    const QString failure = beginThroughDialog(mainWindow.get(), link);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    fake->clearWritten();
}

void CloseTest::cleanup()
{
    mainWindow.reset();
    cameraEnd();
    serialPort.close();
    fake.reset();
    QFile::remove(link);
}

void CloseTest::destroyWithQueryInFlight()
{
    // A status query the camera never answers is in flight when the window goes away.
    ModalAnswerer answerer;
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    QVERIFY(fake->waitForCommands(1, 10000));
    QCOMPARE(fake->commands(), QStringList{"GB"});
    QVERIFY(mainWindow->runner()->backgroundExchangeInFlight());

    mainWindow.reset();
    // The query has ended with the window, which showed no box of it.
    QCOMPARE(CommandRunner::pool()->activeThreadCount(), 0);
    QVERIFY(cameraMutex.tryLock());
    cameraMutex.unlock();
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(!serialPort.isOpen());
}

void CloseTest::closeDuringCommand()
{
    // As in the program: the event loop runs, a reset waits for a camera that stays silent, and
    // the user closes the window. Quitting ends the nested wait; the action must not wait out the
    // camera's time budget nor show a box, and the program's loop returns.
    fake->setAnswerBegin(false);
    ModalAnswerer answerer;
    mainWindow->show();
    QTimer::singleShot(0, ui->actionBegin, &QAction::trigger);
    QTimer watch;
    connect(&watch, &QTimer::timeout, mainWindow.get(), [&] {
        if (!fake->commands().isEmpty()) {
            watch.stop();
            mainWindow->close();
        }
    });
    watch.start(10);
    QTimer deadline; // a hang fails here rather than at the ctest time-out
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    deadline.start(60000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(answerer.seen().isEmpty());
    // The reset's four attempts send three resets each; closing the port cut it short.
    QVERIFY2(fake->commands().size() < 12, qPrintable(fake->commands().join(' ')));
    QVERIFY(!serialPort.isOpen());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
    mainWindow.reset();
}

void CloseTest::closeWhilePolling_data()
{
    QTest::addColumn<bool>("unchecking");
    QTest::newRow("query in flight") << false;
    QTest::newRow("unchecking waits for the query") << true;
}

void CloseTest::closeWhilePolling()
{
    // The status poll runs and its query gets no answer; the user closes the window, in the
    // middle of unchecking the box in the second case.
    QFETCH(bool, unchecking);
    ModalAnswerer answerer;
    mainWindow->show();
    ui->tabWidget->setCurrentWidget(ui->Options);
    QTimer::singleShot(0, ui->StatusCGroupBox, [this] { QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space); });
    QTimer watch;
    connect(&watch, &QTimer::timeout, mainWindow.get(), [&] {
        if (fake->commands().isEmpty())
            return;
        watch.stop();
        if (unchecking) {
            QTimer::singleShot(50, mainWindow.get(), [this] { mainWindow->close(); });
            QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
        } else {
            mainWindow->close();
        }
    });
    watch.start(10);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    deadline.start(60000);
    QCOMPARE(QApplication::exec(), 0);

    mainWindow.reset();
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!serialPort.isOpen());
    QVERIFY(busyLockFree());
    QCOMPARE(fake->commands().value(0), QStringLiteral("GB"));
}

TRAKEYE_UI_TEST_MAIN(CloseTest)
#include "tst_mainwindowclose.moc"
