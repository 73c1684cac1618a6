// The virtual camera's line and connection against the real client: begin at every firmware,
// the speed handshake, garbling at a wrong speed, the link in the runtime folder and its removal,
// reconnecting, the paced line and control commands during a long paced reply.
#include "portlist.h"
#include "simprocess.h"
#include "trakeye.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <csignal>
#include <thread>

namespace {
// The port list this program makes with `runtime` as its runtime folder.
QStringList portsListedIn(const QString &runtime)
{
    RuntimeFolderInUse inUse(runtime);
    return availablePortNames();
}
} // namespace

class TestSimLink : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SimProcess::disconnectClient(); }
    void beginAtFirmware_data();
    void beginAtFirmware();
    void beginAgainAndReconnect();
    void wrongSpeedIsGarbled();
    void hostOutOfStepFailsUntilItMatches();
    void linkIsListedAndRemoved_data();
    void linkIsListedAndRemoved();
    void stopsAtOnceWhileStalled_data();
    void stopsAtOnceWhileStalled();
    void pacedLine();
    void controlsDuringLongFrame_data();
    void controlsDuringLongFrame();
    void startUpFlagsAndPictures();
    void longNamesStillConnect_data();
    void longNamesStillConnect();
    void failedStartLeavesNothing_data();
    void failedStartLeavesNothing();
    void startErrors_data();
    void startErrors();
    void deadCameraIsNotListed();
};

void TestSimLink::beginAtFirmware_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("speed");
    QTest::newRow("1.00") << "1.00" << 0 << 100 << 115200;
    QTest::newRow("1.01") << "1.01" << 0 << 101 << 115200;
    QTest::newRow("1.02") << "1.02" << 0 << 102 << 230400;
    QTest::newRow("1.03") << "1.03" << 0 << 103 << 230400;
    QTest::newRow("1.3 reads as 1.03") << "1.3" << 0 << 103 << 230400;
    QTest::newRow("1.10") << "1.10" << int(TRAKEYE_UNSUPPORTED_FIRMWARE) << 0 << 0;
    QTest::newRow("2.00") << "2.00" << int(TRAKEYE_UNSUPPORTED_FIRMWARE) << 0 << 0;
}

void TestSimLink::beginAtFirmware()
{
    QFETCH(QString, firmware);
    QFETCH(int, result);
    QFETCH(int, version);
    QFETCH(int, speed);
    SimProcess sim({"--firmware", firmware});
    QVERIFY(sim.started());
    QVERIFY(sim.openClientPort());
    QCOMPARE(camera.begin(), result);
    if (result != 0) {
        QCOMPARE(camera.getVersion(), int(TRAKEYE_NOT_CONNECTED));
        return;
    }
    QCOMPARE(camera.getVersion(), version);
    const QString status = sim.control();
    QVERIFY2(status.contains(QStringLiteral("camera speed %1 baud, host speed %1 baud").arg(speed)),
             qPrintable(status));
    QVERIFY2(status.contains("messages off"), qPrintable(status)); // begin's "DM 0"
    if (firmware != "1.3") // the idle echo of 1.3 would read "v1.3", not the "v1.03" the client expects
        QCOMPARE(camera.getButtonState(), 0);
}

void TestSimLink::beginAgainAndReconnect()
{
    SimProcess sim;
    QVERIFY(sim.connectClient());
    // The camera is at 230400 now; a second begin resets it from there.
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.negativeMode(1), 0);
    // The host closes the port and comes back: the camera is still there.
    SimProcess::disconnectClient();
    QVERIFY(sim.connectClient());
    QCOMPARE(camera.reset(), 0);
    QCOMPARE(camera.getServoPosition(0), 1500);
}

