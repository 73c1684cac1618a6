// The connection lifecycle against a scripted camera: the begin sequence on the wire, firmware
// versions, the slower fallback, end, reset and the sleep commands.

#include "fakecamera.h"
#include "globals.h"
#include "wrappers.h"

#include <QElapsedTimer>
#include <QtTest>

static const QStringList threeResets = {"RS", "RS", "RS"};

class ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void beginSequence_data();
    void beginSequence();
    void fallbackInLastAttempt_data();
    void fallbackInLastAttempt();
    void firmwareVersions_data();
    void firmwareVersions();
    void beginWhileConnected();
    void endAndReset();
    void sleepCommands_data();
    void sleepCommands();
    void silentCamera();

private:
    std::unique_ptr<FakeCamera> fake;
};

void ConnectionTest::cleanup()
{
    camera.end();
    serialPort.close();
    fake.reset();
}

void ConnectionTest::beginSequence_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("speedCommand");
    QTest::addColumn<int>("connectionSpeed");
    QTest::newRow("1.00") << "1.00" << "BM 115200" << 115200;
    QTest::newRow("1.01") << "1.01" << "BM 115200" << 115200;
    QTest::newRow("1.02") << "1.02" << "BM 230400" << 230400;
    QTest::newRow("1.03") << "1.03" << "BM 230400" << 230400;
}

void ConnectionTest::beginSequence()
{
    QFETCH(QString, firmware);
    QFETCH(QString, speedCommand);
    QFETCH(int, connectionSpeed);

    fake = std::make_unique<FakeCamera>(firmware);
    fake->setBannerPrefix("\x7f\xfe garbage from the reset\r");
    QVERIFY(fake->openClientPort());
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.getVersion(), firmware.left(1).toInt() * 100 + firmware.mid(2).toInt());

    // Resets at the fast speed, 115200 and 19200; the speed change at 19200; the option at the
    // connection speed.
    QCOMPARE(fake->commands(), (QStringList{"RS", "RS", "RS", speedCommand, "DM 0"}));
    QCOMPARE(fake->commandSpeeds(), (QList<int>{230400, 115200, 19200, 19200, connectionSpeed}));
    QCOMPARE(fake->currentSpeed(), connectionSpeed);
    const QByteArray reset("\0\0\0\rRS\r", 7);
    QVERIFY(fake->written().startsWith(reset + reset + reset + speedCommand.toLatin1() + "\r\r"));

    // The connection works: the idle step gets its echo.
    QCOMPARE(camera.idleCamera(), 0);
}

void ConnectionTest::fallbackInLastAttempt_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("failSpeed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("speedCommands");
    // A camera that never answers at 230400: three attempts fail, the fourth asks for 115200.
    QTest::newRow("1.02 falls back to 115200") << "1.02" << 230400 << 0
        << QStringList{"BM 230400", "BM 230400", "BM 230400", "BM 115200"};
    // Early firmware asks for 115200 in every attempt.
    QTest::newRow("1.00 always asks for 115200") << "1.00" << 115200 << -9
        << QStringList{"BM 115200", "BM 115200", "BM 115200", "BM 115200"};
}

void ConnectionTest::fallbackInLastAttempt()
{
    QFETCH(QString, firmware);
    QFETCH(int, failSpeed);
    QFETCH(int, result);
    QFETCH(QStringList, speedCommands);

    fake = std::make_unique<FakeCamera>(firmware);
    fake->setFailSpeed(failSpeed);
    QVERIFY(fake->openClientPort());
    QCOMPARE(camera.begin(), result);

    QStringList expected;
    for (const QString &speedCommand : speedCommands)
        expected += threeResets + QStringList{speedCommand};
    if (result == 0)
        expected += "DM 0";
    QCOMPARE(fake->commands(), expected);
    if (result == 0) {
        QCOMPARE(fake->commandSpeeds().mid(12), (QList<int>{115200, 115200, 19200, 19200, 115200}));
        QCOMPARE(fake->currentSpeed(), 115200);
        QCOMPARE(camera.getVersion(), 102);
    } else {
        QCOMPARE(camera.getVersion(), -2);
    }
}

