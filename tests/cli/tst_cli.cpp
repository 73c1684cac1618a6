// The command-line tool run as a child process against a scripted camera on a
// pseudo-terminal: output formats, exit statuses and messages, the byte trace, several
// operations in one call, card files with CR and NUL bytes, frame pixels and streams.

#include "fakecamera.h"
#include "childprocess.h"
#include "filesizelimit.h"
#include "frameimage.h"
#include "packetrecording.h"
#include "portlist.h"
#include "runtimefolder.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <memory>

namespace {

// Builds one tracking record whose fields depend on n, so a test can tell which packet it got.
// tPacket(2) gives "T 2 3 3 4 50 60 200 9": mx is n, my is n + 1, the pixel count is 100 * n, and
// the remaining five fields stay fixed. The trailing carriage return ends the record.
QByteArray tPacket(int n)
{
    return QByteArray("T ") + QByteArray::number(n) + " " + QByteArray::number(n + 1)
        + " 3 4 50 60 " + QByteArray::number(100 * n) + " 9\r";
}

// A tracking stream of `count` packets, one every delayMs.
FakeCamera::Reply trackingStream(int count, int delayMs)
{
    // The stream starts with a bare acknowledgement and ends without the ":" prompt, because a
    // streaming camera does not return to its prompt by itself. Replies to ordinary commands in
    // these tests do end in ":".
    FakeCamera::Reply stream{{"ACK\r", 0}};
    for (int i = 0; i < count; ++i)
        stream.append({tPacket(i), delayMs});
    return stream;
}

// Starts the tool with its standard output on the write end of the pipe `output`, which is then
// closed here: the test holds the read end only.
bool startIntoPipe(QProcess &process, const int output[2], const QStringList &arguments)
{
    // The descriptors are copied into plain ints so that the lambda captures them by value; it
    // runs in the child, between fork and exec.
    const int write = output[1], read = output[0];
    // The child also drops its copy of the read end. If it kept one, the pipe would still have a
    // reader after the test closes its own end, and the tool would not get the broken pipe that
    // streamReaderGoesAway waits for.
    dieWithTest(process, [write, read] {
        ::dup2(write, STDOUT_FILENO);
        ::close(read);
    });
    process.start(toolPath(), arguments);
    // Waiting for the start ensures that the child has done its dup2 before the write end is
    // closed here. With that end closed the tool is the sole writer, so a read here sees end of
    // file once the tool exits.
    const bool started = process.waitForStarted();
    ::close(write);
    return started;
}

// A column-major 80 x 60 frame on the wire ("DAT: " blocks of firmware 1.02), whose pixel
// (x, y) is pattern(x, y).
uint16_t pattern(int x, int y)
{
    // The formula below would give 0 here. 0x8410 has mid-scale red 16, green 32 and blue 16
    // instead, for which framePixels checks literal colour values rather than the result of a
    // conversion function.
    if (x == 0 && y == 0)
        return 0x8410;
    // The two factors differ, so swapped axes or swapped bytes change the picture: pattern(1, 0)
    // is 0x0841 ^ 0x0800 = 0x0041, while pattern(0, 1) is 0x1357. The sum outgrows 16 bits for
    // larger coordinates and the cast keeps the low 16.
    return uint16_t((x * 0x0841 + y * 0x1357) ^ (x << 11));
}

// Writes one "DAT: " block per column, each pixel low byte first and each block closed by a
// carriage return. For 80 x 60 a block is 5 + 120 + 1 = 126 bytes, and the whole reply is 4 + 80 *
// 126 + 1 = 10085 bytes. The cut in framePixels relies on these sizes.
QByteArray frameReply(int width, int height)
{
    QByteArray reply = "ACK\r";
    for (int x = 0; x < width; ++x) {
        reply += "DAT: ";
        for (int y = 0; y < height; ++y) {
            const uint16_t value = pattern(x, y);
            reply += char(value & 0xff);
            reply += char(value >> 8);
        }
        reply += '\r';
    }
    return reply + ":";
}

// An "ERR" line whose bytes add up to `sum`, the way the camera's error lines are told apart.
QByteArray errorLine(int sum)
{
    // The sum covers this line without its carriage return, which callers append. The fixed start
    // "ERR " contributes 69 + 82 + 82 + 32 = 265.
    QByteArray line = "ERR ";
    int left = sum - ('E' + 'R' + 'R' + ' ');
    // Filling with 'x' (120) stops once two characters can carry the rest. For 1730, 1465 is left
    // after the prefix; eleven 'x' take 1320 and leave 145. When the loop has run, the rest lies
    // between 125 and 244, so both halves are printable and neither can be a carriage return or
    // the ':' prompt. Much smaller sums would not have that guarantee.
    while (left > 2 * 'z') {
        line += 'x';
        left -= 'x';
    }
    // An odd rest puts its extra unit in the second character: 145 becomes 72 and 73, and 265 +
    // 1320 + 145 is 1730 again.
    line += char(left / 2);
    line += char(left - left / 2);
    return line;
}

} // namespace

class CliTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void portCannotBeOpened();
    void portChoice();
    void noGuessedPort();
    void staleLink();
    void portHeldUnderAnotherName();
    void version_data();
    void version();
    void cameraFailures_data();
    void cameraFailures();
    void silentCamera();
    void callSeveralOperations();
    void callRecords_data();
    void callRecords();
    void trace();
    void traceInLineOrder();
    void unwritableOutput();
    void listing();
    void cutListing_data();
    void cutListing();
    void getFileWithControlBytes_data();
    void getFileWithControlBytes();
    void progressOnTerminal();
    void getMissingFile();
    void getVerify_data();
    void getVerify();
    void cardCommands_data();
    void cardCommands();
    void framePixels();
    void bitmapImage();
    void streamFormats_data();
    void streamFormats();
    void streamTimestamps_data();
    void streamTimestamps();
    void streamInterrupted();
    void interruptedCallKeepsResults();
    void streamReaderGoesAway();
    void streamInterruptedWithBlockedReader_data();
    void streamInterruptedWithBlockedReader();
    void closedPipe_data();
    void closedPipe();
    void getInConstantMemory();
    void terminalSafeNames();
    void attributeTestOfAMissingName();
    void keepsSettings();
    void blockedTrace();

private:
    // Puts the port option ahead of the command, so that what follows a "call" is left to the
    // operation list. It reads the path from the current fake camera and so must be called between
    // init() and cleanup().
    QStringList withPort(const QStringList &arguments) const
    {
        return QStringList{QStringLiteral("--port"), fake->portPath()} + arguments;
    }
    // Exists from init() to cleanup() and is replaced for each test row, so queued replies,
    // recorded commands and idle counts do not carry over.
    std::unique_ptr<FakeCamera> fake;
};

// A new camera means a new pseudo-terminal too, so its path has to be asked for again in each test
// instead of being kept.
void CliTest::init()
{
    fake = std::make_unique<FakeCamera>();
    fake->setInterruptReplies(true); // the tool ends streams with the idle step
}

// Runs after a failed test as well, since the check macros merely return from the test function.
// The terminal is therefore closed before the next row opens its own.
void CliTest::cleanup()
{
    fake.reset();
}

