// The command-line tool end to end against the virtual camera (trakeye-sim): the camera's state
// from power-on and after a reset, a card with a file of CR and NUL bytes, a scene of colour
// bars, streams and Ctrl-C, card commands.

#include "frameimage.h"
#include "profilestatus.h"
#include "settingsprofile.h"
#include "simprocess.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

// Runs the command-line tool as a separate process against one simulated camera and checks its
// output, its exit status and the files it writes. initTestCase prepares a card and a scene,
// starts the simulator and takes the port link from its greeting; withPort hands that link to the
// tool. simStatus asks the simulator directly for its state, so the tool's account can be checked
// against the camera's own. The simulator and its settings outlive the single test, so tests that
// need a known state reset the camera first, and powerOnState has to come before the first tool
// run.
const QRgb bars[8] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                      qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};

// The length is given because the text holds NUL bytes: without it QByteArray would stop at the
// first one and keep just the 6 bytes "first\r". The count is 26, the size that
// getFileWithControlBytes expects in the listing, so a change to the text must change both
// numbers.
const QByteArray cardFile("first\r\0second\r\n\0\0:ACK\rlast", 26);

} // namespace

class CliSimTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void powerOnState();
    void stateAfterReset_data();
    void stateAfterReset();
    void version();
    void portList();
    void getFileWithControlBytes();
    void cardCommands();
    void cardError();
    void frameBars_data();
    void frameBars();
    void bitmap();
    void callStreamThenCommand();
    void streamCsv();
    void streamInterrupted();
    void keepsSettings();
    void settingsLoad();
    void settingsLoadRefusedMidway();
    void settingsFileRefused_data();
    void settingsFileRefused();

private:
    QString writeProfile(const SettingsProfile &profile, const QString &name = QStringLiteral("profile.json"));
    // Puts the port option ahead of the command. The link is empty until initTestCase has read it,
    // so this is of use in the tests but not before.
    QStringList withPort(const QStringList &arguments) const { return QStringList{"--port", link} + arguments; }
    QString simStatus();

    QTemporaryDir dir;
    QProcessEnvironment environment;
    std::unique_ptr<SimProcess> sim;
    QString link;
};

