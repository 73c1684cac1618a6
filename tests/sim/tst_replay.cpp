// trakeye-sim --replay against the client library: a session recorded from the port's trace
// against the virtual camera is played back, and the same operations get the same results; the
// recorded timing holds unless unpaced; a command that differs is reported and refused.
#include "simprocess.h"
#include "trakeye.h"
#include "wiresession.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

// What the operations of one run gave, to compare a replay with its recording.
struct Results {
    QList<int> codes;
    QList<QList<int>> records;
    qint64 streamMs = 0; // from the stream's start to its last packet
    bool operator==(const Results &other) const { return codes == other.codes && records == other.records; }
};

constexpr int streamPackets = 15;

// Begin, a setting and its read-back, a statistics stream, the idle step that stops it, end.
Results runOperations()
{
    Results results;
    results.codes << camera.begin() << camera.setTrackingWindow(10, 12, 70, 50);
    Trakeye_tracking_window_t window{};
    results.codes << camera.getTrackingWindow(&window);
    results.records << QList<int>{window.xMin, window.yMin, window.xMax, window.yMax};
    results.codes << camera.getMean();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < streamPackets; ++i) {
        Trakeye_statistics_data_t packet{};
        results.codes << camera.getTypeSDataPacket(&packet);
        results.records << QList<int>{packet.redMean, packet.greenMean, packet.blueMean, packet.redStdev};
    }
    results.streamMs = clock.elapsed();
    results.codes << camera.idleCamera();
    results.codes << camera.end();
    return results;
}

} // namespace

class TestReplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameResults_data();
    void sameResults();
    void differingCommand();

private:
    QTemporaryDir dir;
    QString sessionPath;
    Results recorded;
};

void TestReplay::initTestCase()
{
    QVERIFY(dir.isValid());
    sessionPath = dir.filePath("session.txt");
    // Recorded against the modelled camera at 30 frames a second, so the stream takes its time.
    SimProcess sim({"--fps", "30"});
    QVERIFY(sim.started());
    WireSessionRecorder recorder;
    QString error;
    QVERIFY2(recorder.start(sessionPath, QStringLiteral("test"), &error), qPrintable(error));
    serialPort.setTraceHandler([&recorder](SerialPort::Direction direction, const QByteArray &bytes) {
        recorder.record(direction == SerialPort::Direction::Sent, bytes, serialPort.baudRate());
    });
    QVERIFY(sim.openClientPort());
    recorded = runOperations();
    serialPort.close();
    serialPort.setTraceHandler({});
    QVERIFY(recorder.stop());
    for (const int code : recorded.codes)
        QCOMPARE(code, 0);
    // 15 packets at 30 a second: well over 300 ms.
    QVERIFY2(recorded.streamMs >= 300, qPrintable(QString::number(recorded.streamMs)));
}

void TestReplay::cleanupTestCase()
{
    serialPort.close();
}

void TestReplay::sameResults_data()
{
    QTest::addColumn<QString>("pace");
    QTest::addColumn<bool>("timed");
    QTest::newRow("recorded timing") << "real" << true;
    QTest::newRow("unpaced") << "off" << false;
}

void TestReplay::sameResults()
{
    QFETCH(QString, pace);
    QFETCH(bool, timed);
    SimProcess replay({"--replay", sessionPath}, pace);
    QVERIFY2(replay.started(), replay.output.constData());
    QVERIFY(replay.openClientPort());
    const Results replayed = runOperations();
    serialPort.close();
    QCOMPARE(replayed.codes, recorded.codes);
    QCOMPARE(replayed.records, recorded.records);
    // Paced, the packets come at the recorded intervals: a slower machine only makes it longer.
    if (timed)
        QVERIFY2(replayed.streamMs >= recorded.streamMs * 8 / 10,
                 qPrintable(QStringLiteral("%1 ms, recorded %2 ms").arg(replayed.streamMs).arg(recorded.streamMs)));
    replay.process.write("status\n");
    QTRY_VERIFY_WITH_TIMEOUT((replay.output += replay.process.readAllStandardOutput()).contains(", done"), 10000);
    QVERIFY(replay.output.contains("the whole recording has been played"));
}

void TestReplay::differingCommand()
{
    SimProcess replay({"--replay", sessionPath});
    QVERIFY2(replay.started(), replay.output.constData());
    QVERIFY(replay.openClientPort());
    QCOMPARE(camera.begin(), 0);
    // The recording sets the window next; this host reads it instead. The camera refuses it.
    Trakeye_tracking_window_t window{};
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(camera.getTrackingWindow(&window), int(TRAKEYE_REJECTED));
    QVERIFY2(clock.elapsed() < 5000, "the refusal came at once");
    camera.end();
    serialPort.close();
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += replay.process.readAllStandardError()).contains("differs"), 10000);
    QVERIFY2(errors.contains("the host sent \"GW\\x0d\" where the recording has \"SW 10 12 70 50\\x0d\""),
             errors.constData());
    replay.process.terminate();
    QVERIFY(replay.process.waitForFinished(10000));
    QCOMPARE(replay.process.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestReplay)
#include "tst_replay.moc"
