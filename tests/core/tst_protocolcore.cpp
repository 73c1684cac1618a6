// The protocol core against a scripted camera on a pseudo-terminal: reply lines, acknowledgement,
// prompt, MSG and ERR handling, the idle step and the command buffer limit.

#include "blockedthread.h"
#include "fakecamera.h"
#include "globals.h"
#include "wrappers.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>

// Runs the private command shapes and the line reader of the camera client.
struct TrakeyeCoreProbe {
    static int value(const char *command) { return camera.commandValue(command, 1000); }
    static int prompt(const char *command, uint32_t timeout = 1000) { return camera.commandPrompt(command, timeout); }
    static int ack(const char *command) { return camera.commandAck(command, 1000); }
    static int formatted(const QByteArray &text) { return camera.formattedPrompt(1000, "%s", text.constData()); }
    // Reads one line within 1000 ms after the acknowledgement of `command`.
    static int lineAfter(const char *command, QByteArray *line)
    {
        const int result = camera.commandAck(command, 1000);
        if (result != 0)
            return result;
        try {
            camera.receiveLine();
            *line = QByteArray(camera.replyBuffer);
            return 0;
        } catch (const Trakeye::Failure &failure) {
            return failure.code;
        }
    }
    // Reads one line within 300 ms, without sending anything.
    static int lineNow(QByteArray *line)
    {
        try {
            camera.setReadTimeout(300);
            camera.receiveLine();
            *line = QByteArray(camera.replyBuffer);
            return 0;
        } catch (const Trakeye::Failure &failure) {
            return failure.code;
        }
    }
};

// An ERR line whose signed byte sum is `sum`.
static QByteArray errorLine(int sum)
{
    QByteArray line = "ERR ";
    int rest = sum - ('E' + 'R' + 'R' + ' ');
    while (rest > 0) {
        const int c = rest >= 122 ? 122 : rest;
        if (c < 32) { // avoid control characters: borrow from the previous letter
            line.back() = char(line.back() - (32 - c));
            line += char(32);
        } else {
            line += char(c);
        }
        rest -= c;
    }
    return line;
}

class ProtocolCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replyLines_data();
    void replyLines();
    void errorLines_data();
    void errorLines();
    void frameHeader_data();
    void frameHeader();
    void idleWithoutConnection();
    void idleSilentCamera();
    void commandBufferLimit_data();
    void commandBufferLimit();
    void vanishedPort();
    void closeWakesBlockedRead_data();
    void closeWakesBlockedRead();
    void speedChangeKeepsReceivedBytes();
    void wrappersTakeTurns();
    void openAndCloseFromTwoThreads();

private:
    FakeCamera *fake = nullptr;
};

void ProtocolCoreTest::init()
{
    fake = new FakeCamera;
    QVERIFY(fake->connectClient());
    fake->clearWritten();
}

void ProtocolCoreTest::cleanup()
{
    camera.end();
    serialPort.close();
    delete fake;
    fake = nullptr;
}

