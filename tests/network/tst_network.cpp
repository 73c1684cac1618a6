// The client's network port against a real ser2net on the loopback, in front of the virtual
// camera: begin through the speed change, a frame and a download byte-exact against the direct
// port, a long stream, Cancel, the server killed and back, a server that never answers, a refused
// port, and a raw TCP server joined at the camera's connection speed.

#include "networkport.h"
#include "serialserver.h"
#include "silentserver.h"
#include "simprocess.h"
#include "trakeye.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <thread>
#include <vector>


namespace {
// Opens the client's port on a network camera as the window and the tool do.
bool openNetworkPort(const QString &url)
{
    serialPort.close();
    serialPort.setPortName(url);
    return serialPort.open() && serialPort.configureForCamera();
}

// A whole 640 x 480 frame.
std::vector<uint16_t> grabFrame()
{
    std::vector<uint16_t> pixels(640 * 480);
    if (camera.sendFrame(0, 0, pixels.data(), 640, 0, 480, 0) != 0)
        pixels.clear();
    return pixels;
}

bool collect(void *context, const unsigned char *bytes, std::size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(bytes), qsizetype(count));
    return true;
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SimProcess::disconnectClient(); }
    void beginAtFirmwareSpeeds_data();
    void beginAtFirmwareSpeeds();
    void frameAndDownloadByteExact();
    void longStream();
    void cancelDuringFrame();
    void serverKilledMidStream();
    void unansweredConnections_data();
    void unansweredConnections();
    void rawTcpAttach();
};

void TestNetwork::beginAtFirmwareSpeeds_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("speed");
    QTest::newRow("1.01 at 115200") << "1.01" << 101 << 115200;
    QTest::newRow("1.03 at 230400") << "1.03" << 103 << 230400;
}

void TestNetwork::beginAtFirmwareSpeeds()
{
    QFETCH(QString, firmware);
    QFETCH(int, version);
    QFETCH(int, speed);
    SimProcess sim({"--firmware", firmware});
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QVERIFY(serialPort.carriesLineSettings());
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.getVersion(), version);
    // The server set the device to the camera's new speed: both ends of the line agree.
    const QString status = sim.control();
    QVERIFY2(status.contains(QStringLiteral("camera speed %1 baud, host speed %1 baud").arg(speed)), qPrintable(status));
    QCOMPARE(camera.getButtonState(), 0);
    // A second begin resets the camera from its connection speed, as on a local port.
    QCOMPARE(camera.reset(), 0);
    QCOMPARE(camera.getVersion(), version);
}

void TestNetwork::frameAndDownloadByteExact()
{
    QTemporaryDir card;
    QByteArray file(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(31);
    random.fillRange(reinterpret_cast<quint32 *>(file.data()), file.size() / 4);
    QFile written(card.filePath("DATA.BIN"));
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
    written.close();
    SimProcess sim({"--still", "--card", card.path()});
    QVERIFY(sim.started());

    // The still scene gives the same frame every time: the direct port's is the reference.
    QVERIFY(sim.connectClient());
    const std::vector<uint16_t> direct = grabFrame();
    QVERIFY(!direct.empty());
    SimProcess::disconnectClient();

    SerialServer server(sim.device);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
    const std::vector<uint16_t> remote = grabFrame();
    QVERIFY(remote == direct);

    QByteArray received;
    uint64_t size = 0;
    QCOMPARE(camera.filePrintTo("DATA.BIN", collect, &received, &size), 0);
    QCOMPARE(size, uint64_t(file.size()));
    QVERIFY(received == file);
}

void TestNetwork::longStream()
{
    SimProcess sim({"--fps", "0"});
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.trackColor(), 0);
    // Every packet arrives whole: a byte lost or doubled anywhere breaks the next packet's form.
    Trakeye_tracking_data_t packet {};
    for (int i = 0; i < 10000; ++i) {
        const int result = camera.getTypeTDataPacket(&packet);
        if (result != 0)
            QFAIL(qPrintable(QStringLiteral("packet %1: result %2").arg(i).arg(result)));
        QVERIFY(packet.x1 <= packet.mx && packet.mx <= packet.x2 && packet.x2 < 160);
    }
    QCOMPARE(camera.idleCamera(), 0);
}