void CliSimTest::initTestCase()
{
    QVERIFY(dir.isValid());

    // The card holds one file with CR, NUL and prompt-like bytes; the scene is eight colour bars
    // over the top half and the same bars reversed below.
    QVERIFY(QDir(dir.path()).mkpath("card"));
    QFile file(dir.filePath("card/DATA.BIN"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(cardFile), qint64(cardFile.size()));
    file.close();
    QImage scene(640, 480, QImage::Format_RGB32);
    QPainter painter(&scene);
    for (int i = 0; i < 8; ++i) {
        painter.fillRect(80 * i, 0, 80, 240, QColor(bars[i]));
        painter.fillRect(80 * i, 240, 80, 240, QColor(bars[7 - i]));
    }
    painter.end();
    QVERIFY(scene.save(dir.filePath("scene.png")));

    sim = std::make_unique<SimProcess>(QStringList{"--name", "cli-test", "--card", dir.filePath("card"), "--scene",
                                                   dir.filePath("scene.png")});
    QVERIFY2(sim->started(), sim->output.constData());
    environment = sim->environment();
    link = sim->link();
}

void CliSimTest::cleanupTestCase()
{
    if (sim && sim->process.state() != QProcess::NotRunning) {
        sim->process.terminate();
        QVERIFY(sim->process.waitForFinished(30000));
    }
}

// The virtual camera's own account of its state ("status" on its control input).
QString CliSimTest::simStatus()
{
    return sim->control();
}

namespace {

// The camera's state as the window's control reset shows it (the profile's defaults are the
// window's reset state).
const QStringList resetState = profilestatus::statusLines(SettingsProfile());
using profilestatus::missing;

} // namespace

// Has to stay the first test after initTestCase. A slot declared ahead of it that runs the tool
// would connect to the camera, and the state seen here would no longer be the one from power-on.
void CliSimTest::powerOnState()
{
    // No host has spoken to the camera yet: this is its state from power-on.
    const QString wrong = missing(simStatus(), resetState);
    // An empty result from missing means that the status agrees with the expected lines; otherwise
    // its text becomes the failure message. The other status checks use it in the same way.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Each row has to move its setting away from the reset state, or the check after the change in
// stateAfterReset fails. That is why automatic gain, white balance and the monitor freeze are
// switched off here while mirror, flip and the test mode are switched on.
void CliSimTest::stateAfterReset_data()
{
    QTest::addColumn<QStringList>("change"); // a call that moves the setting off its reset state
    QTest::addColumn<QStringList>("query");  // the tool's query of it after a reset (none: status only)
    QTest::addColumn<QByteArray>("answer");
    // Query and answer may be left out together, for settings that are judged by the simulator's
    // status alone.
    auto row = [](const char *name, const QStringList &change, const QStringList &query = {},
                  const QByteArray &answer = {}) { QTest::newRow(name) << change << query << answer; };
    // The arguments are minimum and maximum pairs for red, green and blue. The answer is the full
    // range again, 0 to 255 for each, not the 130 to 255 and 0 to 90 just set.
    row("thresholds", {"setTrackingParameters", "130", "255", "0", "90", "0", "90"}, {"getTrackingParameters"},
        "redMin=0 redMax=255 greenMin=0 greenMax=255 blueMin=0 blueMax=255\n");
    row("window", {"setTrackingWindow", "10", "20", "30", "40"}, {"getTrackingWindow"},
        "xMin=0 yMin=0 xMax=159 yMax=119\n");
    row("pan servo", {"setServoPosition", "0", "1", "900"}, {"getServoPosition", "0"}, "1500\n");
    row("tilt servo", {"setServoPosition", "1", "1", "2100"}, {"getServoPosition", "1"}, "1500\n");
    row("pan pin", {"panOutput", "1", "1"}, {"panInput"}, "0\n");
    row("tilt pin", {"tiltOutput", "1", "1"}, {"tiltInput"}, "0\n");
    row("automatic gain", {"automaticGainControl", "0"});
    row("automatic white balance", {"automaticWhiteBalance", "0"});
    row("mirror", {"horizontalMirror", "1"});
    row("flip", {"verticalFlip", "1"});
    row("black and white", {"blackAndWhiteMode", "1"});
    row("negative", {"negativeMode", "1"});
    row("test mode", {"testMode", "1"});
    row("colour space", {"colorTracking", "1"});
    row("brightness", {"setBrightness", "40"});
    row("contrast", {"setContrast", "-5"});
    row("monitor", {"monitorOff"});
    row("monitor freeze", {"monitorFreeze", "0"});
    row("monitor signal", {"monitorSignal", "1"});
    row("LED off", {"LEDOff"});
    // Differs from the row above in leaving the LED on: the value in brackets in the status moves
    // from 0 to 7, which is enough to show the change.
    row("LED frequency", {"LEDOn", "7"});
    row("automatic pan", {"automaticPan", "1", "1"});
    row("automatic tilt", {"automaticTilt", "1", "1"});
    row("pan gains", {"automaticPanParameters", "10", "20"});
    row("tilt gains", {"automaticTiltParameters", "30", "40"});
    row("inverted filter", {"invertedFilter", "1"});
    row("noise filter", {"noiseFilter", "3"});
    row("poll mode", {"pollMode", "1"});
    row("line mode", {"lineMode", "1"});
    row("switching mode", {"switchingMode", "1"});
    row("histogram tracking", {"histogramTracking", "1"});
}

// Works in two tool runs, one that changes a setting and one that resets the camera and queries
// it. A passing row leaves the camera in its reset state, so the rows do not depend on each other.
void CliSimTest::stateAfterReset()
{
    QFETCH(QStringList, change);
    QFETCH(QStringList, query);
    QFETCH(QByteArray, answer);
    const ToolRun changed = runTool(withPort(QStringList{"call"} + change));
    QVERIFY2(changed.status == 0, changed.err.constData());
    // Proves that the change reached the camera. Without this a call that did nothing would pass
    // the reset check below.
    QVERIFY2(!missing(simStatus(), resetState).isEmpty(), "the change shows in the camera's status");
    // The reset needs some command to go with it; where the row has no query, version serves.
    const ToolRun reset = runTool(withPort(QStringList{"--reset"} + (query.isEmpty() ? QStringList{"version"}
                                                                                      : QStringList{"call"} + query)));
    QVERIFY2(reset.status == 0, reset.err.constData());
    if (!query.isEmpty())
        QCOMPARE(reset.out, answer);
    // Compares the whole reset state and not just the setting of this row, so a side effect of the
    // change that survives the reset is found too.
    const QString wrong = missing(simStatus(), resetState);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void CliSimTest::version()
{
    const ToolRun run = runTool(withPort({"version"}));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("1.02\n"));
    // Nothing may appear on the error output of a successful run, since scripts may read it as a
    // sign of trouble.
    QVERIFY2(run.err.isEmpty(), run.err.constData());
}

void CliSimTest::portList()
{
    const ToolRun run = runTool({"ports"}, 60000, environment);
    QCOMPARE(run.status, 0);
    // Splitting into lines makes the link match a complete line, not a part of a longer path.
    QVERIFY2(run.out.split('\n').contains(link.toLocal8Bit()), run.out.constData());

    // The camera may also be named by its link alone.
    const ToolRun byName = runTool({"--port", "cli-test", "version"}, 60000, environment);
    QVERIFY2(byName.status == 0, byName.err.constData());
    QCOMPARE(byName.out, QByteArray("1.02\n"));
}

void CliSimTest::getFileWithControlBytes()
{
    const ToolRun ls = runTool(withPort({"ls"}));
    QVERIFY2(ls.status == 0, ls.err.constData());
    // Name and size are separated by tabs. The two alternatives accept the entry as the first line
    // or after a newline, so a longer name that merely ends in DATA.BIN does not count.
    QVERIFY2(ls.out.startsWith("DATA.BIN\t26\t") || ls.out.contains("\nDATA.BIN\t26\t"), ls.out.constData());

    const ToolRun toOutput = runTool(withPort({"get", "DATA.BIN"}));
    QVERIFY2(toOutput.status == 0, toOutput.err.constData());
    // An exact comparison: a newline added at the end, a converted CR LF or an output cut at the
    // first NUL would fail. The bytes ":" and "ACK" in the content must not be taken for the
    // camera's own replies either.
    QCOMPARE(toOutput.out, cardFile);

    const QString copy = dir.filePath("copy.bin");
    const ToolRun toFile = runTool(withPort({"get", "DATA.BIN", "--output", copy}));
    QVERIFY2(toFile.status == 0, toFile.err.constData());
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), cardFile);
}