void ProtocolCoreTest::replyLines_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");

    const QByteArray line255 = "7" + QByteArray(254, 'x');
    QTest::newRow("value line of 255 characters") << QByteArray("value") << "ACK\r" + line255 + "\r:" << 7;
    QTest::newRow("line of 256 characters") << QByteArray("value") << "ACK\r" + line255 + "y\r:" << -7;
    QTest::newRow("prompt needs no CR") << QByteArray("prompt") << QByteArray("ACK\r:") << 0;
    QTest::newRow("ACK with a trailing space") << QByteArray("prompt") << QByteArray("ACK \r:") << -5;
    QTest::newRow("NCK then prompt") << QByteArray("prompt") << QByteArray("NCK\r:") << -3;
    QTest::newRow("NCK then something else") << QByteArray("prompt") << QByteArray("NCK\rACK\r:") << -5;
    QTest::newRow("no MSG lines") << QByteArray("value") << QByteArray("ACK\r42\r:") << 42;
    QTest::newRow("MSG before value and prompt")
        << QByteArray("value") << QByteArray("ACK\rMSG one\rMSG two\r12 trailing\rMSG three\r:") << 12;
    // A value is never negative and always fits an int: anything else would pass for a result
    // code ("-3" for "rejected", 4294967287 cut to -9 for "not responding").
    QTest::newRow("negative value") << QByteArray("value") << QByteArray("ACK\r-3\r:") << -5;
    QTest::newRow("value cut to a result code") << QByteArray("value") << QByteArray("ACK\r4294967287\r:") << -5;
    QTest::newRow("value above int range") << QByteArray("value") << QByteArray("ACK\r3000000000\r:") << -5;
    QTest::newRow("value one above the largest int") << QByteArray("value") << QByteArray("ACK\r2147483648\r:") << -5;
    QTest::newRow("largest int value") << QByteArray("value") << QByteArray("ACK\r2147483647\r:") << 2147483647;
    QTest::newRow("value beyond 64 bits") << QByteArray("value") << QByteArray("ACK\r99999999999999999999\r:") << -5;
    QTest::newRow("many MSG lines") << QByteArray("prompt") << "ACK\r" + QByteArray("MSG busy\r").repeated(40) + ":" << 0;
    QTest::newRow("MSG where ACK is due") << QByteArray("prompt") << QByteArray("MSG hello\rACK\r:") << -5;
    QTest::newRow("value line holding two numbers") << QByteArray("value") << QByteArray("ACK\r 1500 1600\r:") << 1500;
    QTest::newRow("value line without a number") << QByteArray("value") << QByteArray("ACK\rnone\r:") << -5;
    QTest::newRow("value line, prompt missing") << QByteArray("value") << QByteArray("ACK\r5\rjunk\r") << -5;
    QTest::newRow("prompt never comes") << QByteArray("prompt") << QByteArray("ACK\r") << -9;
    QTest::newRow("stream data before the echo is skipped")
        << QByteArray("prompt") << QByteArray("ACK\r:") << 0;
}

void ProtocolCoreTest::replyLines()
{
    QFETCH(QByteArray, shape);
    QFETCH(QByteArray, reply);
    QFETCH(int, result);

    if (QByteArray(QTest::currentDataTag()).startsWith("stream data"))
        fake->send("T 1 2 3 4 5 6 7 8\rT 1 2 3 4 5 6 7 8\rNCK\r:partial");
    fake->queueReply(reply);
    const int got = shape == "value" ? TrakeyeCoreProbe::value("GB\r") : TrakeyeCoreProbe::prompt("NG 1\r");
    QCOMPARE(got, result);
    QCOMPARE(fake->commands(), QStringList{shape == "value" ? "GB" : "NG 1"});

    // Whatever the reply left behind, the next command resynchronises and succeeds.
    fake->queueReply("ACK\r:");
    QCOMPARE(TrakeyeCoreProbe::prompt("NG 0\r"), 0);
}

void ProtocolCoreTest::errorLines_data()
{
    QTest::addColumn<int>("sum");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("result");

    const int table[][2] = {
        {1141, -27}, {1456, -12}, {1679, -16}, {1706, -26}, {1707, -17}, {1730, -22}, {1872, -15},
        {1910, -18}, {2148, -23}, {2168, -25}, {2219, -19}, {2226, -21}, {2228, -20}, {2237, -10},
        {2263, -23}, {2368, -13}, {2464, -24}, {2534, -11}, {2609, -14},
    };
    for (const auto &row : table)
        QTest::newRow(qPrintable(QStringLiteral("sum %1").arg(row[0]))) << row[0] << QByteArray(":") << row[1];
    QTest::newRow("sum not in the table") << 2000 << QByteArray(":") << -5;
    QTest::newRow("ERR then not the prompt") << 2263 << QByteArray("MSG\r:") << -5;
}

void ProtocolCoreTest::errorLines()
{
    QFETCH(int, sum);
    QFETCH(QByteArray, after);
    QFETCH(int, result);

    const QByteArray line = errorLine(sum);
    int check = 0;
    for (char c : line)
        check += static_cast<signed char>(c);
    QCOMPARE(check, sum);

    fake->queueReply("ACK\r" + line + "\r" + after);
    QCOMPARE(TrakeyeCoreProbe::prompt("CD \"X\"\r"), result);
}