// Each row gives a command line and a fragment of the message it must cause. Rows that would be
// valid apart from one detail show where a limit lies, such as --hres 4 against 0..3 or histogram
// exponent 7 against 0..6.
void CliTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no command") << QStringList{} << QByteArray("no command given");
    QTest::newRow("unknown command") << QStringList{"grab"} << QByteArray("unknown command \"grab\"");
    QTest::newRow("verify to standard output") << QStringList{"get", "A.TXT", "--verify"}
                                               << QByteArray("get --verify needs --output FILE");
    QTest::newRow("unknown option") << QStringList{"--speed", "9600", "version"} << QByteArray("speed");
    QTest::newRow("call without operation") << QStringList{"call"} << QByteArray("no operation given");
    // The first operation is valid and the second is not. As the test demands that nothing reached
    // the camera, the whole list has to be checked before its first operation is sent.
    QTest::newRow("unknown operation") << QStringList{"call", "negativeMode", "1", ",", "fly"}
                                       << QByteArray("unknown operation \"fly\"");
    QTest::newRow("argument count") << QStringList{"call", "setTrackingWindow", "1", "2"}
                                    << QByteArray("setTrackingWindow takes 0 or 4 arguments, not 2");
    QTest::newRow("not a number") << QStringList{"call", "negativeMode", "on"}
                                  << QByteArray("\"on\" is not a whole number");
    // The step between the two commas is empty, which counts as a missing operation name and is
    // not skipped.
    QTest::newRow("empty step") << QStringList{"call", "idleCamera", ",", ","}
                                << QByteArray("operation name is missing");
    // A histogram record does not state its length. The count comes from an earlier getHistogram
    // in the same call or from an argument, and here there is neither; callRecords covers both of
    // the valid forms.
    QTest::newRow("histogram bins unknown") << QStringList{"call", "getTypeHDataPacket"}
                                            << QByteArray("getTypeHDataPacket needs its bin count");
    QTest::newRow("histogram bins not a power of two") << QStringList{"call", "getTypeHDataPacket", "12"}
                                                       << QByteArray("bin count must be");
    // Bitmap helpers work on a bitmap that an earlier sendBitmap in the same call has fetched, so
    // one standing alone can be refused without asking the camera.
    QTest::newRow("bitmap helper without bitmap") << QStringList{"call", "invertBitmap"}
                                                  << QByteArray("needs a bitmap");
    // A carriage return ends a command on the wire, so this name would reach the camera as two
    // commands, the second beginning with FM.
    QTest::newRow("carriage return in a name") << QStringList{"call", "changeDirectory", "A\rFM"}
                                               << QByteArray("carriage return");
    QTest::newRow("line feed in a name") << QStringList{"mkdir", "A\nB"} << QByteArray("control character \\x0a");
    QTest::newRow("escape in a call text") << QStringList{"call", "changeDirectory", "\x1b[2J"}
                                           << QByteArray("control character \\x1b");
    // A text argument travels between double quotes and cannot contain one. The call form refuses
    // it, while the append command replaces it with an underscore, as a row of cardCommands shows.
    QTest::newRow("double quote in a text") << QStringList{"call", "printLine", "LOG.TXT", "say \"hi\""}
                                            << QByteArray("double quote");
    QTest::newRow("frame without output") << QStringList{"frame", "--hres", "1"}
                                          << QByteArray("usage: trakeye frame");
    QTest::newRow("frame resolution") << QStringList{"frame", "--hres", "4", "--output", "x.png"}
                                      << QByteArray("outside 0..3");
    QTest::newRow("png level") << QStringList{"frame", "--png-level", "10", "--output", "x.png"}
                               << QByteArray("frame --png-level: 10 is outside 0..9");
    // The message goes on with a list of suffixes, which is left out of the comparison.
    QTest::newRow("frame format") << QStringList{"frame", "--output", "picture.txt"}
                                  << QByteArray("cannot write \"txt\" images; the suffix can be one of: ");
    // The output folder is checked up front: a frame is not fetched and then found to have nowhere
    // to go.
    QTest::newRow("frame into a missing folder") << QStringList{"frame", "--output", "/nonexistent/frame.png"}
                                                 << QByteArray("cannot write into the folder");
    QTest::newRow("bitmap without suffix") << QStringList{"bitmap", "--output", "picture"}
                                           << QByteArray("cannot tell an image format from \"picture\"");
    QTest::newRow("get without name") << QStringList{"get"} << QByteArray("usage: trakeye get");
    QTest::newRow("mv with one name") << QStringList{"mv", "A"} << QByteArray("usage: trakeye mv OLD NEW");
    QTest::newRow("stream kind") << QStringList{"stream", "colour"} << QByteArray("usage: trakeye stream");
    QTest::newRow("stream format") << QStringList{"stream", "mean", "--format", "xml"}
                                   << QByteArray("\"xml\" is not text, csv or json");
    QTest::newRow("stream count") << QStringList{"stream", "mean", "--count", "0"}
                                  << QByteArray("outside 1..");
    // The second number is an exponent of two for the bin count: 2 means 4 bins and 6, the highest
    // accepted, means 64.
    QTest::newRow("histogram exponent") << QStringList{"stream", "histogram", "0", "7"}
                                        << QByteArray("outside 0..6");
    QTest::newRow("dump what") << QStringList{"dump", "picture"} << QByteArray("usage: trakeye dump");
}

// The camera is present and would answer, so status 2 must come from the arguments alone. Status 1
// is kept for failures that arise while working, as in cameraFailures.
void CliTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const ToolRun run = runTool(withPort(arguments));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(run.err.startsWith("trakeye: "));
    QVERIFY(run.out.isEmpty());
    // Usage errors are found before the port is touched.
    QVERIFY(fake->written().isEmpty());
}

// Neither run names a port, so both options have to work with no camera at all. Here --version
// reports the tool itself, unlike the version command, which prints the camera's firmware.
void CliTest::helpAndVersion()
{
    const ToolRun help = runTool({"--help"});
    QCOMPARE(help.status, 0);
    // A sample of the help: options, commands, one operation with its parameter names and the
    // section on exit statuses. QVERIFY2 prints the text that was not found.
    for (const char *text : {"--port", "--trace", "call OPERATION", "stream color", "getTypeHDataPacket",
                             "Exit status", "setServoPosition SERVO ACTIVE PULSE"})
        QVERIFY2(help.out.contains(text), text);
    QVERIFY(help.err.isEmpty());

    const ToolRun version = runTool({"--version"});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith("trakeye "));
}