void CliSimTest::cardCommands()
{
    // The order counts: the first step creates the file that the second one renames, and the get
    // below reads it under its new name.
    const QList<QStringList> steps = {
        {"append", "NOTE.TXT", "hello card"},
        {"mv", "NOTE.TXT", "NOTE2.TXT"},
    };
    for (const QStringList &step : steps) {
        const ToolRun run = runTool(withPort(step));
        QVERIFY2(run.status == 0, qPrintable(step.join(' ') + ": " + run.err));
        QVERIFY(run.out.isEmpty());
    }
    const ToolRun note = runTool(withPort({"get", "NOTE2.TXT"}));
    QVERIFY2(note.status == 0, note.err.constData());
    // Compares the beginning only, so a line ending after the text is allowed.
    QVERIFY2(note.out.startsWith("hello card"), note.out.constData());

    // Several card operations in one connection, the listing inside the new folder last.
    const ToolRun call = runTool(withPort({"call", "makeDirectory", "LOGS", ",", "changeDirectory", "LOGS", ",",
                                           "printLine", "A.TXT", "one line", ",", "listDirectory"}));
    QVERIFY2(call.status == 0, call.err.constData());
    // The first three commands each print 0. With at least one line of listing and the empty piece
    // after the last newline the split gives 5 parts or more.
    const QList<QByteArray> lines = call.out.split('\n');
    QVERIFY2(lines.size() >= 5 && lines.mid(0, 3) == (QList<QByteArray>{"0", "0", "0"}), call.out.constData());
    QVERIFY2(call.out.contains("\nA.TXT\t"), call.out.constData());

    const ToolRun df = runTool(withPort({"df"}));
    QCOMPARE(df.status, 0);
    QVERIFY(QRegularExpression("^freeSectorCount=\\d+ usedSectorCount=\\d+\n$").match(QString::fromLatin1(df.out)).hasMatch());
    const ToolRun info = runTool(withPort({"info"}));
    QCOMPARE(info.status, 0);
    // The opening quote and "FAT" are matched without a closing quote, so FAT12, FAT16 and FAT32
    // are all accepted.
    QVERIFY2(info.out.contains(" volumeLabel=\"") && info.out.contains(" fileSystemType=\"FAT"), info.out.constData());
}