void ProtocolCoreTest::frameHeader_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("result");

    QTest::newRow("1.00 stops after DAT:") << 100 << true << QByteArray("DAT:") << 0;
    QTest::newRow("1.01 stops after DAT:") << 101 << true << QByteArray("DAT:") << 0;
    QTest::newRow("1.02 stops after DAT: with a space") << 102 << true << QByteArray("DAT: ") << 0;
    QTest::newRow("1.03 does not stop after DAT:") << 103 << true << QByteArray("DAT:") << -9;
    QTest::newRow("outside a connection, 1.02") << 102 << false << QByteArray("DAT: ") << -9;
    QTest::newRow("outside a connection, 1.00") << 100 << false << QByteArray("DAT:") << -9;
}

void ProtocolCoreTest::frameHeader()
{
    QFETCH(int, version);
    QFETCH(bool, connected);
    QFETCH(QByteArray, header);
    QFETCH(int, result);

    // The fake echoes the firmware it announced; the header rule follows the client's version.
    delete fake;
    fake = new FakeCamera(QString::number(version / 100) + "." + QString::number(version % 100).rightJustified(2, '0'));
    QVERIFY(fake->connectClient());

    QByteArray line;
    if (connected) {
        fake->queueReply("ACK\r" + header);
        QCOMPARE(TrakeyeCoreProbe::lineAfter("SF 3 3\r", &line), result);
    } else {
        QCOMPARE(camera.end(), 0);
        fake->send(header);
        QCOMPARE(TrakeyeCoreProbe::lineNow(&line), result);
    }
    if (result == 0)
        QCOMPARE(line, header);
}

void ProtocolCoreTest::idleWithoutConnection()
{
    QCOMPARE(camera.end(), 0);
    fake->clearWritten();
    QCOMPARE(camera.idleCamera(), -2);
    QCOMPARE(camera.reset(), -2);
    QCOMPARE(camera.getVersion(), -2);
    QCOMPARE(camera.sleepLightly(), -2);
    QCOMPARE(camera.end(), -2);
    // Nothing reached the wire.
    QVERIFY(fake->waitUntilAllRead());
    QCOMPARE(fake->written(), QByteArray());
}

void ProtocolCoreTest::idleSilentCamera()
{
    fake->setAnswerIdle(false);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(camera.idleCamera(), -9);
    // Four attempts of 750 ms each (the upper bound leaves room for a busy machine, not for a
    // longer budget).
    QVERIFY2(timer.elapsed() >= 4 * 750 - 10 && timer.elapsed() < 4 * 750 + 900,
             qPrintable(QString::number(timer.elapsed())));
    QTRY_COMPARE(fake->idleCount(), 4);
    QCOMPARE(fake->written(), QByteArray("\0\0\0\rGV\r", 7).repeated(4));

    // A command does not send its own text when the idle step fails.
    QCOMPARE(camera.sleepLightly(), -9);
    QCOMPARE(fake->commands(), QStringList());
}

void ProtocolCoreTest::commandBufferLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::newRow("255 characters fit") << 255 << 0;
    QTest::newRow("256 characters do not") << 256 << -6;
}

void ProtocolCoreTest::commandBufferLimit()
{
    QFETCH(int, length);
    QFETCH(int, result);

    const QByteArray command = "PL \"A\" \"" + QByteArray(length - 10, 'x') + "\"\r";
    QCOMPARE(command.size(), length);
    if (result == 0)
        fake->queueReply("ACK\r:");
    QCOMPARE(TrakeyeCoreProbe::formatted(command), result);
    if (result == 0) {
        QCOMPARE(fake->commands().size(), 1);
    } else {
        QVERIFY(fake->waitUntilAllRead());
        QCOMPARE(fake->written(), QByteArray());
    }
}

void ProtocolCoreTest::vanishedPort()
{
    // A card command waits up to an hour; a pulled cable must end it at once.
    fake->queueReply("ACK\rMSG still working");
    QElapsedTimer timer;
    timer.start();
    QFuture<int> result = QtConcurrent::run([] { return TrakeyeCoreProbe::prompt("FM\r", 3600000); });
    QVERIFY(fake->waitForCommands(1));
    fake->hangUp();
    QCOMPARE(result.result(), -9);
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    // Every operation after it fails straight away too (not after its 4 x 750 ms of attempts),
    // until the port is closed.
    timer.restart();
    QCOMPARE(camera.idleCamera(), -9);
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
}

void ProtocolCoreTest::closeWakesBlockedRead_data()
{
    QTest::addColumn<bool>("wholeCommand");
    QTest::newRow("port wait") << false;
    QTest::newRow("card command") << true;
}