// A port that cannot be opened gives status 2, like a usage error, and not the status 1 of a
// camera that fails to respond. The message must name the path; the reason after the colon is not
// compared.
void CliTest::portCannotBeOpened()
{
    const ToolRun run = runTool({"--port", "/dev/no-such-trakeye", "version"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("cannot open /dev/no-such-trakeye: "), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

void CliTest::portChoice()
{
    // Virtual cameras advertise links in the runtime folder; with two of them and no --port the
    // tool refuses to guess.
    RuntimeFolder runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QDir(runtime.path()).mkdir("trakeye-ports"));
    const QString first = runtime.filePath("trakeye-ports/first");
    const QString second = runtime.filePath("trakeye-ports/second");
    QVERIFY(QFile::link(fake->portPath(), first));
    QVERIFY(QFile::link(fake->portPath(), second));
    const QProcessEnvironment environment = runtime.environment();

    const ToolRun ports = runTool({"ports"}, 60000, environment);
    QCOMPARE(ports.status, 0);
    const QList<QByteArray> lines = ports.out.split('\n');
    QVERIFY2(lines.contains(first.toLocal8Bit()) && lines.contains(second.toLocal8Bit()), ports.out.constData());
    QVERIFY(ports.out.endsWith('\n'));
    QVERIFY(fake->written().isEmpty());

    const ToolRun version = runTool({"version"}, 60000, environment);
    QCOMPARE(version.status, 2);
    QVERIFY2(version.err.contains("choose one with --port"), version.err.constData());
    QVERIFY(version.err.contains(first.toLocal8Bit() + '\n'));
    QVERIFY(version.err.contains(second.toLocal8Bit() + '\n'));
    QVERIFY(fake->written().isEmpty());

    // The only virtual camera is taken, whatever ports of its own the machine has.
    QVERIFY(QFile::remove(second));
    const ToolRun only = runTool({"version"}, 60000, environment);
    QCOMPARE(only.status, 0);
    QCOMPARE(only.out, QByteArray("1.02\n"));
}

void CliTest::noGuessedPort()
{
    // No virtual camera and no USB serial adapter: the machine's own ports (ttyS0) are listed but
    // never tried, since anything may hang on them.
    RuntimeFolder runtime;
    QVERIFY(runtime.isValid());
    QStringList machinePorts;
    {
        RuntimeFolderInUse inUse(runtime.path());
        machinePorts = availablePortNames();
    }
    if (!preferredPortNames(machinePorts).isEmpty())
        QSKIP("this machine has a USB serial port");
    const QProcessEnvironment environment = runtime.environment();

    const ToolRun run = runTool({"version"}, 60000, environment);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("no virtual camera or USB serial port found; name a port with --port"),
             run.err.constData());
    for (const QString &port : machinePorts)
        QVERIFY2(run.err.contains(port.toLocal8Bit() + '\n'), run.err.constData());
    QVERIFY2(!run.err.contains("begin"), run.err.constData()); // nothing was opened or sent
    QVERIFY(run.out.isEmpty());
}

void CliTest::staleLink()
{
    // A virtual camera killed outright leaves its link beside a lock file nobody holds; the
    // terminal it names may belong to another program by now, so no byte goes there.
    RuntimeFolder runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QDir(runtime.path()).mkdir("trakeye-ports"));
    const QString dead = runtime.filePath("trakeye-ports/dead");
    const QString alive = runtime.filePath("trakeye-ports/alive");
    QVERIFY(QFile::link(fake->portPath(), dead));
    QVERIFY(QFile::link(fake->portPath(), alive));
    QFile deadLock(runtime.filePath("trakeye-ports/.dead.lock"));
    QVERIFY(deadLock.open(QIODevice::WriteOnly));
    deadLock.close();
    const int aliveLock = ::open(QFile::encodeName(runtime.filePath("trakeye-ports/.alive.lock")).constData(),
                                 O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    QVERIFY(aliveLock >= 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    QVERIFY(::fcntl(aliveLock, F_OFD_SETLK, &whole) == 0);
    const QProcessEnvironment environment = runtime.environment();

    const ToolRun ports = runTool({"ports"}, 60000, environment);
    ::close(aliveLock);
    QCOMPARE(ports.status, 0);
    const QList<QByteArray> lines = ports.out.split('\n');
    QVERIFY2(lines.contains(alive.toLocal8Bit()) && !lines.contains(dead.toLocal8Bit()), ports.out.constData());
    const ToolRun version = runTool({"--port", "dead", "version"}, 60000, environment);
    QCOMPARE(version.status, 2);
    QVERIFY2(version.err.contains("is no longer running"), version.err.constData());
    QVERIFY(fake->written().isEmpty());
}

void CliTest::portHeldUnderAnotherName()
{
    // One run streams through a link to the port; a second one, by the device path, is refused
    // before it sends anything (the two begins would collide), also as root.
    QTemporaryDir folder;
    const QString link = folder.filePath("camera");
    QVERIFY(QFile::link(fake->portPath(), link));
    fake->queueReply(trackingStream(5000, 5));
    int output[2];
    QVERIFY(::pipe(output) == 0);
    ChildProcess holder;
    QVERIFY(startIntoPipe(holder, output, {"--port", link, "stream", "color"}));
    QTRY_VERIFY_WITH_TIMEOUT(fake->commands().contains("TC"), 30000);
    const QByteArray writtenBefore = fake->written(); // a streaming run sends nothing more
    const qint64 holderPid = holder.processId();

    const ToolRun second = runTool(withPort({"version"}));
    const QByteArray writtenAfter = fake->written();
    ::kill(pid_t(holder.processId()), SIGINT);
    QVERIFY(holder.waitForFinished(30000));
    ::close(output[0]);
    QCOMPARE(second.status, 2);
    // Named as the window names it, whoever runs the tool.
    const QByteArray inUse = "cannot open " + fake->portPath().toLocal8Bit() + ": in use by trakeye, process "
                             + QByteArray::number(holderPid);
    QVERIFY2(second.err.contains(inUse), second.err.constData());
    QCOMPARE(writtenAfter, writtenBefore);
    QCOMPARE(holder.exitCode(), 0);
}

void CliTest::version_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("1.00") << "1.00" << QByteArray("1.00\n");
    QTest::newRow("1.02") << "1.02" << QByteArray("1.02\n");
    // The minor number is printed with two digits, so a camera that reports 1.3 appears as 1.03.
    QTest::newRow("1.3") << "1.3" << QByteArray("1.03\n");
}

// No reply is queued: the fake camera answers the begin from its own firmware setting, and the
// version command needs no exchange beyond that.
void CliTest::version()
{
    QFETCH(QString, firmware);
    QFETCH(QByteArray, printed);
    fake->setFirmware(firmware);
    const ToolRun run = runTool(withPort({"version"}));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, printed);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // begin ran (its "DM 0" is the last begin command) and no other command was sent.
    QCOMPARE(fake->commands().last(), QStringLiteral("DM 0"));
}

void CliTest::cameraFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("rejected") << QStringList{"call", "negativeMode", "1"} << QByteArray("NCK\r:")
                              << QByteArray("trakeye: negativeMode: The Trakeye rejected the command\n");
    QTest::newRow("unexpected") << QStringList{"call", "getServoPosition", "0"} << QByteArray("ACK\rabc\r:")
                                << QByteArray("trakeye: getServoPosition: The Trakeye responded unexpectedly\n");
    // ERR line whose byte sum is 1730: "file or directory not found".
    QTest::newRow("card error") << QStringList{"cd", "NOWHERE"}
                                << "ACK\r" + errorLine(1730) + "\r:"
                                << QByteArray("trakeye: changeDirectory: The file or directory was not found\n");
    // Two listing entries run into one line (the CR between them lost): no entry is dropped
    // silently, the listing fails.
    QTest::newRow("entries run together") << QStringList{"ls"}
                                          << QByteArray("ACK\r\"A.TXT       \" -----A 12\"B.TXT       \" -----A 7\r"
                                                        "\"C.TXT       \" -----A 3\r:")
                                          << QByteArray("trakeye: listDirectory: The Trakeye responded unexpectedly\n");
}

// The queued reply goes to the operation under test, because the fake camera handles the begin
// itself. Standard error is compared in full, which also rules out a second message or a leftover
// trace.
void CliTest::cameraFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, message);
    fake->queueReply(reply);
    const ToolRun run = runTool(withPort(arguments));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, message);
    QVERIFY(run.out.isEmpty());
}

// Covers silence at two stages: first the begin gets no answer, then the begin succeeds and the
// command after it goes unanswered.
void CliTest::silentCamera()
{
    fake->setAnswerBegin(false);
    const ToolRun run = runTool(withPort({"version"}));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QByteArray("trakeye: begin: The Trakeye is not responding\n"));

    // A card command whose bytes were lost on the line: no acknowledgement, so the tool gives up
    // after the silence limit instead of the card's hour.
    fake->setAnswerBegin(true);
    // Nothing was queued, so LS gets no reply at all. The error is the same as for a silent begin,
    // but it names listDirectory.
    const ToolRun ls = runTool(withPort({"ls"}), 60000);
    QCOMPARE(ls.status, 1);
    QCOMPARE(ls.err, QByteArray("trakeye: listDirectory: The Trakeye is not responding\n"));
    QVERIFY(ls.out.isEmpty());
}

void CliTest::callSeveralOperations()
{
    // A stream start followed by packet reads and another command in the same connection; the
    // next command's resynchronisation stops the stream.
    fake->queueReply("ACK\r:");
    fake->queueReply("ACK\r10 20 70 80\r:");
    // A 600-byte F record sits between the two tracking packets, one bit for each of 80 x 60
    // pixels. The second getTypeTDataPacket has to skip it by itself and return the packet with
    // mx=2.
    fake->queueReply("ACK\r" + tPacket(1) + "F " + QByteArray(600, '\x55') + "\r" + tPacket(2));
    fake->queueReply("ACK\r16 240 16 240 16 240\r:");
    // Six steps but four queued replies: the two getTypeTDataPacket steps send no command and read
    // from the stream that trackColor started.
    const ToolRun run = runTool(withPort({"call", "negativeMode", "1", ",", "getTrackingWindow", ",",
                                          "trackColor", ",", "getTypeTDataPacket", ",", "getTypeTDataPacket",
                                          ",", "getTrackingParameters"}));
    QVERIFY2(run.status == 0, run.err.constData());
    // An operation without a result of its own prints 0 for success; one that returns a record
    // prints name=value pairs on a single line.
    QCOMPARE(run.out, QByteArray("0\n"
                                 "xMin=10 yMin=20 xMax=70 yMax=80\n"
                                 "0\n"
                                 "mx=1 my=2 x1=3 y1=4 x2=50 y2=60 pixels=100 confidence=9\n"
                                 "mx=2 my=3 x1=3 y1=4 x2=50 y2=60 pixels=200 confidence=9\n"
                                 "redMin=16 redMax=240 greenMin=16 greenMax=240 blueMin=16 blueMax=240\n"));
    const QStringList commands = fake->commands();
    // The comparison starts at the first operation, which leaves out the commands of the begin,
    // and runs to the end of the list, so a stray command after GT would be noticed.
    QCOMPARE(commands.mid(commands.indexOf("NG 1")), (QStringList{"NG 1", "GW", "TC", "GT"}));
}

