// The window on a machine with one CPU: the whole test program is pinned to one CPU before the
// application starts, so Qt's global thread pool has one thread, as on a small board computer.
// While a frame arrives, and while the status poll runs beside a card command, the window keeps
// answering: its event loop is never held for more than half a second.

#include "appsettings.h"
#include "diskfixture.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <sched.h>

class OneCpuTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersWhileFrameArrives();
    void answersWhilePollRunsBesideCommand();

private:
    // Counts the longest pause of the event loop from now on, and keeps the window painting.
    void startWatching();
    qint64 longestPauseMs() const { return longest; }

    std::unique_ptr<DiskFixture> camera;
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    FakeCamera *fake = nullptr;
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
};

void OneCpuTest::initTestCase()
{
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 1);
}

void OneCpuTest::init()
{
    camera = std::make_unique<DiskFixture>();
    camera->connectWindow();
    window = camera->window.get();
    ui = camera->ui;
    fake = camera->fake.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void OneCpuTest::cleanup()
{
    ticker.stop();
    ticker.disconnect();
    camera.reset();
}

void OneCpuTest::startWatching()
{
    clock.start();
    lastTick = 0;
    longest = 0;
    connect(&ticker, &QTimer::timeout, window, [this] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        window->repaint(); // every widget painted now, the progress bar among them
    });
    ticker.start(20);
}

void OneCpuTest::answersWhileFrameArrives()
{
    // An 80 x 60 frame whose columns come one every 40 ms (3.2 s in all).
    FakeCamera::Reply parts{{"ACK\r", 0}};
    for (int x = 0; x < 80; ++x)
        parts.append({"DAT: " + QByteArray(2 * 60, '\x1f') + "\r", 40});
    parts.append({":", 0});
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    fake->queueReply(parts);
    ModalAnswerer answerer;
    startWatching();
    QTimer::singleShot(0, ui->actionSend_Frame, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(!fake->commands().isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusBarLabel(window, "statusLabel")->text(), QStringLiteral("Ready "), 20000);
    ticker.stop();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(frameLayer(window)->pixmap().size(), QSize(80, 60));
    qInfo("longest pause of the event loop while the frame arrived: %lld ms", longestPauseMs());
    QVERIFY2(longestPauseMs() < 500, qPrintable(QString::number(longestPauseMs())));
}

void OneCpuTest::answersWhilePollRunsBesideCommand()
{
    // Every query and register read is answered at once; the poll runs six full rounds of its
    // eight queries, with a register read between its queries before each round.
    for (int i = 0; i < 2000; ++i)
        fake->queueReply("ACK\r7\r:");
    ModalAnswerer answerer;
    ui->tabWidget->setCurrentWidget(ui->Options);
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    QVERIFY(window->optionsPage()->statusPollActive());
    QTRY_VERIFY_WITH_TIMEOUT(fake->commands().size() >= 4, 10000);
    startWatching();
    for (int round = 0; round < 6; ++round) {
        ui->regReadPushButton->click();
        const qsizetype sent = fake->commands().size();
        QTRY_VERIFY_WITH_TIMEOUT(fake->commands().size() >= sent + 8, 10000);
    }
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    ticker.stop();
    QVERIFY(answerer.boxes().isEmpty());
    qInfo("longest pause of the event loop while the poll ran: %lld ms", longestPauseMs());
    QVERIFY2(longestPauseMs() < 500, qPrintable(QString::number(longestPauseMs())));
}

// Pinned to the first CPU the program may use, before anything starts a thread.
int main(int argc, char *argv[])
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
    }
    RuntimeFolder runtime;
    RuntimeFolderInUse ownFolders(runtime.path());
    QApplication application(argc, argv);
    OneCpuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onecpu.moc"
