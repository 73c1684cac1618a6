// The tool with a network camera, as a user runs it: every command over rfc2217:// through a real
// ser2net, socket:// joining a camera at its connection speed, and each failure of a connection
// (an unknown host, a refused port, a silent server) with its message and exit status. A URL
// of any other form is refused before any connection is made.

#include "serialserver.h"
#include "silentserver.h"
#include "simprocess.h"
#include "toolrun.h"


class TestNetworkTool : public QObject
{
    Q_OBJECT
private slots:
    void everyKindOfCommand();
    void rawTcpJoins();
    void connectionFailures_data();
    void connectionFailures();
    void otherAddressesRefused_data();
    void otherAddressesRefused();
};

void TestNetworkTool::everyKindOfCommand()
{
    QTemporaryDir card;
    QFile file(card.filePath("LOG.TXT"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("line one\r\nline two\r\n") > 0);
    file.close();
    SimProcess sim({"--card", card.path()});
    QVERIFY(sim.started());
    SerialServer server(sim.device);
    QVERIFY(server.start());
    const QString url = server.url();
    const QProcessEnvironment environment = sim.environment();

    ToolRun run = runTool({"-p", url, "--reset", "version"}, 60000, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("1.02\n"));
    // The next run joins the camera the last one left at its connection speed.
    run = runTool({"-p", url, "call", "negativeMode", "1"}, 60000, environment);
    QCOMPARE(run.status, 0);
    QVERIFY2(sim.control().contains("negative on"), run.err.constData());
    run = runTool({"-p", url, "stream", "color", "--count", "50", "--format", "csv"}, 60000, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count('\n'), 51);
    run = runTool({"-p", url, "ls"}, 60000, environment);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains("LOG.TXT"), run.out.constData());
    const QString copy = card.filePath("copy.txt");
    run = runTool({"-p", url, "get", "LOG.TXT", "--output", copy}, 60000, environment);
    QCOMPARE(run.status, 0);
    QFile fetched(copy);
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    QCOMPARE(fetched.readAll(), QByteArray("line one\r\nline two\r\n"));
    const QString picture = card.filePath("frame.png");
    run = runTool({"-p", url, "frame", "--hres", "3", "--vres", "3", "--output", picture}, 60000, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(QImage(picture).size(), QSize(80, 60));

    // The server goes mid-stream: one message naming it, and a failure's status.
    ChildProcess stream;
    stream.setProcessEnvironment(environment);
    stream.start(toolPath(), {"-p", url, "stream", "color", "--format", "csv"});
    QVERIFY(stream.waitForStarted());
    QByteArray packets;
    QTRY_VERIFY_WITH_TIMEOUT((packets += stream.readAllStandardOutput()).count('\n') > 5, 30000);
    server.stop();
    QVERIFY(stream.waitForFinished(30000));
    QCOMPARE(stream.exitCode(), 1);
    const QByteArray err = stream.readAllStandardError();
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.contains(QStringLiteral("127.0.0.1:%1").arg(server.port).toLatin1()), err.constData());
}

void TestNetworkTool::rawTcpJoins()
{
    SimProcess sim;
    QVERIFY(sim.started());
    const QProcessEnvironment environment = sim.environment();
    // A begin on the direct port leaves the camera at its connection speed.
    QCOMPARE(runTool({"-p", sim.link(), "--reset", "call", "negativeMode", "1"}, 60000, environment).status, 0);
    SerialServer server(sim.device, SerialServer::Protocol::RawTcp, 230400);
    QVERIFY(server.start());
    ToolRun run = runTool({"-p", server.url(), "version"}, 60000, environment);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("1.02\n"));
    QVERIFY2(sim.control().contains("negative on"), run.err.constData());
    // A reset needs the speed changed, which such a server cannot carry: refused before sending.
    run = runTool({"-p", server.url(), "--reset", "version"}, 60000, environment);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("rfc2217://"), run.err.constData());

    // A camera at another speed than the server's line sends nothing readable: nothing at all
    // (the server silent, 6) or noise (a failed begin, 1), as the bytes happen to fall; either way
    // the tool says what may be wrong.
    server.stop();
    SerialServer slow(sim.device, SerialServer::Protocol::RawTcp, 19200);
    QVERIFY(slow.start());
    run = runTool({"-p", slow.url(), "version"}, 60000, environment);
    QVERIFY2(run.status == 6 || run.status == 1, run.err.constData());
    QVERIFY2(run.err.contains("another speed") && run.err.contains("cannot change the speed"), run.err.constData());
}

void TestNetworkTool::connectionFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("kind"); // "free" port, "silent" server, or a named port
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("host that does not resolve") << "camera.invalid" << "4000" << 4 << "cannot find the host camera.invalid (port 4000)";
    QTest::newRow("refused connection") << "127.0.0.1" << "free" << 5 << "refused";
    QTest::newRow("server that accepts and says nothing") << "127.0.0.1" << "silent" << 6 << "did not answer";
}

void TestNetworkTool::connectionFailures()
{
    QFETCH(QString, host);
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, text);
    SilentServer silent;
    const quint16 port = kind == "silent" ? silent.port : kind == "free" ? SerialServer::freePort() : kind.toUShort();
    const ToolRun run = runTool({"-p", QStringLiteral("rfc2217://%1:%2").arg(host).arg(port), "version"});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(text.toUtf8()), run.err.constData());
    if (kind != "4000")
        QVERIFY2(run.err.contains(QStringLiteral("%1:%2").arg(host).arg(port).toUtf8()), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
}

void TestNetworkTool::otherAddressesRefused_data()
{
    QTest::addColumn<QString>("address"); // %1 is the port of a listener that must see no connection
    QTest::newRow("another scheme") << "telnet://127.0.0.1:%1";
    QTest::newRow("upper case scheme") << "RFC2217://127.0.0.1:%1";
    QTest::newRow("no port") << "rfc2217://127.0.0.1";
    QTest::newRow("port 0") << "rfc2217://127.0.0.1:0";
    QTest::newRow("port above 65535") << "socket://127.0.0.1:65536";
    QTest::newRow("signed port") << "rfc2217://127.0.0.1:+%1";
    QTest::newRow("user") << "rfc2217://me@127.0.0.1:%1";
    QTest::newRow("path") << "rfc2217://127.0.0.1:%1/ttyUSB0";
    QTest::newRow("option") << "rfc2217://127.0.0.1:%1?ign_set_control";
    QTest::newRow("gensio syntax in the host") << "rfc2217://127.0.0.1,%1:%1";
    QTest::newRow("shell in the host") << "rfc2217://$(touch x):%1";
    QTest::newRow("unclosed IPv6") << "rfc2217://[::1:%1";
    QTest::newRow("IPv4 in brackets") << "rfc2217://[127.0.0.1]:%1";
    QTest::newRow("empty host") << "socket://:%1";
}

void TestNetworkTool::otherAddressesRefused()
{
    QFETCH(QString, address);
    SilentServer listener;
    QVERIFY(listener.port != 0);
    const QString url = address.contains("%1") ? address.arg(listener.port) : address;
    const ToolRun run = runTool({"-p", url, "version"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("not a camera address"), run.err.constData());
    QVERIFY(!listener.connected());
}

QTEST_GUILESS_MAIN(TestNetworkTool)
#include "tst_network_tool.moc"