// Each row pairs one call with the camera's reply, the last command expected on the wire and the
// exact output. Stream records such as S and H come without a prompt, unlike the replies to single
// commands.
void CliTest::callRecords_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("value") << QStringList{"getServoPosition", "1"} << QByteArray("ACK\r1500\r:")
                           << "GS 1" << QByteArray("1500\n");
    QTest::newRow("six thresholds") << QStringList{"setTrackingParameters", "1", "2", "3", "4", "5", "6"}
                                    << QByteArray("ACK\r:") << "ST 1 2 3 4 5 6" << QByteArray("0\n");
    QTest::newRow("default thresholds") << QStringList{"setTrackingParameters"} << QByteArray("ACK\r:")
                                        << "ST" << QByteArray("0\n");
    // The leading minus must be read as a number and not as an option of the tool.
    QTest::newRow("negative argument") << QStringList{"setServoPosition", "0", "1", "-5"}
                                       << QByteArray("ACK\r:") << "SS 0 1 -5" << QByteArray("0\n");
    // Outer spaces, apostrophes and a word that looks like an option have to arrive in the command
    // exactly as given.
    QTest::newRow("text unchanged") << QStringList{"printLine", "LOG.TXT", " a 'b' -c "}
                                    << QByteArray("ACK\r:") << "PL \"LOG.TXT\" \" a 'b' -c \""
                                    << QByteArray("0\n");
    QTest::newRow("statistics") << QStringList{"getMean", ",", "getTypeSDataPacket"}
                                << QByteArray("ACK\rS 1 2 3 4 5 6 7 8 9 10 11 12\r") << "GM"
                                << QByteArray("0\nredMean=1 greenMean=2 blueMean=3 redMedian=4 greenMedian=5 "
                                              "blueMedian=6 redMode=7 greenMode=8 blueMode=9 redStdev=10 "
                                              "greenStdev=11 blueStdev=12\n");
    // The exponent 2 in getHistogram 1 2 means 4 bins, which the next step picks up. A bin is one
    // byte wide, so the 300 in the record is printed as 300 - 256 = 44.
    QTest::newRow("histogram bins from getHistogram")
        << QStringList{"getHistogram", "1", "2", ",", "getTypeHDataPacket"}
        << QByteArray("ACK\rH 1 2 300 4\r") << "GH 1 2" << QByteArray("0\nbins=1,2,44,4\n");
    // Here the bin count is given explicitly and agrees with the exponent 1 of the command.
    QTest::newRow("histogram bins given") << QStringList{"getHistogram", "0", "1", ",", "getTypeHDataPacket", "2"}
                                          << QByteArray("ACK\rH 7 8\r") << "GH 0 1" << QByteArray("0\nbins=7,8\n");
    QTest::newRow("disk space") << QStringList{"diskSpace"} << QByteArray("ACK\r1000 24\r:") << "DS"
                                << QByteArray("freeSectorCount=1000 usedSectorCount=24\n");
    // Signature and volume number arrive in hexadecimal with a trailing h: 1A2Bh is 4096 + 2560 +
    // 32 + 11 = 6699, and FFh is 255. The label and the file system type keep their padding
    // spaces.
    QTest::newRow("disk information")
        << QStringList{"diskInformation"}
        << QByteArray("ACK\r\"NO NAME    \" \"FAT32   \" 1A2Bh FFh 100 512 8 12\r:") << "DI"
        << QByteArray("diskSignature=6699 volumeIdentification=255 countOfDataSectors=100 bytesPerSector=512 "
                      "sectorsPerCluster=8 countOfClusters=12 volumeLabel=\"NO NAME    \" fileSystemType=\"FAT32   \"\n");
    // 0x80 sets the highest bit of the first byte, which is pixel (0, 0), so the first lookup
    // prints 1 and the second 0. Both lookups use the bitmap already fetched: SB stays the last
    // command.
    QTest::newRow("bitmap and pixel helpers")
        << QStringList{"sendBitmap", ",", "bitmapPixel", "0", "0", ",", "bitmapPixel", "0", "1"}
        << QByteArray("ACK\r\x80" + QByteArray(599, '\0') + "\r:") << "SB"
        << QByteArray("bitmap=128" + QByteArray(",0").repeated(599) + "\n1\n0\n");
}

void CliTest::callRecords()
{
    QFETCH(QStringList, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QByteArray, printed);
    fake->queueReply(reply);
    const ToolRun run = runTool(withPort(QStringList{"call"} + operation));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, printed);
    QCOMPARE(fake->commands().last(), command);
}

void CliTest::trace()
{
    fake->queueReply("ACK\r:");
    // The trace goes to standard error, which leaves the result on standard output as it is
    // without the option.
    const ToolRun run = runTool(withPort({"--trace", "call", "negativeMode", "1"}));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("0\n"));
    // The idle step before the command, its echo, the command and its reply.
    const QByteArray exchange = "> \\x00\\x00\\x00\\r\n"
                                "> GV\\r\n"
                                "< :\n"
                                "< ACK\\r\n"
                                "< Trakeye v1.02\\r\n"
                                "< :\n"
                                "> NG 1\\r\n"
                                "< ACK\\r\n"
                                "< :\n";
    // Searched for and not compared as a whole, because the exchange of the begin is traced ahead
    // of it.
    QVERIFY2(run.err.contains(exchange), run.err.constData());
    QVERIFY(run.err.endsWith('\n'));
    for (const QByteArray &line : run.err.split('\n')) {
        // split() yields an empty last element after the final newline. The other lines must carry
        // a direction mark, so no unmarked text is mixed into the trace.
        if (!line.isEmpty())
            QVERIFY2(line.startsWith("> ") || line.startsWith("< "), line.constData());
    }
}

void CliTest::traceInLineOrder()
{
    // With the trace and the results in one stream, each reply is traced before the result it
    // gives is printed, and each command before its reply.
    for (int i = 0; i < 3; ++i)
        fake->queueReply("ACK\r" + QByteArray::number(40 + i) + "\r:");
    ChildProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(toolPath(), withPort({"--trace", "call", "getInputs", ",", "getInputs", ",", "getInputs"}));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray merged = process.readAll();
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const QByteArray value = QByteArray::number(40 + i);
        const qsizetype command = merged.indexOf("> GI\\r", from);
        const qsizetype reply = merged.indexOf("< " + value + "\\r", from);
        const qsizetype result = merged.indexOf("\n" + value + "\n", from);
        QVERIFY2(command >= 0 && command < reply && reply < result, merged.constData());
        from = result + 1;
    }
}

void CliTest::unwritableOutput()
{
    // A result nobody could write (a full disk) is a failure, not a success.
    ChildProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(toolPath(), withPort({"version"}));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(process.readAllStandardError().contains("cannot write to standard output"), "no message");
}