void TestSimLink::wrongSpeedIsGarbled()
{
    SimProcess sim;
    QVERIFY(sim.openClientPort());
    auto collect = [](int ms) {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (serialPort.waitForReadyRead(20))
                while (serialPort.bytesAvailable() > 0)
                    bytes += char(serialPort.readByte());
        }
        return bytes;
    };
    const QByteArray idle("\0\0\0\rGV\r", 7);
    // The camera is at 19200 after power-on: at 115200 it hears noise and answers noise.
    QVERIFY(serialPort.setBaudRate(115200));
    QTest::qWait(5);
    serialPort.write(idle.constData(), idle.size());
    const QByteArray noise = collect(400);
    QVERIFY2(!noise.contains("Trakeye"), noise.toHex().constData());
    QVERIFY(!noise.contains("ACK"));
    // At the camera's speed the same bytes get the idle echo. The camera notices the line's new
    // speed when it next looks at it: bytes that come before are still noise to it, so the idle
    // step is sent again until one is heard whole, as a host resynchronising would.
    QVERIFY(serialPort.setBaudRate(19200));
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((serialPort.write(idle.constData(), idle.size()), heard += collect(100)).contains(":ACK\rTrakeye v1.02\r:"), 10000);
}

void TestSimLink::hostOutOfStepFailsUntilItMatches()
{
    SimProcess sim;
    QVERIFY(sim.connectClient());
    // The host drops to 19200 on its own: the camera (at 230400) cannot understand it.
    QVERIFY(serialPort.setBaudRate(19200));
    QCOMPARE(camera.getButtonState(), int(TRAKEYE_TIMEOUT));
    QVERIFY(serialPort.setBaudRate(230400));
    QCOMPARE(camera.getButtonState(), 0);
}

void TestSimLink::linkIsListedAndRemoved_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSimLink::linkIsListedAndRemoved()
{
    QFETCH(int, signal);
    SimProcess sim;
    QVERIFY(sim.started());
    const QFileInfo link(sim.link());
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), sim.device);
    // The program's port list shows it.
    const QStringList ports = portsListedIn(sim.runtimePath());
    QVERIFY2(ports.contains(sim.link()), qPrintable(ports.join(", ")));
    // A second camera of the same name refuses to start and leaves the link alone.
    SimProcess twin(SimFolders{sim.runtimePath()}, {"--name", sim.name});
    QVERIFY(twin.hasEnded(5000));
    QCOMPARE(twin.process.exitCode(), 1);
    QVERIFY(twin.process.readAllStandardError().contains("already running"));
    QCOMPARE(QFileInfo(sim.link()).symLinkTarget(), sim.device);
    ::kill(pid_t(sim.process.processId()), signal);
    QVERIFY(sim.process.waitForFinished(5000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(!QFileInfo(sim.link()).isSymLink());
    // Only the lock file stays (it is never removed, so two cameras cannot lock two files of one
    // name); nobody holds it now.
    QCOMPARE(QDir(sim.runtimePath() + "/trakeye-ports").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"." + sim.name + ".lock"});
}

void TestSimLink::stopsAtOnceWhileStalled_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSimLink::stopsAtOnceWhileStalled()
{
    // A stall of ten minutes holds up the answer, not the end of the program.
    QFETCH(int, signal);
    SimProcess sim;
    QVERIFY(sim.connectClient());
    sim.control("stall 600000");
    QCOMPARE(camera.getButtonState(), int(TRAKEYE_TIMEOUT));
    QTRY_VERIFY_WITH_TIMEOUT(sim.control().contains("answer stalled"), 10000);
    ::kill(pid_t(sim.process.processId()), signal);
    QVERIFY(sim.process.waitForFinished(10000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    // Only the lock file stays (it is never removed, so two cameras cannot lock two files of one
    // name); nobody holds it now.
    QCOMPARE(QDir(sim.runtimePath() + "/trakeye-ports").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"." + sim.name + ".lock"});
}

void TestSimLink::pacedLine()
{
    // At the camera's own speed: begin still fits its budgets, and an 80 x 60 frame (10 KB) cannot
    // arrive faster than 230400 baud carries it (23040 bytes a second).
    SimProcess sim({}, QStringLiteral("real"));
    QVERIFY(sim.connectClient());
    std::vector<uint16_t> pixels(80 * 60);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(camera.sendFrame(3, 3, pixels.data(), 80, 0, 60, 0), 0);
    QVERIFY2(timer.elapsed() >= 80 * (5 + 120 + 1) * 1000 / 23040 - 20, qPrintable(QString::number(timer.elapsed())));
}

void TestSimLink::controlsDuringLongFrame_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QList<int>>("results");
    const QList<int> timeout{TRAKEYE_TIMEOUT};
    QTest::newRow("cable pulled now") << QByteArray("hangup 0") << timeout;
    QTest::newRow("cable pulled after 2000 bytes") << QByteArray("hangup 2000") << timeout;
    QTest::newRow("every byte dropped") << QByteArray("drop 1") << timeout;
    // A garbled column ends without its CR; one whose header is garbled may run on past 255 bytes.
    QTest::newRow("every byte garbled") << QByteArray("garble 1")
                                        << QList<int>{TRAKEYE_UNEXPECTED_REPLY, TRAKEYE_REPLY_OVERFLOW};
}