void CliSimTest::cardError()
{
    const ToolRun run = runTool(withPort({"rm", "MISSING.TXT"}));
    QCOMPARE(run.status, 1);
    // The message names the library call removeEntry although the command typed was rm.
    QCOMPARE(run.err, QByteArray("trakeye: removeEntry: The file or directory was not found\n"));
}

// The columns are the numbers of times that width and height are halved: 3 and 3 give 640 / 8 = 80
// by 480 / 8 = 60, and 0 and 0 leave the full size.
void CliSimTest::frameBars_data()
{
    QTest::addColumn<int>("hres");
    QTest::addColumn<int>("vres");
    QTest::newRow("80 x 60") << 3 << 3;
    QTest::newRow("640 x 480") << 0 << 0;
}

void CliSimTest::frameBars()
{
    QFETCH(int, hres);
    QFETCH(int, vres);
    const QString path = dir.filePath(QStringLiteral("frame%1%2.png").arg(hres).arg(vres));
    const ToolRun run = runTool(withPort({"frame", "--hres", QString::number(hres), "--vres",
                                          QString::number(vres), "--output", path}));
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(path);
    const int width = 640 >> hres, height = 480 >> vres;
    QCOMPARE(image.size(), QSize(width, height));
    // Pure colours come through the sensor noise and RGB565 unchanged; check the middle of each
    // bar, away from its edges.
    for (int i = 0; i < 8; ++i) {
        // The middle of bar i out of 8 lies at (2i + 1) sixteenths of the width. At width 80 that
        // is x = 5 for the first bar and 75 for the last, in bars 10 pixels wide; at width 640 it
        // is 40 and 600.
        const int x = width * (2 * i + 1) / 16;
        // A quarter and three quarters of the height are the middles of the two halves, rows 15
        // and 45 in a picture 60 high.
        QCOMPARE(image.pixel(x, height / 4), bars[i]);
        QCOMPARE(image.pixel(x, 3 * height / 4), bars[7 - i]);
    }
}

// Checks the size and that the pixels are pure black or white. Which of them are white depends on
// the tracking settings and is left open.
void CliSimTest::bitmap()
{
    const QString path = dir.filePath("bitmap.png");
    const ToolRun run = runTool(withPort({"bitmap", "--output", path}));
    QVERIFY2(run.status == 0, run.err.constData());
    const QImage image(path);
    QCOMPARE(image.size(), QSize(80, 60));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY(pixel == qRgb(255, 255, 255) || pixel == qRgb(0, 0, 0));
        }
    }
}

void CliSimTest::callStreamThenCommand()
{
    const ToolRun run = runTool(withPort({"call", "trackColor", ",", "getTypeTDataPacket", ",",
                                          "getTypeTDataPacket", ",", "getTrackingWindow"}));
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList lines = QString::fromLatin1(run.out).split('\n');
    // Four lines of answers, one for each call, and the empty piece after the last newline. A
    // surplus packet printed before the window's answer would change the count.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("0"));
    const QRegularExpression packet("^mx=\\d+ my=\\d+ x1=\\d+ y1=\\d+ x2=\\d+ y2=\\d+ pixels=\\d+ confidence=\\d+$");
    QVERIFY2(packet.match(lines[1]).hasMatch(), qPrintable(lines[1]));
    QVERIFY2(packet.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(QRegularExpression("^xMin=\\d+ yMin=\\d+ xMax=\\d+ yMax=\\d+$").match(lines[3]).hasMatch(),
             qPrintable(lines[3]));
    QCOMPARE(lines[4], QString());
}

void CliSimTest::streamCsv()
{
    const ToolRun run = runTool(withPort({"stream", "color", "--count", "3", "--format", "csv"}));
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList lines = QString::fromLatin1(run.out).split('\n');
    // The heading, three packets as asked for with --count, and the empty piece after the last
    // newline.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("mx,my,x1,y1,x2,y2,pixels,confidence"));
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(QRegularExpression("^(\\d+,){7}\\d+$").match(lines[i]).hasMatch(), qPrintable(lines[i]));
    QCOMPARE(lines[4], QString());
    QVERIFY2(simStatus().contains("stream none"), "the camera was left streaming");
}

void CliSimTest::streamInterrupted()
{
    ChildProcess tool;
    tool.start(toolPath(), withPort({"stream", "histogram", "1", "3", "--format", "json"}));
    QVERIFY(tool.waitForStarted());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.count('\n') < 2 && clock.elapsed() < 30000) {
        tool.waitForReadyRead(1000);
        out += tool.readAllStandardOutput();
    }
    QVERIFY2(out.count('\n') >= 2, tool.readAllStandardError().constData());
    QVERIFY2(out.startsWith("{\"bins\":["), out.constData());
    ::kill(pid_t(tool.processId()), SIGINT);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY2(simStatus().contains("stream none"), "the camera was left streaming");
}