void CliTest::listing()
{
    // Contains an ordinary file, a message line that is not an entry, a directory without a size
    // and a read-only file. Names come padded to twelve characters and are printed without the
    // padding.
    const QByteArray reply = "ACK\r"
                             "\"DATA.BIN    \" -----A 6\r"
                             "MSG a message between entries\r"
                             "\"PICS        \" ----D- \r"
                             "\"LOG.TXT     \" R----A 1234567\r:";
    fake->queueReply(reply);
    const ToolRun ls = runTool(withPort({"ls"}));
    QVERIFY2(ls.status == 0, ls.err.constData());
    // Tab-separated name, size and attributes. The directory leaves its size column empty, but
    // both tabs remain, so the columns keep their places.
    const QByteArray entries = "DATA.BIN\t6\t-----A\nPICS\t\t----D-\nLOG.TXT\t1234567\tR----A\n";
    QCOMPARE(ls.out, entries);

    fake->queueReply(reply);
    // The call form prints the number of entries before the list. The two attribute tests after it
    // answer from that listing, so one queued reply is enough for three steps.
    const ToolRun call = runTool(withPort({"call", "listDirectory", ",", "isDirectory", "PICS", ",",
                                           "isReadOnly", "LOG.TXT"}));
    QVERIFY2(call.status == 0, call.err.constData());
    QCOMPARE(call.out, "3\n" + entries + "1\n1\n");

    fake->queueReply("ACK\r:");
    const ToolRun empty = runTool(withPort({"call", "listDirectory"}));
    QCOMPARE(empty.status, 0);
    // An empty card gives the count 0 and no entry lines, and it is a success.
    QCOMPARE(empty.out, QByteArray("0\n"));
}

// The two rows stand on either side of the limit: 65,536 entries are complete and silent, while
// 65,539 give a message and a status of their own, 3, so that a script can tell a cut list from a
// failure.
void CliTest::cutListing_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("as many as are printed") << 65536 << 0 << QByteArray();
    QTest::newRow("more") << 65539 << 3 << QByteArray("trakeye: listing cut at 65,536 of 65,539 entries\n");
}

void CliTest::cutListing()
{
    // The tool prints no more entries than the window lists, and says so when there were more.
    QFETCH(int, entries);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    QByteArray reply = "ACK\r";
    // An entry takes 24 bytes on the wire, so 26 per entry and 8 for the rest are enough to build
    // about 1.7 MB without reallocation.
    reply.reserve(entries * 26 + 8);
    for (int i = 0; i < entries; ++i)
        reply += "\"F" + QByteArray::number(i).rightJustified(7, '0') + ".TXT\" -----A 1\r";
    fake->queueReply(reply + ":");
    const ToolRun ls = runTool(withPort({"ls"}), 120000);
    QCOMPARE(ls.err, message);
    QCOMPARE(ls.status, status);
    // Both rows print the same number of lines. When the list is cut the first entries are kept,
    // so the last line is number 65535 either way.
    QCOMPARE(ls.out.count('\n'), 65536);
    QVERIFY(ls.out.endsWith("F0065535.TXT\t1\t-----A\n"));
}

void CliTest::getFileWithControlBytes_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("standard output") << false;
    QTest::newRow("file") << true;
}

void CliTest::getFileWithControlBytes()
{
    QFETCH(bool, toFile);
    // The length is passed explicitly because the data contains NUL bytes, at which a plain C
    // string would end. It also contains carriage returns and a ':' that look like the ends of a
    // reply, so the tool has to count the announced 16 bytes instead of searching for a
    // terminator.
    const QByteArray content("line\r\0two\r\n\0\xff:ACK\r", 16);
    fake->queueReply("ACK\r16\r" + content + ":");
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.bin");
    QStringList arguments{"get", "DATA.BIN"};
    if (toFile)
        arguments << "--output" << path;
    const ToolRun run = runTool(withPort(arguments));
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), "no progress bar when standard error is not a terminal");
    // No listing first: the camera tells the size.
    QCOMPARE(fake->commands().last(), QStringLiteral("PR \"DATA.BIN\""));
    QVERIFY(!fake->commands().contains("LS"));
    if (toFile) {
        // With --output the content goes to the file alone, and standard output stays empty.
        QVERIFY(run.out.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    } else {
        QCOMPARE(run.out, content);
    }
}

void CliTest::progressOnTerminal()
{
    // A file that takes about a second to arrive, with standard error on a terminal.
    const QByteArray content = QByteArray("0123456789").repeated(300);
    FakeCamera::Reply reply{{"ACK\r3000\r", 0}};
    for (int i = 0; i < 10; ++i)
        reply.append({content.mid(300 * i, 300), 100});
    reply.append({":", 0});
    fake->queueReply(reply);

    int master = -1, slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    ChildProcess process;
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    process.start(toolPath(), withPort({"get", "BIG.TXT"}));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), content);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray terminal;
    char buffer[4096];
    for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;)
        terminal.append(buffer, int(count));
    ::close(master);
    ::close(slave);
    QVERIFY2(terminal.contains("] ") && terminal.contains("%") && terminal.contains("B/s"), terminal.constData());
    QVERIFY2(terminal.contains(" of 2.9 KiB"), terminal.constData()); // the bytes, not only the share
    QVERIFY2(terminal.startsWith('\r'), terminal.constData());
    // The bar is wiped when the transfer ends.
    QVERIFY2(terminal.endsWith("\r\033[K"), terminal.constData());
}

void CliTest::getMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.bin");
    fake->queueReply("ACK\r" + errorLine(1730) + "\r:");
    const ToolRun missing = runTool(withPort({"get", "DATA.BIN", "--output", path}));
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, QByteArray("trakeye: filePrint: The file or directory was not found\n"));
    QCOMPARE(fake->commands().last(), QStringLiteral("PR \"DATA.BIN\""));
    QVERIFY(!QFileInfo::exists(path));

    fake->queueReply("ACK\r" + errorLine(1141) + "\r:");
    const ToolRun directory = runTool(withPort({"get", "PICS"}));
    QCOMPARE(directory.status, 1);
    QVERIFY2(directory.err.contains("Please select a file instead of a directory"), directory.err.constData());
    QVERIFY(directory.out.isEmpty());

    // A transfer that breaks off leaves no partial file behind.
    fake->queueReply("ACK\r5\rabcde\rjunk\r:");
    const ToolRun broken = runTool(withPort({"get", "DATA.BIN", "--output", path}));
    QCOMPARE(broken.status, 1);
    QVERIFY2(broken.err.contains("filePrint: The Trakeye responded unexpectedly"), broken.err.constData());
    QVERIFY(!QFileInfo::exists(path));

    // A full disk says the system's reason, and leaves no partial file behind.
    const QByteArray content(300000, 'x');
    fake->queueReply("ACK\r" + QByteArray::number(content.size()) + "\r" + content + ":");
    ToolRun full;
    {
        const FileSizeLimit limit(1000);
        QVERIFY(limit.isActive());
        full = runTool(withPort({"get", "DATA.BIN", "--output", path}));
    }
    QCOMPARE(full.status, 1);
    QVERIFY2(full.err.contains(QByteArray("cannot write ") + path.toLocal8Bit() + ": " + std::strerror(EFBIG)),
             full.err.constData());
    QVERIFY(!QFileInfo::exists(path));
}

void CliTest::getVerify_data()
{
    QTest::addColumn<int>("garbledRead"); // 0: none, 1 or 2: the read with one byte changed
    QTest::addColumn<int>("status");
    QTest::newRow("two equal reads") << 0 << 0;
    QTest::newRow("first read garbled") << 1 << 1;
    QTest::newRow("second read garbled") << 2 << 1;
}