void TestSimLink::controlsDuringLongFrame()
{
    // A full frame at the camera's own pace takes 27 s (640 columns of 966 bytes at 23040 bytes a
    // second). Control commands given once it has started act on it at once: the button and the
    // status report, then a fault that cuts the frame short.
    QFETCH(QByteArray, fault);
    QFETCH(QList<int>, results);
    SimProcess sim({}, QStringLiteral("real"));
    QVERIFY(sim.connectClient());
    camera.progressDone = 0;
    camera.progressTotal = 0;
    std::atomic<int> frame{1};
    std::thread client([&frame] { frame = camera.sendFrame(0, 0, nullptr, 0, 0, 0, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(camera.progressDone.load() > 0, 10000);
    const QString status = sim.control("press");
    const bool pressed = status.contains("button pressed");
    const uint64_t columnsAtStatus = camera.progressDone;
    sim.process.write(fault + '\n');
    QVERIFY(sim.process.waitForBytesWritten(5000));
    client.join();
    QVERIFY2(pressed, qPrintable(status));
    QVERIFY2(columnsAtStatus < 640, qPrintable(QString::number(columnsAtStatus)));
    QVERIFY2(results.contains(frame.load()), qPrintable(QString::number(frame.load())));
    QVERIFY2(camera.progressDone < 640, qPrintable(QString::number(camera.progressDone)));
}

void TestSimLink::startUpFlagsAndPictures()
{
    // Control words as flags, and a picture in place of the rendered scene.
    QTemporaryDir folder;
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(QColor(0, 0, 248)); // pure blue survives RGB 5-6-5 exactly
    QVERIFY(picture.save(folder.filePath("blue.png")));
    SimProcess sim({"--press", "--pin", "tilt", "1", "--scene", folder.filePath("blue.png")});
    QVERIFY(sim.connectClient());
    QCOMPARE(camera.getButtonState(), 1);
    QCOMPARE(camera.tiltInput(), 1);
    QCOMPARE(camera.panInput(), 0);
    QCOMPARE(camera.automaticGainControl(0), 0); // the light drifts without it; keep the test exact
    std::vector<uint16_t> pixels(80 * 60);
    QCOMPARE(camera.sendFrame(3, 3, pixels.data(), 80, 0, 60, 0), 0);
    for (uint16_t p : pixels)
        QVERIFY2((p & 0x1F) >= 0x1C && (p >> 5) <= 2, qPrintable(QString::number(p, 16))); // blue, give or take noise
}

void TestSimLink::longNamesStillConnect_data()
{
    QTest::addColumn<int>("nameLength"); // the client's port takes link names up to about 200
    QTest::addColumn<int>("folderDepth"); // folders of 100 characters around the picture
    QTest::addColumn<int>("pictureNameLength");
    QTest::addColumn<bool>("sceneIsFolder");
    QTest::newRow("long name") << 200 << 0 << 40 << false;
    QTest::newRow("long path to a picture") << 0 << 6 << 8 << false;
    QTest::newRow("long picture name") << 0 << 1 << 240 << false;
    QTest::newRow("long folder name and path") << 0 << 6 << 8 << true;
    QTest::newRow("everything long") << 200 << 6 << 240 << false;
}

void TestSimLink::longNamesStillConnect()
{
    // The banner names the camera and its scene; however long they are, a host can begin.
    QFETCH(int, nameLength);
    QFETCH(int, folderDepth);
    QFETCH(int, pictureNameLength);
    QFETCH(bool, sceneIsFolder);
    QTemporaryDir top;
    QString folder = top.path();
    for (int i = 0; i < folderDepth; ++i)
        folder += '/' + QString(100, QChar('a' + i));
    QVERIFY(QDir().mkpath(folder));
    const QString picture = folder + '/' + QString(pictureNameLength - 4, 'p') + ".png";
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::gray);
    QVERIFY(image.save(picture));
    QStringList arguments{"--scene", sceneIsFolder ? folder : picture};
    if (nameLength > 0) {
        const QString name = SimProcess::uniqueName();
        arguments << "--name" << name + QString(nameLength - name.size(), 'n');
    }
    SimProcess sim(arguments);
    QVERIFY(sim.started());
    QVERIFY(sim.openClientPort());
    QCOMPARE(camera.begin(), 0);
    QCOMPARE(camera.getButtonState(), 0);
}

void TestSimLink::failedStartLeavesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("picture missing") << QStringList{"--scene", "none.png"} << QByteArray("no picture");
    QTest::newRow("folder missing") << QStringList{"--scene", "/nonexistent"} << QByteArray("no picture");
    QTest::newRow("empty folder") << QStringList{"--scene", "."} << QByteArray("no picture");
}

void TestSimLink::failedStartLeavesNothing()
{
    // A camera that cannot start says why and leaves neither a link nor its lock behind, so the
    // next one of the name starts.
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    SimProcess sim; // its runtime directory, and one camera of another name running there
    QVERIFY(sim.started());
    SimProcess broken(SimFolders{sim.runtimePath(), folder.path()}, arguments);
    QVERIFY(broken.hasEnded(5000));
    QCOMPARE(broken.process.exitCode(), 1);
    QVERIFY(broken.process.readAllStandardError().contains(message));
    const QStringList left = QDir(sim.runtimePath() + "/trakeye-ports")
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList({"." + sim.name + ".lock", sim.name}));
}

