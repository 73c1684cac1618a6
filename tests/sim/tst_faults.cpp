// Faults of the virtual camera against the real client: each makes the client return the code a
// real fault would, and the next operation works again.
#include "simprocess.h"
#include "trakeye.h"

#include <QFileInfo>

#include <memory>

class TestSimFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusedCommand();
    void refusedNamedCommand();
    void cardErrors_data();
    void cardErrors();
    void overLongLine();
    void stall();
    void lostBytes_data();
    void lostBytes();
    void randomLossIsRecovered();
    void pulledCable_data();
    void pulledCable();

private:
    std::unique_ptr<SimProcess> sim;
};

void TestSimFaults::initTestCase()
{
    sim = std::make_unique<SimProcess>(QStringList{"--seed", "7"});
    QVERIFY(sim->connectClient());
}

void TestSimFaults::cleanupTestCase()
{
    SimProcess::disconnectClient();
    sim.reset();
}

void TestSimFaults::init()
{
    QCOMPARE(camera.getButtonState(), 0);
}

void TestSimFaults::refusedCommand()
{
    sim->control("nck");
    QCOMPARE(camera.negativeMode(1), int(TRAKEYE_REJECTED));
    QCOMPARE(camera.negativeMode(1), 0);
}

void TestSimFaults::refusedNamedCommand()
{
    // The commands before it are answered as usual; only the named one is refused, once.
    QVERIFY(sim->control("refuse st").contains("next ST refused"));
    QCOMPARE(camera.negativeMode(1), 0);
    QCOMPARE(camera.setTrackingWindow(), 0);
    QCOMPARE(camera.setTrackingParameters(), int(TRAKEYE_REJECTED));
    QCOMPARE(camera.setTrackingParameters(), 0);
    QVERIFY(!sim->control().contains("refused"));
    QCOMPARE(camera.negativeMode(0), 0);
}

void TestSimFaults::cardErrors_data()
{
    QTest::addColumn<int>("code");
    for (int code = -10; code >= -27; --code)
        QTest::addRow("%d", code) << code;
}

void TestSimFaults::cardErrors()
{
    // Every error text the camera has reaches the client as its code.
    QFETCH(int, code);
    sim->control("err " + QByteArray::number(code));
    QCOMPARE(camera.listDirectory(nullptr, 0, 0), code);
    QVERIFY(camera.listDirectory(nullptr, 0, 0) >= 0);
}

void TestSimFaults::overLongLine()
{
    sim->control("longline");
    QCOMPARE(camera.getServoPosition(0), int(TRAKEYE_REPLY_OVERFLOW));
    QCOMPARE(camera.getServoPosition(0), 1500);
}

void TestSimFaults::stall()
{
    // Longer than a command's one-second budget: a time-out, then the late reply is skipped.
    sim->control("stall 1500");
    QCOMPARE(camera.getButtonState(), int(TRAKEYE_TIMEOUT));
    QCOMPARE(camera.getButtonState(), 0);
}

void TestSimFaults::lostBytes_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("every byte dropped") << QByteArray("drop 1");
    QTest::newRow("every byte garbled") << QByteArray("garble 1");
}

void TestSimFaults::lostBytes()
{
    QFETCH(QByteArray, fault);
    sim->control(fault);
    QCOMPARE(camera.getButtonState(), int(TRAKEYE_TIMEOUT)); // the idle step never gets its echo
    sim->control(fault.split(' ')[0] + " 0");
    QCOMPARE(camera.getButtonState(), 0);
}

void TestSimFaults::randomLossIsRecovered()
{
    // A poor line: some exchanges fail with the codes such a line gives, none hangs, and once the
    // line is good every operation works again.
    sim->control("drop 0.002\ngarble 0.002");
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
        const int r = camera.getServoPosition(0);
        QVERIFY2(r == 1500 || r == TRAKEYE_TIMEOUT || r == TRAKEYE_UNEXPECTED_REPLY || r == TRAKEYE_REJECTED
                     || r == TRAKEYE_REPLY_OVERFLOW,
                 qPrintable(QString::number(r)));
        failures += r != 1500;
    }
    sim->control("drop 0\ngarble 0");
    for (int i = 0; i < 5; ++i)
        QCOMPARE(camera.getServoPosition(0), 1500);
}

void TestSimFaults::pulledCable_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("now") << QByteArray("hangup 0");
    QTest::newRow("after 10 bytes") << QByteArray("hangup 10");
}

void TestSimFaults::pulledCable()
{
    QFETCH(QByteArray, fault);
    static int pulls = 0;
    sim->control(fault);
    // The port fails: the operation ends with a failure instead of an answer.
    QVERIFY(camera.getServoPosition(0) < 0);
    ++pulls;
    QTRY_VERIFY_WITH_TIMEOUT(sim->control().contains(QStringLiteral("cable pulled %1 times").arg(pulls)), 5000);
    QVERIFY(QFileInfo(sim->link()).isSymLink());
    // Plugged in again: the link names a new terminal; opening it and beginning works.
    QVERIFY(sim->connectClient());
    QCOMPARE(camera.getServoPosition(0), 1500);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_faults.moc"