// Queues the same file twice, with one bit flipped in the read that garbledRead names. The rows
// cover both orders, as the tool must notice the difference whichever read was wrong.
void CliTest::getVerify()
{
    // The line has no checksum: one byte in 100,000 garbled on one of the two reads.
    QFETCH(int, garbledRead);
    QFETCH(int, status);
    QByteArray content(100000, '\0');
    // i * 7 alone would repeat every 256 bytes. The slow second term shifts the pattern, so that
    // lost or repeated blocks would show: content[0] is 0 and content[256] is 1.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 251);
    QByteArray garbled = content;
    garbled[54321] = char(garbled[54321] ^ 0x10);
    // Reads are numbered from 1, so a garbledRead of 0 matches neither and both replies are the
    // intact content.
    for (int read = 1; read <= 2; ++read)
        fake->queueReply("ACK\r100000\r" + (read == garbledRead ? garbled : content) + ":");
    QTemporaryDir folder;
    const QString target = folder.filePath("data.bin");

    const ToolRun run = runTool(withPort({"get", "DATA.BIN", "--verify", "--output", target}));
    QCOMPARE(run.status, status);
    // The card file is requested twice in every row, also when the reads turn out to differ.
    QCOMPARE(fake->commands().count("PR \"DATA.BIN\""), 2);
    QFile file(target);
    if (status == 0) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    } else {
        QVERIFY2(run.err.contains("the two reads of DATA.BIN differ"), run.err.constData());
        QVERIFY(!file.exists());
        // The listing includes hidden entries, so a temporary file left under another name would
        // be found too.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
}

// Each row maps a shell-style command to the command on the wire. Those that change the card print
// nothing on success; df prints the same record as the diskSpace operation.
void CliTest::cardCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("cd") << QStringList{"cd", "PICS"} << QByteArray("ACK\r:") << "CD \"PICS\"" << QByteArray();
    QTest::newRow("mkdir") << QStringList{"mkdir", "NEW"} << QByteArray("ACK\r:") << "MK \"NEW\"" << QByteArray();
    QTest::newRow("rm") << QStringList{"rm", "OLD.TXT"} << QByteArray("ACK\r:") << "RM \"OLD.TXT\"" << QByteArray();
    QTest::newRow("mv") << QStringList{"mv", "A.TXT", "B.TXT"} << QByteArray("ACK\r:")
                        << "MV \"A.TXT\" \"B.TXT\"" << QByteArray();
    // As in the window, a double quote in a card name or text is sent as an underscore.
    QTest::newRow("append") << QStringList{"append", "LOG.TXT", "say \"hi\""} << QByteArray("ACK\r:")
                            << "PL \"LOG.TXT\" \"say _hi_\"" << QByteArray();
    QTest::newRow("dump frame") << QStringList{"dump", "frame", "2", "1"} << QByteArray("ACK\r:")
                                << "DF 2 1" << QByteArray();
    // The two numbers of a frame dump default to 0 and are then sent explicitly as "0 0".
    QTest::newRow("dump frame default") << QStringList{"dump", "frame"} << QByteArray("ACK\r:")
                                        << "DF 0 0" << QByteArray();
    QTest::newRow("dump bitmap") << QStringList{"dump", "bitmap"} << QByteArray("ACK\r:") << "DB" << QByteArray();
    QTest::newRow("df") << QStringList{"df"} << QByteArray("ACK\r7 3\r:") << "DS"
                        << QByteArray("freeSectorCount=7 usedSectorCount=3\n");
}

void CliTest::cardCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QByteArray, printed);
    fake->queueReply(reply);
    const ToolRun run = runTool(withPort(arguments));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, printed);
    QCOMPARE(fake->commands().last(), command);
}

void CliTest::framePixels()
{
    fake->queueReply(frameReply(80, 60));
    QTemporaryDir dir;
    const QString path = dir.filePath("frame.png");
    const ToolRun run = runTool(withPort({"frame", "--hres", "3", "--vres", "3", "--output", path}));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(fake->commands().last(), QStringLiteral("SF 3 3"));
    QImage image(path);
    QCOMPARE(image.size(), QSize(80, 60));
    QCOMPARE(image.pixel(0, 0), qRgb(131, 129, 131));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (image.pixel(x, y) != rgb565ToRgb(pattern(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
    // A frame cut short is a camera failure and writes no file.
    QByteArray shortFrame = frameReply(80, 60);
    shortFrame.chop(1 + (120 + 6) * 40);
    fake->queueReply(shortFrame + ":");
    const QString second = dir.filePath("second.png");
    const ToolRun failed = runTool(withPort({"frame", "--hres", "3", "--vres", "3", "--output", second}));
    QCOMPARE(failed.status, 1);
    QVERIFY2(failed.err.contains("sendFrame: The Trakeye responded unexpectedly"), failed.err.constData());
    QVERIFY(!QFile::exists(second));

    // A full disk: the system's reason, the earlier file of that name as it was, nothing else left.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();
    fake->queueReply(frameReply(80, 60));
    ToolRun full;
    {
        const FileSizeLimit limit(200);
        QVERIFY(limit.isActive());
        full = runTool(withPort({"frame", "--hres", "3", "--vres", "3", "--output", path}));
    }
    QCOMPARE(full.status, 1);
    QVERIFY2(full.err.contains(QByteArray("cannot write ") + path.toLocal8Bit() + ": " + std::strerror(EFBIG)),
             full.err.constData());
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"frame.png"});
}

void CliTest::bitmapImage()
{
    // 600 bytes hold 4800 pixels, one bit each, with the highest bit first. Setting just the first
    // and the last bit checks the bit order and both ends of the image.
    QByteArray bitmap(600, '\0');
    bitmap[0] = char(0x80);  // pixel (0, 0)
    bitmap[599] = char(0x01); // pixel (79, 59)
    fake->queueReply("ACK\r" + bitmap + "\r:");
    QTemporaryDir dir;
    const QString path = dir.filePath("bitmap.bmp");
    const ToolRun run = runTool(withPort({"bitmap", "--output", path}));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(fake->commands().last(), QStringLiteral("SB"));
    QImage image(path);
    QCOMPARE(image.size(), QSize(80, 60));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(79, 59), qRgb(255, 255, 255));
    // The direct neighbours of the two white pixels must be black, which a reversed bit order
    // within a byte would not give.
    QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(78, 59), qRgb(0, 0, 0));
}

void CliTest::streamFormats_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("printed");
    // Holds four packets and one message line, while the rows ask for three or two. The message
    // must not count as a packet, and the surplus packets must not be printed.
    const QByteArray tracking = "ACK\r" + tPacket(1) + "MSG noise\r" + tPacket(2) + tPacket(3) + tPacket(4);
    QTest::newRow("color csv") << QStringList{"stream", "color", "--count", "3", "--format", "csv"} << tracking
                               << "TC"
                               << QByteArray("mx,my,x1,y1,x2,y2,pixels,confidence\n"
                                             "1,2,3,4,50,60,100,9\n2,3,3,4,50,60,200,9\n3,4,3,4,50,60,300,9\n");
    QTest::newRow("window text") << QStringList{"stream", "window", "10", "20", "30", "--count", "2"} << tracking
                                 << "TW 10 20 30"
                                 << QByteArray("mx=1 my=2 x1=3 y1=4 x2=50 y2=60 pixels=100 confidence=9\n"
                                               "mx=2 my=3 x1=3 y1=4 x2=50 y2=60 pixels=200 confidence=9\n");
    QTest::newRow("mean json") << QStringList{"stream", "mean", "--count", "1", "--format", "json"}
                               << QByteArray("ACK\rS 1 2 3 4 5 6 7 8 9 10 11 12\r") << "GM"
                               << QByteArray("{\"redMean\":1,\"greenMean\":2,\"blueMean\":3,\"redMedian\":4,"
                                             "\"greenMedian\":5,\"blueMedian\":6,\"redMode\":7,\"greenMode\":8,"
                                             "\"blueMode\":9,\"redStdev\":10,\"greenStdev\":11,\"blueStdev\":12}\n");
    // Channel 2 with exponent 2 gives four columns. The CSV header is written once, ahead of the
    // first packet, with names that depend on the bin count.
    QTest::newRow("histogram csv") << QStringList{"stream", "histogram", "2", "2", "--count", "2", "--format", "csv"}
                                   << QByteArray("ACK\rH 1 2 3 4\rH 5 6 7 8\r") << "GH 2 2"
                                   << QByteArray("bin0,bin1,bin2,bin3\n1,2,3,4\n5,6,7,8\n");
    QTest::newRow("histogram json") << QStringList{"stream", "histogram", "0", "1", "--count", "1", "--format", "json"}
                                    << QByteArray("ACK\rH 9 10\r") << "GH 0 1" << QByteArray("{\"bins\":[9,10]}\n");
}

