// Wire sessions end to end: the tool captures a session against the virtual camera (--record),
// trakeye-sim --replay plays it back, and the same commands print the same bytes and save the
// same files; a command that differs is reported; a capture killed mid-stream is readable up to
// its last whole record. A smoke test does the same against a real board when TRAKEYE_TEST_PORT
// names its port.

#include "toolrun.h"
#include "childprocess.h"
#include "simprocess.h"
#include "wiresession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {

struct Command {
    QStringList arguments;
    QString file; // a file the command saves, compared byte for byte
};

struct Outcome {
    QList<int> statuses;
    QList<QByteArray> outputs;
    QList<QByteArray> files;
};

} // namespace

class CliReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captureAndReplay();
    void differingCommandReported();
    void killedCapture();
    void unwritableCapture();
    void namesThatAreNoFiles_data();
    void namesThatAreNoFiles();
    void realBoard();

private:
    Outcome run(const QString &port, const QList<Command> &commands, const QString &record = QString());
    QList<Command> sessionCommands(const QString &folder) const;

    QTemporaryDir dir;
    RuntimeFolder runtime; // the cameras' and the tool's
    QProcessEnvironment environment;
};

void CliReplayTest::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("card"));
    QFile file(dir.filePath("card/DATA.BIN"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 3000; ++i)
        file.write(QByteArray::number(i) + (i % 7 ? "\r" : "\r\n:\0"));
    file.close();
    environment = runtime.environment();
}

// Begin, settings, a frame, a listing, a download and a stream, each a run of its own.
QList<Command> CliReplayTest::sessionCommands(const QString &folder) const
{
    return {
        {{"version"}, {}},
        {{"call", "setTrackingWindow", "10", "12", "70", "50", ",", "getTrackingWindow", ",", "negativeMode", "1"}, {}},
        {{"frame", "--hres", "2", "--vres", "2", "--output", folder + "/frame.png"}, folder + "/frame.png"},
        {{"ls"}, {}},
        {{"get", "DATA.BIN", "--output", folder + "/DATA.BIN"}, folder + "/DATA.BIN"},
        {{"stream", "color", "--count", "12", "--format", "csv"}, {}},
        {{"df"}, {}},
    };
}

void CliReplayTest::namesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    for (const QString program : {"sim", "tool"}) {
        QTest::addRow("%s: link to /dev/zero", qPrintable(program)) << program << "zero" << "it is a character device, not a file";
        QTest::addRow("%s: FIFO", qPrintable(program)) << program << "fifo" << "it is a FIFO (a named pipe), not a file";
    }
}

// trakeye-sim --replay and trakeye settings load refuse a name that is no file at once, with
// what it is: /dev/zero never ends, and a FIFO without a writer would hold them for ever, deaf
// to SIGTERM.
void CliReplayTest::namesThatAreNoFiles()
{
    QFETCH(QString, program);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const QString path = dir.filePath(program + '-' + target);
    QFile::remove(path);
    if (target == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ChildProcess process;
    process.setProcessEnvironment(environment);
    if (program == "sim")
        process.start(QStringLiteral(TRAKEYE_SIM_PATH), {"--name", "hostile", "--replay", path});
    else
        process.start(toolPath(), {"--port", "/dev/null", "settings", "load", path});
    const bool ended = process.waitForFinished(20000);
    if (!ended) {
        process.terminate(); // and it must end at that too
        QVERIFY2(process.waitForFinished(5000), "ignores SIGTERM");
    }
    QVERIFY2(ended, "still reading");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), program == "sim" ? 2 : 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(path + ": " + expected), qPrintable(err));
}

Outcome CliReplayTest::run(const QString &port, const QList<Command> &commands, const QString &record)
{
    Outcome outcome;
    for (const Command &command : commands) {
        QStringList arguments{"--port", port};
        if (!record.isEmpty())
            arguments << "--record" << record;
        const ToolRun run = runTool(arguments + command.arguments, 60000, environment);
        outcome.statuses << run.status;
        outcome.outputs << run.out;
        if (!command.file.isEmpty()) {
            QFile file(command.file);
            outcome.files << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)"));
        }
        if (run.status != 0)
            qWarning("%s: %s", qPrintable(command.arguments.join(' ')), run.err.constData());
    }
    return outcome;
}

void CliReplayTest::captureAndReplay()
{
    const QString session = dir.filePath("tool.session");
    QVERIFY(QDir(dir.path()).mkpath("recorded") && QDir(dir.path()).mkpath("replayed"));
    Outcome recorded;
    {
        SimProcess sim(SimFolders{runtime.path()}, {"--name", "capture", "--card", dir.filePath("card")});
        QVERIFY(sim.started());
        recorded = run(sim.link(), sessionCommands(dir.filePath("recorded")), session);
    }
    for (const int status : recorded.statuses)
        QCOMPARE(status, 0);
    QVERIFY(QImage::fromData(recorded.files[0]).size() == QSize(160, 120));
    QCOMPARE(recorded.outputs[5].count('\n'), 13);

    const WireSession capture = readWireSession(session);
    QVERIFY2(capture.error.isEmpty(), qPrintable(capture.error));
    QCOMPARE(capture.sections.size(), sessionCommands(QString()).size());

    // The replay keeps the recorded timing (the default pace).
    SimProcess replay(SimFolders{runtime.path()}, {"--name", "replay", "--replay", session}, QStringLiteral("real"));
    QVERIFY2(replay.started(), replay.process.readAllStandardError().constData());
    const Outcome replayed = run(replay.link(), sessionCommands(dir.filePath("replayed")));
    QCOMPARE(replayed.statuses, recorded.statuses);
    for (int i = 0; i < recorded.outputs.size(); ++i)
        QCOMPARE(replayed.outputs[i], recorded.outputs[i]);
    for (int i = 0; i < recorded.files.size(); ++i)
        QVERIFY2(replayed.files[i] == recorded.files[i], qPrintable(QString::number(i)));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += replay.process.readAllStandardOutput()).contains("the whole recording has been played"),
                             10000);
    QVERIFY(replay.process.readAllStandardError().isEmpty());
}