void CliSimTest::keepsSettings()
{
    // One run sets negative mode; the next one finds the camera at its connection speed and
    // joins it without a reset, so the setting holds. --reset starts afresh.
    QVERIFY(runTool(withPort({"call", "negativeMode", "1"})).status == 0);
    // Any command without --reset would do here; what matters is that a second process connects.
    const ToolRun window = runTool(withPort({"call", "getTrackingWindow"}));
    QVERIFY2(window.status == 0, window.err.constData());
    QVERIFY2(simStatus().contains("negative on"), "negative mode kept between runs");
    QVERIFY(runTool(withPort({"--reset", "call", "getTrackingWindow"})).status == 0);
    QVERIFY2(simStatus().contains("negative off"), "--reset resets the camera");
}

// A failed save is only reported as a warning, because QVERIFY returns without a value and cannot
// be used in a function that returns a string. The test then fails when the tool loads the file. A
// second call with the same name replaces the earlier profile.
QString CliSimTest::writeProfile(const SettingsProfile &profile, const QString &name)
{
    QString error;
    const QString fileName = dir.filePath(name);
    if (!profile.save(fileName, &error))
        qWarning("%s", qPrintable(error));
    return fileName;
}

namespace {

// A profile far from the reset state in every group.
SettingsProfile changedProfile()
{
    // Starts from the defaults, so fields not set below keep their reset values. settingsLoad
    // relies on that: it expects white balance on, contrast 0 and the pan gains 400 and 100 beside
    // the changed values.
    SettingsProfile p;
    p.automaticGain = false;
    p.negative = true;
    p.brightness = 20;
    // Thresholds are minimum and maximum pairs for the three channels. The window is left, top,
    // right and bottom, shown by the status as 10,20-150,100.
    const int thresholds[] = {130, 255, 0, 90, 0, 90}, window[] = {10, 20, 150, 100};
    std::copy(std::begin(thresholds), std::end(thresholds), p.thresholds);
    std::copy(std::begin(window), std::end(window), p.window);
    p.noiseFilter = 2;
    p.lineMode = true;
    p.monitorFreeze = false;
    p.monitorSignal = true;
    p.ledOn = false;
    p.ledFrequency = 5;
    p.pan.enabled = true;
    p.pan.position = 1000;
    p.tilt.proportionalGain = 300;
    p.tilt.derivativeGain = 50;
    p.tilt.pinOutput = true;
    p.tilt.pinHigh = true;
    return p;
}

} // namespace