void CliTest::streamFormats()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QByteArray, printed);
    fake->queueReply(reply);
    // The later check asks for two more idle steps than this: one from connecting and one that
    // ends the stream. Idle steps are counted separately and do not appear in commands(), so the
    // stream start can still be the last entry there.
    const int idlesBefore = fake->idleCount();
    const ToolRun run = runTool(withPort(arguments));
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, printed);
    // The stream start was the last command, and the tool idled the camera after it.
    QCOMPARE(fake->commands().last(), command);
    QVERIFY(fake->idleCount() >= idlesBefore + 2);
}

void CliTest::streamTimestamps_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
    QTest::newRow("text") << "text";
}

// With --timestamps the output is a recording the window reads back: times that increase, the
// packet type and every field; the histogram's channel comes from the command.
void CliTest::streamTimestamps()
{
    QFETCH(QString, format);
    fake->queueReply("ACK\rH 1 2 3 4\rH 5 6 7 8\rH 9 10 11 12\r");
    const ToolRun run = runTool(withPort({"stream", "histogram", "2", "2", "--count", "3", "--format", format, "--timestamps"}));
    QVERIFY2(run.status == 0, run.err.constData());
    if (format == "text") {
        // The text format is checked by its shape alone: seconds with six decimals, a time with a
        // UTC offset, then type, channel and bins. It is not read back, hence the early return.
        const QRegularExpression line("^elapsed=\\d+\\.\\d{6} time=\\S+[+-]\\d\\d:\\d\\d type=H channel=2 bins=1,2,3,4$");
        QVERIFY2(line.match(QString::fromLatin1(run.out.left(run.out.indexOf('\n')))).hasMatch(), run.out.constData());
        return;
    }
    // The CSV and JSON outputs are parsed with the recording reader, so writer and reader are
    // tested against each other.
    const Recording recording = parseRecording(run.out, format == "csv" ? RecordingFormat::Csv : RecordingFormat::Json);
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QVERIFY(recording.hasTimes);
    QCOMPARE(recording.packets.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const RecordedPacket &packet = recording.packets[i];
        QCOMPARE(packet.type, RecordedPacket::Histogram);
        QCOMPARE(packet.channel, 2);
        QCOMPARE(packet.binCount, 4);
        // The queued bins count upwards from 1 to 12, so packet 1 starts with 4 * 1 + 0 + 1 = 5. A
        // lost or swapped packet changes the values.
        for (int b = 0; b < 4; ++b)
            QCOMPARE(int(packet.bins()[b]), 4 * i + b + 1);
        // The three packets arrive together in one reply, yet their times have to differ: equal
        // stamps would fail here.
        if (i > 0)
            QVERIFY(packet.elapsedUs > recording.packets[i - 1].elapsedUs);
    }
}

void CliTest::streamInterrupted()
{
    // A camera that streams statistics every 20 ms for much longer than the test waits.
    FakeCamera::Reply stream{{"ACK\r", 0}};
    for (int i = 0; i < 1000; ++i)
        stream.append({"S 1 2 3 4 5 6 7 8 9 10 11 " + QByteArray::number(i) + "\r", 20});
    fake->queueReply(stream);

    ChildProcess process;
    process.start(toolPath(), withPort({"stream", "mean", "--format", "csv"}));
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.count('\n') < 3 && clock.elapsed() < 30000) {
        process.waitForReadyRead(1000);
        out += process.readAllStandardOutput();
    }
    QVERIFY2(out.count('\n') >= 3, process.readAllStandardError().constData());
    const int idlesBefore = fake->idleCount();
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(process.readAllStandardError().isEmpty(), "no message on Ctrl-C");
    // The interrupted stream was stopped with the idle step; no other command followed.
    QVERIFY(fake->idleCount() > idlesBefore);
    QCOMPARE(fake->commands().last(), QStringLiteral("GM"));
    out += process.readAllStandardOutput();
    QVERIFY(out.startsWith("redMean,greenMean,"));
}

void CliTest::interruptedCallKeepsResults()
{
    // Into a pipe the results wait in the output buffer; Ctrl-C during the next operation still
    // writes them before the tool ends by the signal.
    fake->queueReply("ACK\r1500\r:");
    ChildProcess process;
    process.start(toolPath(), withPort({"call", "getServoPosition", "1", ",", "getServoPosition", "2"}));
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(fake->commands().contains("GS 2"), 30000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit); // ended by the signal, as before
    QCOMPARE(process.readAllStandardOutput(), QByteArray("1500\n"));
}

void CliTest::streamReaderGoesAway()
{
    // trakeye stream ... | head -1: once nobody reads the output the tool stops the stream
    // instead of dying of SIGPIPE with the camera still streaming.
    fake->queueReply(trackingStream(1000, 20));
    int output[2];
    QVERIFY(::pipe(output) == 0);
    ChildProcess process;
    QVERIFY(startIntoPipe(process, output, withPort({"stream", "color"})));
    // Read the first line, then go away like head -1.
    QByteArray out;
    char buffer[256];
    pollfd readable{output[0], POLLIN, 0};
    while (!out.contains('\n') && ::poll(&readable, 1, 30000) > 0) {
        const ssize_t count = ::read(output[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        out.append(buffer, int(count));
    }
    const int idlesBefore = fake->idleCount(); // the stream is running: no idle can come yet
    ::close(output[0]);
    QVERIFY2(out.startsWith("mx=0 my=1 "), out.constData());
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("cannot write to standard output: Broken pipe"));
    QVERIFY(fake->idleCount() > idlesBefore);
    QCOMPARE(fake->commands().last(), QStringLiteral("TC"));
}

void CliTest::streamInterruptedWithBlockedReader_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a packet every 5 ms") << 5 << QStringList();
    // As fast as the line takes them until the idle step: the tool's threads all stay busy, and
    // the signal may come to any of them.
    QTest::newRow("a camera that never stops, with --reset") << 0 << QStringList{"--reset"};
}