void ConnectionTest::firmwareVersions_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("version");
    QTest::newRow("one minor digit") << "1.3" << 0 << 103;
    QTest::newRow("1.10 is not 1.01") << "1.10" << -4 << -2;
    QTest::newRow("older firmware") << "0.99" << -4 << -2;
    QTest::newRow("newer firmware") << "2.00" << -4 << -2;
    QTest::newRow("no version number") << "x.yz" << -5 << -2;
}

void ConnectionTest::firmwareVersions()
{
    QFETCH(QString, firmware);
    QFETCH(int, result);
    QFETCH(int, version);

    fake = std::make_unique<FakeCamera>(firmware);
    QVERIFY(fake->openClientPort());
    QCOMPARE(camera.begin(), result);
    QCOMPARE(camera.getVersion(), version);
    if (result != 0) // every attempt read the banner and gave up before asking for a speed
        QCOMPARE(fake->commands(), threeResets + threeResets + threeResets + threeResets);
}

void ConnectionTest::beginWhileConnected()
{
    fake = std::make_unique<FakeCamera>("1.02");
    QVERIFY(fake->connectClient());
    fake->clearWritten();
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(fake->commands(), (QStringList{"RS", "RS", "RS", "BM 230400", "DM 0"}));
    QCOMPARE(camera.getVersion(), 102);

    // reset runs the same sequence; when it fails the connection is closed.
    fake->clearWritten();
    QCOMPARE(camera.reset(), 0);
    QCOMPARE(fake->commands().size(), 5);
    fake->setFirmware("1.10");
    QCOMPARE(camera.reset(), -4);
    QCOMPARE(camera.getVersion(), -2);
    QCOMPARE(camera.reset(), -2);
}

void ConnectionTest::endAndReset()
{
    fake = std::make_unique<FakeCamera>("1.02");
    QVERIFY(fake->connectClient());
    fake->clearWritten();
    QCOMPARE(camera.end(), 0);
    QCOMPARE(camera.end(), -2);
    QCOMPARE(camera.reset(), -2);
    QCOMPARE(camera.getVersion(), -2);
    QCOMPARE(camera.idleCamera(), -2);
    // end leaves the port open and sends nothing.
    QVERIFY(serialPort.isOpen());
    QVERIFY(fake->waitUntilAllRead());
    QCOMPARE(fake->written(), QByteArray());
}

void ConnectionTest::sleepCommands_data()
{
    QTest::addColumn<bool>("deeply");
    QTest::newRow("lightly") << false;
    QTest::newRow("deeply") << true;
}

void ConnectionTest::sleepCommands()
{
    QFETCH(bool, deeply);
    fake = std::make_unique<FakeCamera>("1.02");
    QVERIFY(fake->connectClient());
    fake->clearWritten();

    // The camera acknowledges and goes to sleep: no prompt follows.
    fake->queueReply("ACK\r");
    QCOMPARE(deeply ? cameraSleepDeeply() : cameraSleepLightly(), 0);
    QCOMPARE(fake->commands(), QStringList{deeply ? "SD" : "SL"});
    QCOMPARE(fake->idleCount(), 1);

    // A sleeping camera misses the first wake-up; the idle step tries again.
    fake->ignoreNextIdles(2);
    QCOMPARE(cameraIdle(), 0);
    QCOMPARE(fake->idleCount(), 4);

    fake->queueReply("NCK\r:");
    QCOMPARE(deeply ? cameraSleepDeeply() : cameraSleepLightly(), -3);
}

void ConnectionTest::silentCamera()
{
    fake = std::make_unique<FakeCamera>("1.02");
    fake->setAnswerBegin(false);
    QVERIFY(fake->openClientPort());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(cameraBegin(), -9);
    // Four attempts of 2250 ms each (room for a busy machine, not for a longer budget).
    QVERIFY2(timer.elapsed() >= 4 * 2250 - 10 && timer.elapsed() < 4 * 2250 + 1500,
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(cameraGetVersion(), -2);
    QCOMPARE(fake->commands(), threeResets + threeResets + threeResets + threeResets);
}

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