void TestSimLink::startErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("pace nan") << QStringList{"--pace", "nan"} << 2 << QByteArray("--pace takes");
    QTest::newRow("pace inf") << QStringList{"--pace", "inf"} << 2 << QByteArray("--pace takes");
    QTest::newRow("card folder missing") << QStringList{"--card", "/nonexistent/card"} << 2
                                         << QByteArray("--card: /nonexistent/card is not a folder");
    // The lock file's name is too long for the file system: not "already running".
    QTest::newRow("name too long for a lock file") << QStringList{"--name", QString(300, 'n')} << 1
                                                   << QByteArray("cannot create the lock file");
}

void TestSimLink::startErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    SimProcess sim(arguments);
    QVERIFY(sim.hasEnded(10000));
    QCOMPARE(sim.process.exitCode(), status);
    const QByteArray error = sim.process.readAllStandardError();
    QVERIFY2(error.contains(message), error.constData());
}

void TestSimLink::deadCameraIsNotListed()
{
    // A camera killed outright leaves its link; its terminal may go to another program, so the
    // link is no longer offered. A link the user made (no lock file) still is.
    SimProcess dead;
    QVERIFY(dead.started());
    const QString link = dead.link();
    const QString mine = dead.runtimePath() + "/trakeye-ports/mine";
    QVERIFY(QFile::link(dead.device, mine));
    ::kill(pid_t(dead.process.processId()), SIGKILL);
    QVERIFY(dead.process.waitForFinished(5000));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(isStaleVirtualPort(link));
    QVERIFY(!isStaleVirtualPort(mine));

    const QStringList ports = portsListedIn(dead.runtimePath());
    QVERIFY2(!ports.contains(link), qPrintable(ports.join(", ")));

    // The name is free again: a new camera of it starts on the same lock file and is listed.
    SimProcess again(SimFolders{dead.runtimePath()}, {"--name", dead.name});
    QVERIFY2(again.started(), again.process.readAllStandardError().constData());
    QVERIFY(!isStaleVirtualPort(link));
    again.stop();
    QCOMPARE(again.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimLink)
#include "tst_link.moc"