void CliTest::streamInterruptedWithBlockedReader()
{
    // trakeye stream color | a pager that has stopped reading: Ctrl-C while the tool waits to
    // write still ends it with success and the camera idle.
    QFETCH(int, delayMs);
    QFETCH(QStringList, options);
    fake->setInterruptReplies(true);
    fake->queueReply(trackingStream(delayMs ? 5000 : 300000, delayMs));
    int output[2];
    QVERIFY(::pipe(output) == 0);
    const int room = ::fcntl(output[1], F_SETPIPE_SZ, 4096);
    QVERIFY(room > 0);
    ChildProcess process;
    QVERIFY(startIntoPipe(process, output, withPort(options + QStringList{"stream", "color"})));
    // The pipe fills up, and the tool waits in its write (where the system says so). The tool
    // writes its buffered packets in blocks, and a block that fits a pipe's atomic size waits for
    // room for all of it, so the pipe need not be full to the brim.
    auto waitingToWrite = [&] {
        int queued = 0;
        if (::ioctl(output[0], FIONREAD, &queued) != 0 || queued == 0)
            return false;
        auto procFile = [&](const char *name) {
            QFile file(QStringLiteral("/proc/%1/%2").arg(process.processId()).arg(QLatin1String(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray where = procFile("wchan");
        const QByteArray call = procFile("syscall");
        if (where.contains("pipe_write") || call.startsWith(QByteArray::number(SYS_write) + ' '))
            return true;
        const bool unknown = (where.isEmpty() || where == "0") && (call.isEmpty() || call == "running\n");
        return unknown && queued >= room - 128;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waitingToWrite(), 30000);
    const int idlesBefore = fake->idleCount();
    ::kill(pid_t(process.processId()), SIGINT);
    const bool finished = process.waitForFinished(30000);
    ::close(output[0]);
    QVERIFY(finished || process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 0 && err.isEmpty(), err.constData());
    QVERIFY(finished);
    QVERIFY(fake->idleCount() > idlesBefore);
    QCOMPARE(fake->commands().last(), QStringLiteral("TC"));
}

void CliTest::closedPipe_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("lastCommand");
    // One mebibyte is far more than a pipe or an output buffer holds, so the write error appears
    // while the file is still arriving.
    QTest::newRow("get") << QStringList{"get", "BIG.BIN"}
                         << "ACK\r1048576\r" + QByteArray(1048576, 'b') + ":" << "PR \"BIG.BIN\"";
    QByteArray listing = "ACK\r";
    for (int i = 0; i < 4000; ++i)
        listing += "\"F" + QByteArray::number(i).rightJustified(7, '0') + ".TXT\" -----A 1\r";
    QTest::newRow("ls") << QStringList{"ls"} << listing + ":" << "LS";
    // The 4000 lines come to about 88 KB and cannot stay in the output buffer, so the failure is
    // known before the next step. LS as the last command shows that negativeMode was no longer
    // sent.
    QTest::newRow("call") << QStringList{"call", "listDirectory", ",", "negativeMode", "1"}
                          << listing + ":" << "LS";
}

void CliTest::closedPipe()
{
    // trakeye get BIG.BIN | head -c 10: the reader goes away; the tool ends with status 1 and the
    // camera idle, not killed by SIGPIPE between two exchanges.
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QString, lastCommand);
    fake->queueReply(reply);
    int output[2];
    QVERIFY(::pipe(output) == 0);
    ::close(output[0]); // nobody will ever read
    ChildProcess process;
    process.setChildProcessModifier([output] { ::dup2(output[1], STDOUT_FILENO); });
    process.start(toolPath(), withPort(arguments));
    QVERIFY(process.waitForStarted());
    ::close(output[1]);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(process.readAllStandardError().contains("cannot write to standard output"), "the reason");
    QCOMPARE(fake->commands().last(), lastCommand);
    // The camera is at its prompt: another run works at once.
    fake->queueReply("ACK\r:");
    const ToolRun next = runTool(withPort({"call", "negativeMode", "0"}));
    QVERIFY2(next.status == 0, next.err.constData());
}

void CliTest::getInConstantMemory()
{
    // get holds no more than a block of the file, whatever its size: a 64 MiB file goes through
    // a tool whose resident size stays at a few tens of megabytes (its high-water mark, read
    // while it runs).
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizers' shadow memory makes the resident size meaningless");
#endif
    const int size = 64 * 1024 * 1024;
    fake->queueReply("ACK\r" + QByteArray::number(size) + "\r" + QByteArray(size, 'z') + ":");
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    ChildProcess process;
    process.start(toolPath(), withPort({"get", "BIG.BIN", "--output", path}));
    QVERIFY(process.waitForStarted());
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    qint64 peakKb = 0;
    while (!process.waitForFinished(10)) {
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peakKb = qMax(peakKb, line.mid(6).trimmed().split(' ').first().toLongLong());
            }
            status.close();
        }
    }
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(QFileInfo(path).size(), qint64(size));
    QVERIFY(peakKb > 0);
    QVERIFY2(peakKb < 48 * 1024, qPrintable(QStringLiteral("%1 KB").arg(peakKb)));
}

void CliTest::terminalSafeNames()
{
    // Names come from the card; escape sequences in them must not act on the user's terminal.
    const QByteArray reply = "ACK\r\"\x1b]0;X\x07\\ \x9b   \" -----A 5\r:";
    fake->queueReply(reply);
    const ToolRun ls = runTool(withPort({"ls"}));
    QVERIFY2(ls.status == 0, ls.err.constData());
    // ESC, BEL and the byte 0x9b, which some terminals take as the start of a control sequence,
    // are shown as hexadecimal escapes. A real backslash is doubled, so it cannot be mistaken for
    // such an escape. The inner space stays and the padding at the end goes.
    QCOMPARE(ls.out, QByteArray("\\x1b]0;X\\x07\\\\ \\x9b\t5\t-----A\n"));
    fake->queueReply(reply);
    const ToolRun call = runTool(withPort({"call", "listDirectory"}));
    QVERIFY2(call.status == 0, call.err.constData());
    QCOMPARE(call.out, QByteArray("1\n\\x1b]0;X\\x07\\\\ \\x9b\t5\t-----A\n"));
}

void CliTest::attributeTestOfAMissingName()
{
    // Whether NAME is listed is only known once the camera has listed: a failure (1), not a usage
    // error (2) after output.
    fake->queueReply("ACK\r\"LOG.TXT     \" -----A 3\r:");
    const ToolRun run = runTool(withPort({"call", "listDirectory", ",", "isDirectory", "NOPE"}));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QByteArray("trakeye: isDirectory: NOPE is not in the listing of this call\n"));
    // The listing that succeeded is printed in full before the failing step ends the call.
    QCOMPARE(run.out, QByteArray("1\nLOG.TXT\t3\t-----A\n"));
}

void CliTest::keepsSettings()
{
    // A camera that answers at its connection speed keeps its settings: no reset.
    fake->queueReply("ACK\r:");
    const ToolRun run = runTool(withPort({"call", "negativeMode", "1"}));
    QVERIFY2(run.status == 0, run.err.constData());
    // The exact list shows that no RS was sent. The idle step and its GV query, which appear in
    // the trace, are not part of commands().
    QCOMPARE(fake->commands(), (QStringList{"DM 0", "NG 1"}));
    fake->clearWritten();
    // --reset runs the full begin.
    const ToolRun reset = runTool(withPort({"--reset", "version"}));
    QVERIFY2(reset.status == 0, reset.err.constData());
    // The recorded bytes were cleared before this run, so the first command is the first of this
    // begin and not of an earlier one.
    QCOMPARE(fake->commands().first(), QStringLiteral("RS"));
    QCOMPARE(fake->commands().last(), QStringLiteral("DM 0"));
    fake->clearWritten();
    // A camera that does not answer the idle step gets the full begin.
    fake->ignoreNextIdles(2);
    // The fake camera ignores two idle steps, after which the tool stops expecting a camera that
    // is already set up and falls back to the reset without being told to.
    const ToolRun fresh = runTool(withPort({"version"}));
    QVERIFY2(fresh.status == 0, fresh.err.constData());
    QCOMPARE(fake->commands().first(), QStringLiteral("RS"));
}

void CliTest::blockedTrace()
{
    // --trace with standard error blocked (a paused pager): the port goes on, and the trace
    // drops what does not fit, with a count, instead of holding up the camera exchange.
    const QByteArray content = QByteArray("0123456789\x01").repeated(200000); // 2.2 MB
    fake->queueReply("ACK\r" + QByteArray::number(content.size()) + "\r" + content + ":");
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.bin");
    int error[2];
    QVERIFY(::pipe(error) == 0);
    ChildProcess process;
    process.setChildProcessModifier([error] { ::dup2(error[1], STDERR_FILENO); });
    process.start(toolPath(), withPort({"--trace", "get", "BIG.BIN", "--output", path}));
    QVERIFY(process.waitForStarted());
    ::close(error[1]);
    // Nobody reads standard error yet, and the pipe holds 64 KiB: the file must arrive anyway.
    const bool arrived = QTest::qWaitFor([&] { return QFileInfo(path).size() == content.size(); }, 30000);
    QByteArray trace;
    ::fcntl(error[0], F_SETFL, ::fcntl(error[0], F_GETFL) | O_NONBLOCK);
    const bool finished = QTest::qWaitFor([&] {
        char buffer[65536];
        for (ssize_t count; (count = ::read(error[0], buffer, sizeof buffer)) > 0;)
            trace.append(buffer, int(count));
        return process.state() == QProcess::NotRunning;
    }, 30000);
    ::close(error[0]);
    QVERIFY2(arrived, "the transfer waited for standard error");
    QVERIFY(finished);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(trace.contains("bytes not shown, standard error did not keep up"), trace.right(300).constData());
    QVERIFY(trace.startsWith("> "));
}

// Creates a core application without a graphical one, so the tests need no display; QImage can be
// loaded and compared without it. The moc output is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