void CliReplayTest::differingCommandReported()
{
    const QString session = dir.filePath("tool.session");
    QVERIFY(QFileInfo::exists(session));
    SimProcess replay(SimFolders{runtime.path()}, {"--name", "differ", "--replay", session});
    QVERIFY(replay.started());
    QCOMPARE(runTool({"--port", replay.link(), "version"}, 60000, environment).status, 0);
    // The recording goes on with the settings; this host asks for the disk space instead.
    const ToolRun other = runTool({"--port", replay.link(), "df"}, 60000, environment);
    QCOMPARE(other.status, 1);
    QVERIFY2(other.err.contains("rejected"), other.err.constData());
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += replay.process.readAllStandardError()).contains("differs"), 10000);
    QVERIFY2(errors.contains("the host sent \"DS\\x0d\" where the recording has \"SW 10 12 70 50\\x0d\""),
             errors.constData());
}

// A capture killed while a stream runs reads back as its whole records: the bytes of the begin,
// the stream start and the packets.
void CliReplayTest::killedCapture()
{
    SimProcess sim(SimFolders{runtime.path()}, {"--name", "killed"});
    QVERIFY(sim.started());
    const QString session = dir.filePath("killed.session");
    ChildProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(toolPath(), {"--port", sim.link(), "--record", session, "stream", "color"});
    QVERIFY(tool.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += tool.readAllStandardOutput()).count('\n') >= 20, 30000);
    // The writer is at most a fraction of a second behind the line.
    QTRY_VERIFY_WITH_TIMEOUT(readWireSession(session).sections.value(0).records.size() > 20, 10000);
    ::kill(pid_t(tool.processId()), SIGKILL);
    QVERIFY(tool.waitForFinished(10000));

    QFile file(session);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const WireSession capture = parseWireSession(text);
    QVERIFY2(capture.error.isEmpty(), qPrintable(capture.error));
    QCOMPARE(capture.sections.size(), 1);
    const QList<WireRecord> &records = capture.sections.first().records;
    QCOMPARE(records.size(), int(text.left(text.lastIndexOf('\n') + 1).count('\n')) - 1);
    QByteArray received;
    for (const WireRecord &record : records) {
        if (!record.sent)
            received += record.bytes;
    }
    QVERIFY(received.contains("\rTrakeye v1.02"));
    QVERIFY(received.count("\rT ") + received.startsWith("T ") >= 10);
}

// A session file that cannot be created: the run says why and fails before it opens the port.
void CliReplayTest::unwritableCapture()
{
    const QString path = dir.filePath("no-such-folder/x.session");
    const ToolRun run = runTool({"--port", "no-such-port", "--record", path, "version"}, 60000, environment);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith("trakeye: cannot record the session to " + path.toLocal8Bit() + ": No such file or directory"),
             run.err.constData());
}

// Against a real board, skipped unless TRAKEYE_TEST_PORT names its port: begin, the version, an
// 80 x 60 frame, a short stream and the card listing, captured; then the capture replayed by the
// virtual camera gives the same results.
void CliReplayTest::realBoard()
{
    const QString port = qEnvironmentVariable("TRAKEYE_TEST_PORT");
    if (port.isEmpty())
        QSKIP("no board: set TRAKEYE_TEST_PORT to its serial port");
    // Kept where the test ran (build/tests/cli), for a bug report.
    const QString session = QDir::current().absoluteFilePath("trakeye-board.session");
    QFile::remove(session);
    QVERIFY(QDir(dir.path()).mkpath("board") && QDir(dir.path()).mkpath("boardreplay"));
    auto commands = [](const QString &folder) {
        return QList<Command>{
            {{"--reset", "version"}, {}},
            {{"version"}, {}},
            {{"frame", "--hres", "3", "--vres", "3", "--output", folder + "/frame.png"}, folder + "/frame.png"},
            {{"stream", "color", "--count", "10", "--format", "csv"}, {}},
            {{"ls"}, {}},
        };
    };
    const Outcome recorded = run(port, commands(dir.filePath("board")), session);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(recorded.statuses[i], 0);
    QCOMPARE(QImage::fromData(recorded.files[0]).size(), QSize(80, 60));
    qInfo("the board's session: %s", qPrintable(session));

    SimProcess replay(SimFolders{runtime.path()}, {"--name", "board-replay", "--replay", session}, QStringLiteral("real"));
    QVERIFY(replay.started());
    const Outcome replayed = run(replay.link(), commands(dir.filePath("boardreplay")));
    QCOMPARE(replayed.statuses, recorded.statuses);
    QCOMPARE(replayed.outputs, recorded.outputs);
    QCOMPARE(replayed.files, recorded.files);
}

QTEST_GUILESS_MAIN(CliReplayTest)
#include "tst_cli_replay.moc"