void TestNetwork::cancelDuringFrame()
{
    // At the real line speed a whole frame takes about 27 s.
    SimProcess sim({}, QStringLiteral("real"));
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
    std::atomic<int> result{1};
    std::thread client([&result] { result = grabFrame().empty() ? -1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(camera.progressDone.load() > 0, 20000);
    QElapsedTimer cancelled;
    cancelled.start();
    serialPort.close();
    QTRY_VERIFY_WITH_TIMEOUT(result.load() != 1, 5000);
    client.join();
    QCOMPARE(result.load(), -1);
    QVERIFY(!serialPort.isOpen());
    // The camera is still there for the next connection.
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
}

void TestNetwork::serverKilledMidStream()
{
    SimProcess sim;
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.trackColor(), 0);
    Trakeye_tracking_data_t packet {};
    for (int i = 0; i < 20; ++i)
        QCOMPARE(camera.getTypeTDataPacket(&packet), 0);

    server.stop();
    // The next packets fail, each at once, and the port tells why, naming the server.
    int failures = 0;
    QElapsedTimer failing;
    failing.start();
    while (failures < 3 && failing.elapsed() < 20000) {
        if (camera.getTypeTDataPacket(&packet) != 0)
            ++failures;
    }
    QCOMPARE(failures, 3);
    QVERIFY(serialPort.hasFailed());
    QVERIFY2(serialPort.errorString().contains(QStringLiteral("127.0.0.1:%1").arg(server.port)),
             qPrintable(serialPort.errorString()));
    QVERIFY(camera.idleCamera() != 0);

    // Once the server is back, the next begin works.
    serialPort.close();
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.getButtonState(), 0);
}

void TestNetwork::unansweredConnections_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused port") << false << int(PortOpenFailure::Refused) << "refused";
    QTest::newRow("server that never answers") << true << int(PortOpenFailure::Silent) << "did not answer";
}

void TestNetwork::unansweredConnections()
{
    QFETCH(bool, silent);
    QFETCH(int, failure);
    QFETCH(QString, text);
    SilentServer listener;
    QVERIFY(listener.port != 0);
    const quint16 port = silent ? listener.port : SerialServer::freePort();
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
    serialPort.setPortName(url);
    QVERIFY(!serialPort.open());
    QCOMPARE(int(serialPort.openFailure()), failure);
    QVERIFY2(serialPort.errorString().contains(text), qPrintable(serialPort.errorString()));
    QVERIFY2(serialPort.errorString().contains(QStringLiteral("127.0.0.1:%1").arg(port)), qPrintable(serialPort.errorString()));
    QVERIFY(!serialPort.isOpen());
    QVERIFY(serialPort.write("\0\0\0\rGV\r", 7) < 0);
}

void TestNetwork::rawTcpAttach()
{
    // A raw TCP server cannot change the line speed: the camera must already run at its
    // connection speed, which a begin on the direct port leaves it at.
    SimProcess sim;
    QVERIFY(sim.started());
    QVERIFY(sim.connectClient());
    QCOMPARE(camera.negativeMode(1), 0);
    SimProcess::disconnectClient();

    SerialServer server(sim.device, SerialServer::Protocol::RawTcp, 230400);
    QVERIFY(server.start());
    QVERIFY2(openNetworkPort(server.url()), qPrintable(serialPort.errorString()));
    QVERIFY(!serialPort.carriesLineSettings());
    QCOMPARE(camera.attach(), 0);
    QCOMPARE(camera.getVersion(), 102);
    // Joined, not reset: the camera kept its settings.
    QVERIFY2(sim.control().contains("negative on"), qPrintable(sim.control()));
    QCOMPARE(camera.getButtonState(), 0);
    // begin cannot reset it over such a line: it joins it as attach does.
    QCOMPARE(camera.begin(), 0);
    QVERIFY2(sim.control().contains("negative on"), qPrintable(sim.control()));
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