void CliSimTest::settingsLoad()
{
    // Earlier tests may have left other settings behind; the reset gives the values that the
    // profile does not change a known start.
    QVERIFY(runTool(withPort({"--reset", "version"})).status == 0);
    const ToolRun load = runTool(withPort({"settings", "load", writeProfile(changedProfile())}));
    QVERIFY2(load.status == 0, load.err.constData());
    QCOMPARE(load.out, QByteArray());
    // The list mixes changed and unchanged values on purpose. A pan setting sent to the tilt
    // servo, for example, would show in both lines, as pan expects pulse 1000 with gains 400 and
    // 100 and tilt 1500 with 300 and 50.
    const QString wrong = missing(simStatus(), {
        "line on, switching off",
        "AGC off, AWB on, mirror off, flip off, B/W off, negative on, test off, YCbCr off, brightness 20, contrast 0",
        "thresholds 130-255 0-90 0-90, window 10,20-150,100, inverted off, noise filter 2",
        "pan: pulse 1000 us, servo on, automatic off (P 400, D 100), pin input",
        "tilt: pulse 1500 us, servo off, automatic off (P 300, D 50), pin output high",
        "LED off (5), monitor on, freeze off, signal on",
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The tool's own queries agree.
    const ToolRun query = runTool(withPort({"call", "getTrackingParameters", ",", "getServoPosition", "0"}));
    QCOMPARE(query.out, QByteArray("redMin=130 redMax=255 greenMin=0 greenMax=90 blueMin=0 blueMax=90\n1000\n"));
}

void CliSimTest::settingsLoadRefusedMidway()
{
    // The camera refuses the thresholds: what came before is applied, nothing after is sent,
    // and the message names the setting.
    QVERIFY(runTool(withPort({"--reset", "version"})).status == 0);
    sim->process.write("refuse ST\n");
    QVERIFY(simStatus().contains("next ST refused"));
    const ToolRun load = runTool(withPort({"settings", "load", writeProfile(changedProfile())}));
    QCOMPARE(load.status, 1);
    QVERIFY2(load.err.contains("settings load: tracking parameters: "), load.err.constData());
    const QString wrong = missing(simStatus(), {
        "negative on, test off, YCbCr off, brightness 20", // before the refusal
        "thresholds 0-255 0-255 0-255, window 10,20-150,100, inverted off, noise filter 0",
        "LED on (0), monitor on, freeze off, signal off", // the window unfroze it; nothing after
        "line off",
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void CliSimTest::settingsFileRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    // A valid profile with nothing but the format number changed, so that number is the one
    // possible reason for the refusal.
    QJsonObject newer = QJsonDocument::fromJson(SettingsProfile().toJson()).object();
    newer.insert("format", 2);
    QJsonObject unknown = QJsonDocument::fromJson(changedProfile().toJson()).object();
    QJsonObject camera = unknown.value("camera").toObject();
    camera.insert("sharpness", 4);
    // QJsonObject::value returns a copy, so the extended camera group has to be put back; without
    // this line the extra key would never reach the file.
    unknown.insert("camera", camera);
    QTest::newRow("newer format") << QJsonDocument(newer).toJson() << QByteArray("written by a newer program (format 2;");
    QTest::newRow("unknown key") << QJsonDocument(unknown).toJson() << QByteArray("unknown setting \"camera.sharpness\"");
    QTest::newRow("not a profile") << QByteArray("LED=1\n") << QByteArray("not a settings file");
}

void CliSimTest::settingsFileRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    QFile file(dir.filePath("refused.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Negative mode is off in the default profile. If the "newer format" row were applied after
    // all, or the camera reset, negative mode would go off and the comparison of the two reports
    // would show it.
    QVERIFY(runTool(withPort({"--reset", "call", "negativeMode", "1"})).status == 0);
    const QString before = simStatus();
    // With --trace the bytes sent are marked with '>' on the error output, which the check below
    // looks for.
    const ToolRun load = runTool(withPort({"--trace", "settings", "load", file.fileName()}));
    QCOMPARE(load.status, 1);
    QVERIFY2(load.err.contains(file.fileName().toLocal8Bit() + ": " + message), load.err.constData());
    // Refused before the port is opened: no byte on the line, the camera as it was.
    QVERIFY2(!load.err.contains('>'), load.err.constData());
    QCOMPARE(simStatus(), before);
    // Without a camera at all the answer is the same: the file is read first.
    const ToolRun noPort = runTool({"--port", dir.filePath("no-such-port"), "settings", "load", file.fileName()});
    QCOMPARE(noPort.status, 1);
    QVERIFY2(noPort.err.contains(message), noPort.err.constData());
}

// No GUI application is needed, as QImage and a QPainter drawing plain rectangles on it work
// without one. The moc file is included below because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(CliSimTest)
#include "tst_cli_sim.moc"