void ProtocolCoreTest::closeWakesBlockedRead()
{
    // A reader blocked on a silent line (an hour's wait) ends as soon as another thread closes
    // the port, as the window's Cancel does. The bound is far below the silence limit and the
    // budget, so only a missing wake-up fails it; the time itself is measured by bench_port_wake.
    QFETCH(bool, wholeCommand);
    if (wholeCommand)
        fake->queueReply("ACK\r");
    BlockedThread reader;
    QFuture<int> result = QtConcurrent::run([&reader, wholeCommand] {
        reader.markCurrent();
        if (wholeCommand)
            return TrakeyeCoreProbe::prompt("FM\r", 3600000);
        return serialPort.waitForReadyRead(3600000) ? 1 : 0;
    });
    if (wholeCommand)
        QVERIFY(fake->waitForCommands(1));
    // The reader has taken every byte sent and waits in its poll for more.
    QVERIFY(fake->waitUntilRepliesSent());
    QTRY_VERIFY(serialPort.bytesAvailable() == 0 && reader.isBlockedIn(SYS_ppoll));
    QVERIFY(!result.isFinished());
    QElapsedTimer timer;
    timer.start();
    serialPort.close();
    QCOMPARE(result.result(), wholeCommand ? -9 : 0);
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!serialPort.isOpen());
}

void ProtocolCoreTest::speedChangeKeepsReceivedBytes()
{
    camera.end();
    fake->send("abc");
    QTRY_COMPARE(serialPort.bytesAvailable(), qint64(3));
    SerialLink link;
    const uint32_t before = link.milliseconds();
    link.end();
    link.begin(115200);
    QVERIFY(serialPort.isOpen());
    QCOMPARE(link.available(), 3);
    QCOMPARE(link.peek(), int('a'));
    QCOMPARE(link.read(), int('a'));
    QCOMPARE(link.read(), int('b'));
    QCOMPARE(link.read(), int('c'));
    QCOMPARE(link.read(), -1);
    QCOMPARE(link.available(), 0);
    QVERIFY(link.milliseconds() - before >= 4);
    QTRY_COMPARE(fake->currentSpeed(), 115200);
}

void ProtocolCoreTest::wrappersTakeTurns()
{
    // The first exchange is slow; a second wrapper started meanwhile waits for the camera lock
    // instead of writing into the middle of it.
    fake->queueReply(FakeCamera::Reply{{"ACK\r", 0}, {":", 300}});
    fake->queueReply("ACK\r:");
    QFuture<int> first = QtConcurrent::run(cameraNegativeMode, 1);
    QVERIFY(fake->waitForCommands(1));
    QFuture<int> second = QtConcurrent::run(cameraNegativeMode, 0);
    QCOMPARE(first.result(), 0);
    QCOMPARE(second.result(), 0);
    const QByteArray idle("\0\0\0\rGV\r", 7);
    QCOMPARE(fake->written(), idle + "NG 1\r" + idle + "NG 0\r");
}

namespace {
// Threads of this process that run a serial port's I/O, found by the name the port gives them.
// Counting every thread instead would also count the thread pool's workers and whatever else
// starts or ends a thread meanwhile.
int ioThreadCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "serial port I/O")
            ++count;
    }
    return count;
}
}

void ProtocolCoreTest::openAndCloseFromTwoThreads()
{
    // The window opens and closes the port on its thread while a worker may close it: every I/O
    // thread an open starts is ended by the next close or open, however the calls interleave.
    camera.end();
    serialPort.close();
    QThreadPool::globalInstance()->waitForDone();
    QTRY_COMPARE(ioThreadCount(), 0);
    auto churn = [] {
        for (int i = 0; i < 40; ++i) {
            serialPort.open();
            if (i % 3 == 0)
                serialPort.close();
        }
    };
    QFuture<void> first = QtConcurrent::run(churn);
    QFuture<void> second = QtConcurrent::run(churn);
    first.waitForFinished();
    second.waitForFinished();
    serialPort.close();
    // A joined thread may linger for a moment in the kernel's list; none may stay.
    QTRY_COMPARE(ioThreadCount(), 0);
    QVERIFY(!serialPort.isOpen());
}

QTEST_GUILESS_MAIN(ProtocolCoreTest)
#include "tst_protocolcore.moc"
