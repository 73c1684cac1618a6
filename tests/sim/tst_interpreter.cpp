// The camera's firmware against an in-memory line: reply shapes, argument ranges, the speed
// change handshake, streams and their modes, frames, the card's replies, sleep and the control
// channel's faults.
#include "camera.h"
#include "errortexts.h"
#include "memorywire.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace sim;

// Plays the host towards a VirtualCamera over a MemoryWire and compares the bytes that come back.
// Commands go in through exchange(), which returns what the camera answers while it takes them;
// whatever needs time, such as stream packets, a reboot or a timeout, comes only when a test calls
// step() and then looks at wire->output. Qt Test calls init() before each test function and each
// data row, so every one starts with a fresh camera. Within one function the state carries over,
// and later checks often build on earlier commands.
class TestInterpreter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void banner_data();
    void banner();
    void replies_data();
    void replies();
    void registersKeepState();
    void speedChange();
    void resetRestoresDefaults();
    void streamsStopOnAnyByte();
    void streamModes_data();
    void streamModes();
    void switchingAlternates_data();
    void switchingAlternates();
    void histogramSizes_data();
    void histogramSizes();
    void frames_data();
    void frames();
    void bitmap();
    void stillScene();
    void sleepWakesOnFirstByte();
    void cardReplies();
    void cardAbsent();
    void dumps();
    void faults();
    void button();

private:
    QByteArray exchange(const QByteArray &bytes);
    static QByteArray packetTypes(QByteArray data, QByteArray *rest = nullptr);
    QByteArray streamUntil(int packets, char type);
    void restart(const CameraOptions &options);

    // Declared before the camera because the camera gets a raw pointer to it: members are
    // destroyed in reverse order, so the wire outlives its user.
    std::unique_ptr<MemoryWire> wire;
    std::unique_ptr<VirtualCamera> camera;
};

// Replaces the wire and the camera and boots with the given options. The banner does not reach the
// caller, since the closing exchange() clears the output before it sends its own command.
void TestInterpreter::restart(const CameraOptions &options)
{
    // The old camera goes first: assigning the new wire destroys the old one, which that camera
    // still points to.
    camera.reset();
    wire = std::make_unique<MemoryWire>();
    camera = std::make_unique<VirtualCamera>(wire.get(), options);
    QString error;
    QVERIFY(camera->prepare(&error));
    camera->powerOn();
    exchange("DM 0\r"); // no MSG lines unless a test asks for them
}

void TestInterpreter::init()
{
    restart(CameraOptions());
}

// Feeds the bytes one at a time and returns what was written meanwhile. Earlier output is dropped,
// so a comparison sees this call's answer alone. No step() runs here, so starting a stream returns
// just its acknowledgement. Several commands in one call give their replies back to back.
QByteArray TestInterpreter::exchange(const QByteArray &bytes)
{
    wire->output.clear();
    for (char c : bytes)
        camera->receive(static_cast<unsigned char>(c));
    return wire->output;
}

// The types of the whole packets in a stream's output: text lines by their first letter, and F
// for "F " with 600 raw bytes and a CR. `rest` gets what follows them.
QByteArray TestInterpreter::packetTypes(QByteArray data, QByteArray *rest)
{
    QByteArray types;
    // A lone ':' is the prompt after the last packet, not the start of another one; it is left for
    // `rest`.
    while (!data.isEmpty() && data != ":") {
        // Bitmap packets are recognised before text lines and measured by length, because their
        // raw bytes may include a CR. Two characters of "F ", 600 bytes and the CR make 603, with
        // the CR at index 602.
        if (data.startsWith("F ")) {
            if (data.size() < 603 || data[602] != '\r')
                break;
            types += 'F';
            data.remove(0, 603);
            continue;
        }
        const int end = data.indexOf('\r');
        // Covers a line whose CR has not come yet (-1) and an empty line (0). Both end the scan
        // and stay in `rest`, so a caller that compares `rest` notices them.
        if (end <= 0)
            break;
        types += data[0];
        data.remove(0, end + 1);
    }
    if (rest)
        *rest = data;
    return types;
}

// Runs the camera until `packets` lines starting with `type` have been sent.
QByteArray TestInterpreter::streamUntil(int packets, char type)
{
    // After ten seconds the loop gives up and returns what there is, so a silent camera fails in
    // the caller's checks instead of hanging the test.
    QElapsedTimer timer;
    timer.start();
    // Counts over the whole output each time, splitting at every CR. That suits streams of text
    // packets; raw bitmap bytes could contain a CR followed by the wanted letter.
    auto count = [&] {
        int n = 0;
        for (const QByteArray &line : wire->output.split('\r'))
            n += line.startsWith(type);
        return n;
    };
    while (count() < packets && timer.elapsed() < 10000)
        camera->step(5);
    return wire->output;
}

void TestInterpreter::banner_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("message"); // the MSG line, or its start when it is cut
    QTest::newRow("default") << QString() << QByteArray("MSG virtual camera 'virtual-camera', scene: rendered ball");
    // The line is cut to 200 bytes: 20 up to and including the opening quote, 177 of the name and
    // 3 dots. With two-byte letters the 177 bytes hold 88 whole letters, 176 bytes, and the line
    // ends at 199 rather than with half a letter.
    QTest::newRow("long name") << QString(300, 'n') << "MSG virtual camera '" + QByteArray(177, 'n') + "...";
    QTest::newRow("long name of two-byte letters") << QString(150, QChar(0xE9))
                                                   << "MSG virtual camera '" + QString(88, QChar(0xE9)).toUtf8() + "...";
}

void TestInterpreter::banner()
{
    // The MSG line fits a host's 255-character reply buffer, and a name is cut between letters.
    QFETCH(QString, name);
    QFETCH(QByteArray, message);
    CameraOptions options;
    // An empty name in the table means that the option keeps its default.
    if (!name.isEmpty())
        options.name = name;
    restart(options);
    // restart() has already consumed one banner and switched the MSG lines off. Powering on again
    // sends a new banner, with the MSG line back in it.
    wire->output.clear();
    camera->powerOn();
    QVERIFY(wire->output.startsWith("\rTrakeye v1.02\r"));
    // The output begins with a CR, so part 0 is empty, part 1 is the version and part 2 the MSG
    // line.
    const QByteArray line = wire->output.split('\r').value(2);
    QCOMPARE(line, message);
    QVERIFY(line.size() <= 200);
    QVERIFY(wire->output.endsWith("\r:"));
    QCOMPARE(wire->baud, 19200);
}

void TestInterpreter::replies_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    // Accepted and refused commands both end with the prompt; only the word before it differs. An
    // empty line gets the prompt alone.
    const QByteArray ok("ACK\r:"), no("NCK\r:");
    QTest::newRow("version") << QByteArray("GV") << QByteArray("ACK\rTrakeye v1.02\r:");
    QTest::newRow("empty line") << QByteArray("") << QByteArray(":");
    QTest::newRow("unknown") << QByteArray("XX") << no;
    QTest::newRow("lower case") << QByteArray("ng 1") << ok;
    QTest::newRow("flag on") << QByteArray("NG 1") << ok;
    QTest::newRow("flag 2") << QByteArray("NG 2") << no;
    QTest::newRow("flag missing") << QByteArray("NG") << no;
    QTest::newRow("flag twice") << QByteArray("NG 1 1") << no;
    QTest::newRow("flag text") << QByteArray("NG one") << no;
    QTest::newRow("brightness 127") << QByteArray("CB 127") << ok;
    QTest::newRow("brightness -127") << QByteArray("CB -127") << ok;
    // The range is symmetrical: -127 to 127 passes, and -128 is refused although a signed byte
    // could hold it.
    QTest::newRow("brightness 128") << QByteArray("CB 128") << no;
    QTest::newRow("brightness -128") << QByteArray("CB -128") << no;
    QTest::newRow("contrast 31") << QByteArray("CC 31") << ok;
    QTest::newRow("contrast -32") << QByteArray("CC -32") << no;
    QTest::newRow("servo 750") << QByteArray("SS 0 1 750") << ok;
    QTest::newRow("servo 2250") << QByteArray("SS 1 0 2250") << ok;
    QTest::newRow("servo 2251") << QByteArray("SS 0 1 2251") << no;
    QTest::newRow("servo 2") << QByteArray("SS 2 1 1500") << no;
    QTest::newRow("LED -1") << QByteArray("L1 -1") << ok;
    QTest::newRow("LED max") << QByteArray("L1 10000000") << ok;
    QTest::newRow("LED over") << QByteArray("L1 10000001") << no;
    QTest::newRow("LED -2") << QByteArray("L1 -2") << no;
    QTest::newRow("LED off") << QByteArray("L0") << ok;
    QTest::newRow("thresholds") << QByteArray("ST 0 255 10 20 30 30") << ok;
    QTest::newRow("thresholds min above max") << QByteArray("ST 10 5 0 255 0 255") << no;
    QTest::newRow("thresholds 256") << QByteArray("ST 0 256 0 255 0 255") << no;
    QTest::newRow("thresholds five") << QByteArray("ST 0 255 0 255 0") << no;
    QTest::newRow("default thresholds") << QByteArray("ST") << ok;
    // The corners are inclusive, so 159 and 119 are the last column and row of a 160 by 120 image.
    QTest::newRow("window") << QByteArray("SW 0 0 159 119") << ok;
    QTest::newRow("window x 160") << QByteArray("SW 0 0 160 119") << no;
    QTest::newRow("window y 120") << QByteArray("SW 0 0 159 120") << no;
    QTest::newRow("window reversed") << QByteArray("SW 5 0 4 119") << no;
    QTest::newRow("noise filter 255") << QByteArray("NF 255") << ok;
    QTest::newRow("noise filter 256") << QByteArray("NF 256") << no;
    QTest::newRow("gains 1000") << QByteArray("PP 1000 1000") << ok;
    QTest::newRow("gains 1001") << QByteArray("TP 1001 0") << no;
    QTest::newRow("register write") << QByteArray("CW 0 255 255") << ok;
    QTest::newRow("register 256") << QByteArray("CR 256") << no;
    QTest::newRow("register read") << QByteArray("CR 10") << QByteArray("ACK\r84\r:");
    QTest::newRow("pan output") << QByteArray("PO 1 1") << ok;
    QTest::newRow("outputs") << QByteArray("SO 3 1") << ok;
    QTest::newRow("outputs 4") << QByteArray("SO 4 1") << no;
    QTest::newRow("monitor") << QByteArray("M1") << ok;
    QTest::newRow("monitor argument") << QByteArray("M0 1") << no;
    // A refused speed gets the usual prompt. An accepted one holds the prompt back until the
    // change is confirmed, so it is tested in speedChange() and not in this table.
    QTest::newRow("speed") << QByteArray("BM 12345") << no;
    // The rows for GH, SF and TW try refused values only: accepted ones would start a stream or
    // send a frame, which does not fit a fixed reply.
    QTest::newRow("histogram channel") << QByteArray("GH 3 0") << no;
    QTest::newRow("histogram exponent") << QByteArray("GH 0 7") << no;
    QTest::newRow("frame shift") << QByteArray("SF 4 0") << no;
    QTest::newRow("track window range") << QByteArray("TW 0 256 0") << no;
    QTest::newRow("get thresholds") << QByteArray("GT") << QByteArray("ACK\r0 255 0 255 0 255\r:");
    QTest::newRow("get window") << QByteArray("GW") << QByteArray("ACK\r0 0 159 119\r:");
    QTest::newRow("servo position") << QByteArray("GS 1") << QByteArray("ACK\r1500\r:");
    // The attributes are six positions, each with its own letter or an underscore. Five characters
    // are too few, and an A in the first place is wrong, while "R____A" is accepted in
    // cardReplies().
    QTest::newRow("attributes field") << QByteArray("CA \"X\" \"R____\"") << no;
    QTest::newRow("attributes letter") << QByteArray("CA \"X\" \"A_____\"") << no;
    QTest::newRow("card arguments") << QByteArray("LS \"X\"") << no;
    QTest::newRow("unclosed quote") << QByteArray("CD \"X") << no;
    QTest::newRow("over-long line") << QByteArray(300, 'A') << no;
}

// Each row's command runs twice on the same camera, so a new row needs a command that answers the
// same the second time. One that clears what it reports, like GP, would not fit.
void TestInterpreter::replies()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QCOMPARE(exchange(command + '\r'), reply);
    // NUL bytes are line noise: the same command with NULs gets the same answer.
    QCOMPARE(exchange(QByteArray(3, '\0') + '\r' + command + '\r'), ":" + reply);
}

void TestInterpreter::registersKeepState()
{
    // The second number gives the bits and the third selects which of them are written. 255 under
    // mask 15 sets the low four bits, giving 15; 0 under mask 3 then clears the low two and keeps
    // the rest, giving 12.
    QCOMPARE(exchange("CW 5 255 15\rCR 5\r"), QByteArray("ACK\r:ACK\r15\r:"));
    QCOMPARE(exchange("CW 5 0 3\rCR 5\r"), QByteArray("ACK\r:ACK\r12\r:"));
    QCOMPARE(exchange("SW 1 2 3 4\rGW\r"), QByteArray("ACK\r:ACK\r1 2 3 4\r:"));
    // Without arguments SW goes back to the full window.
    QCOMPARE(exchange("SW\rGW\r"), QByteArray("ACK\r:ACK\r0 0 159 119\r:"));
    QCOMPARE(exchange("SS 0 1 900\rGS 0\r"), QByteArray("ACK\r:ACK\r900\r:"));
}

void TestInterpreter::speedChange()
{
    // Acknowledged at the old speed, then the confirming CR at the new one.
    QCOMPARE(exchange("BM 230400\r"), QByteArray("ACK\r"));
    // The speed has changed before any confirmation arrives, and the prompt is held back until
    // then. The confirming CR gets a second ACK, this time with the prompt.
    QCOMPARE(wire->baud, 230400);
    QCOMPARE(exchange("\r"), QByteArray("ACK\r:"));
    QCOMPARE(exchange("GV\r"), QByteArray("ACK\rTrakeye v1.02\r:"));
    // Anything but CR after the acknowledgement: back to the old speed, nothing answered.
    QCOMPARE(exchange("BM 115200\r"), QByteArray("ACK\r"));
    QCOMPARE(exchange("x"), QByteArray());
    // The fallback is the last confirmed speed, 230400, not the power-on speed of 19200.
    QCOMPARE(wire->baud, 230400);
    // No confirmation at all within a second: back as well.
    QCOMPARE(exchange("BM 19200\r"), QByteArray("ACK\r"));
    QCOMPARE(wire->baud, 19200);
    QElapsedTimer timer;
    timer.start();
    // The timeout is noticed in step(), so the camera has to be stepped until the speed returns.
    // Five seconds is only the limit for a failing test.
    while (wire->baud != 230400 && timer.elapsed() < 5000)
        camera->step(20);
    QCOMPARE(wire->baud, 230400);
}

void TestInterpreter::resetRestoresDefaults()
{
    // Changes one thing of each kind before the reset. The doubled CR confirms the new speed,
    // without which the commands after it would not be taken, and CD leaves the root so that the
    // last listing can show the return to it.
    exchange("BM 115200\r\rST 1 2 3 4 5 6\rPM 1\rMK \"SUB\"\rCD \"SUB\"\r");
    QCOMPARE(wire->baud, 115200);
    QCOMPARE(exchange("RS\r"), QByteArray("ACK\r"));
    QCOMPARE(wire->baud, 19200);
    // The camera reboots: bytes meanwhile are lost, then comes the banner.
    QCOMPARE(exchange("GV\r"), QByteArray());
    QElapsedTimer timer;
    timer.start();
    while (!wire->output.endsWith(':') && timer.elapsed() < 5000)
        camera->step(5);
    // The clock starts after RS was acknowledged, so this proves that the banner did not come at
    // once.
    QVERIFY(timer.elapsed() >= 90);
    QVERIFY(wire->output.startsWith("\rTrakeye v1.02\r"));
    // The reset switches the MSG lines on again, and one about mounting the card could otherwise
    // stand in the listing compared below.
    exchange("DM 0\r");
    QCOMPARE(exchange("GT\r"), QByteArray("ACK\r0 255 0 255 0 255\r:"));
    QCOMPARE(exchange("LS\r"), QByteArray("ACK\r\"SUB         \" ____D_\r:")); // the card afresh, at its root
}

void TestInterpreter::streamsStopOnAnyByte()
{
    QCOMPARE(exchange("TC\r"), QByteArray("ACK\r"));
    // Drops the acknowledgement, because every non-empty line of the result must parse as a T
    // packet.
    wire->output.clear();
    const QByteArray stream = streamUntil(3, 'T');
    for (const QByteArray &line : stream.split('\r')) {
        if (line.isEmpty())
            continue;
        int values[8];
        // Catches anything after the eighth number: the trailing %c would then convert too, and
        // sscanf would return 9 instead of 8.
        char rest = 0;
        QCOMPARE(std::sscanf(line.constData(), "T %d %d %d %d %d %d %d %d%c", &values[0], &values[1], &values[2],
                             &values[3], &values[4], &values[5], &values[6], &values[7], &rest),
                 8);
        QVERIFY(values[6] > 0); // the start thresholds track every pixel
        // The first pair of values is a point that must lie within the box given by the next two
        // pairs, x against x and y against y.
        QVERIFY(values[2] <= values[0] && values[0] <= values[4]);
        QVERIFY(values[3] <= values[1] && values[1] <= values[5]);
    }
    // The first byte ends the stream and is used up, also when a frame is due; the prompt follows.
    // The pause makes the next frame due: it is what this case is about.
    QTest::qWait(50);
    wire->output.clear();
    // The byte is put on the wire instead of going through exchange(), so step() itself must find
    // it before it sends the frame that is due. A T packet ahead of the prompt would fail the
    // comparison.
    wire->input.push_back('\0');
    camera->step(0);
    QCOMPARE(wire->output, QByteArray(":"));
    // The length is given because the literal starts with NULs, where a length taken from the
    // string would be 0. The NULs and the CR are an empty line, hence the first prompt.
    QCOMPARE(exchange(QByteArray("\0\0\rGV\r", 6)), QByteArray(":ACK\rTrakeye v1.02\r:"));
}

void TestInterpreter::streamModes_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("pattern"); // packet types in order, F for a bitmap packet
    QTest::newRow("poll tracking") << QByteArray("PM 1") << QByteArray("TC") << QByteArray("T");
    QTest::newRow("poll line mode") << QByteArray("PM 1\rLM 1") << QByteArray("TC") << QByteArray("TF");
    // In poll mode a stream ends after one packet, so switching never gets to its second type: GM
    // gives S and TC gives T. Line mode still adds the bitmap packet to it.
    QTest::newRow("poll switching statistics") << QByteArray("PM 1\rSM 1") << QByteArray("GM") << QByteArray("S");
    QTest::newRow("poll switching tracking line") << QByteArray("PM 1\rSM 1\rLM 1") << QByteArray("TC 0 255 0 255 0 255")
                                                  << QByteArray("TF");
    QTest::newRow("poll statistics line") << QByteArray("PM 1\rLM 1") << QByteArray("GM") << QByteArray("SF");
    QTest::newRow("poll histogram line") << QByteArray("PM 1\rLM 1") << QByteArray("GH 1 2") << QByteArray("HF");
    QTest::newRow("poll window") << QByteArray("PM 1") << QByteArray("TW 30 30 30") << QByteArray("T");
}

void TestInterpreter::streamModes()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, pattern);
    exchange(setup + '\r');
    QCOMPARE(exchange(command + '\r'), QByteArray("ACK\r"));
    wire->output.clear();
    QElapsedTimer timer;
    timer.start();
    // Packets end with a CR, so a ':' at the very end is the prompt and the stream is over.
    while (!wire->output.endsWith(':') && timer.elapsed() < 5000)
        camera->step(5);
    QByteArray rest;
    QCOMPARE(packetTypes(wire->output, &rest), pattern);
    QCOMPARE(rest, QByteArray(":")); // poll mode ends with the prompt
}

void TestInterpreter::switchingAlternates_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("pattern"); // the first packets of the stream, F for a bitmap packet
    QTest::newRow("tracking") << QByteArray("SM 1") << QByteArray("TC") << QByteArray("TSTSTS");
    QTest::newRow("window") << QByteArray("SM 1") << QByteArray("TW 30 30 30") << QByteArray("TSTS");
    QTest::newRow("statistics") << QByteArray("SM 1") << QByteArray("GM") << QByteArray("STSTST");
    // Line mode puts a bitmap after each packet of either type, so the alternation shows in every
    // second letter.
    QTest::newRow("tracking line") << QByteArray("SM 1\rLM 1") << QByteArray("TC") << QByteArray("TFSFTFSF");
    QTest::newRow("histogram is not switched") << QByteArray("SM 1") << QByteArray("GH 0 2") << QByteArray("HHHH");
    QTest::newRow("switching off") << QByteArray("SM 0") << QByteArray("GM") << QByteArray("SSSS");
}

void TestInterpreter::switchingAlternates()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, pattern);
    // The first stream ends after one frame; the next starts with its own type again.
    for (int frames : {1, 0}) {
        exchange(setup + '\r');
        QCOMPARE(exchange(command + '\r'), QByteArray("ACK\r"));
        wire->output.clear();
        // The first round asks for a single packet and the second, marked 0, for the pattern's
        // full length.
        const int wanted = frames > 0 ? frames : int(pattern.size());
        QElapsedTimer timer;
        timer.start();
        while (packetTypes(wire->output).size() < wanted && timer.elapsed() < 10000)
            camera->step(5);
        QVERIFY(packetTypes(wire->output).size() >= wanted);
        // More packets than wanted may have arrived, so what came, cut to the pattern's length,
        // must be a beginning of the pattern. For "TSTSTS" the first round may pass with "T" or
        // "TS"; the second has at least six and is compared in full.
        QVERIFY(pattern.startsWith(packetTypes(wire->output).left(pattern.size())));
        exchange(QByteArray(1, '\0')); // ends the stream
    }
}

void TestInterpreter::histogramSizes_data()
{
    QTest::addColumn<int>("exponent");
    for (int e = 0; e <= 6; ++e)
        QTest::addRow("%d", e) << e;
}

void TestInterpreter::histogramSizes()
{
    QFETCH(int, exponent);
    exchange("PM 1\r");
    QCOMPARE(exchange("GH 2 " + QByteArray::number(exponent) + '\r'), QByteArray("ACK\r"));
    wire->output.clear();
    const QByteArray reply = streamUntil(1, 'H');
    const QByteArray line = reply.split('\r').value(0);
    QVERIFY(!line.endsWith(' '));
    const QList<QByteArray> values = line.mid(2).split(' ');
    // The exponent gives the number of bins: 0 is one bin, 6 is 64.
    QCOMPARE(values.size(), 1 << exponent);
    int sum = 0;
    for (const QByteArray &v : values) {
        QVERIFY(v.toInt() >= 0 && v.toInt() <= 255);
        sum += v.toInt();
    }
    // Rounding moves each share by less than one, so the allowed error grows with the number of
    // bins: four bins may add up to anything from 251 to 259.
    QVERIFY(qAbs(sum - 255) <= values.size()); // shares of 255, each rounded
}

void TestInterpreter::frames_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QByteArray>("header");
    // h and v are shifts of 640 and 480 and independent of each other: 3 and 3 give 80 by 60, 1
    // and 3 give 320 by 60. From 1.02 on the column header has a space after the colon, which
    // makes each column one byte longer.
    QTest::newRow("1.00 80x60") << QByteArray("1.00") << 3 << 3 << QByteArray("DAT:");
    QTest::newRow("1.01 160x120") << QByteArray("1.01") << 2 << 2 << QByteArray("DAT:");
    QTest::newRow("1.02 320x60") << QByteArray("1.02") << 1 << 3 << QByteArray("DAT: ");
    QTest::newRow("1.03 640x480") << QByteArray("1.03") << 0 << 0 << QByteArray("DAT: ");
}

void TestInterpreter::frames()
{
    QFETCH(QByteArray, firmware);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QByteArray, header);
    CameraOptions options;
    options.firmware = firmware;
    restart(options);
    exchange("TM 1\r"); // colour bars: first column white, last black
    const QByteArray reply = exchange("SF " + QByteArray::number(h) + ' ' + QByteArray::number(v) + '\r');
    const int columns = 640 >> h, rows = 480 >> v;
    // A frame is sent column by column: header, two bytes for each row, CR. For 80 by 60 on 1.00
    // that is 4 + 120 + 1 = 125 bytes, and the reply 4 + 80 * 125 + 1 = 10005 with the ACK line
    // and the prompt.
    const int block = int(header.size()) + 2 * rows + 1;
    QCOMPARE(reply.size(), 4 + columns * block + 1);
    QVERIFY(reply.startsWith("ACK\r"));
    QVERIFY(reply.endsWith(':'));
    for (int x = 0; x < columns; ++x) {
        const QByteArray column = reply.mid(4 + x * block, block);
        QVERIFY(column.startsWith(header));
        QCOMPARE(column.back(), '\r');
        // Pixels come low byte first.
        const uint16_t first = uint16_t(uint8_t(column[header.size()]) | uint8_t(column[header.size() + 1]) << 8);
        if (x == 0)
            QCOMPARE(first, uint16_t(0xFFFF));
        if (x == columns - 1)
            QCOMPARE(first, uint16_t(0x0000));
    }
}

void TestInterpreter::bitmap()
{
    QCOMPARE(exchange("ST 130 255 0 90 0 90\r"), QByteArray("ACK\r:")); // the red ball's thresholds
    const QByteArray reply = exchange("SB\r");
    // The ACK line, 600 bitmap bytes, then CR and prompt. Unlike the packets of a stream, this
    // bitmap has no "F " in front.
    QCOMPARE(reply.size(), 4 + 600 + 2);
    QVERIFY(reply.startsWith("ACK\r"));
    QVERIFY(reply.endsWith("\r:"));
    int set = 0;
    for (char c : reply.mid(4, 600))
        set += __builtin_popcount(uint8_t(c));
    // The 600 bytes hold 4800 bits, so these bounds refuse both an almost empty bitmap and one
    // where a large part of the picture matched.
    QVERIFY(set > 20 && set < 800); // the ball, not the wall
}

// A still scene sends the same pixels every time, and its bitmap is what the camera's rule gives on
// exactly the pixels it sends (RGB 5-6-5 as the host expands them). A moving one changes.
void TestInterpreter::stillScene()
{
    CameraOptions options;
    options.still = true;
    restart(options);
    QCOMPARE(exchange("ST 130 255 0 90 0 90\r"), QByteArray("ACK\r:"));
    const QByteArray frame = exchange("SF 2 2\r");
    const QByteArray bitmap = exchange("SB\r");
    // The pause is what is tested: a moving scene's ball moves a few pixels in this time (below),
    // a still one must not change.
    QThread::msleep(300);
    QCOMPARE(exchange("SF 2 2\r"), frame);
    QCOMPARE(exchange("SB\r"), bitmap);

    const int block = 5 + 2 * 120 + 1; // "DAT: ", 120 pixels, CR
    QCOMPARE(frame.size(), 4 + 160 * block + 1);
    Image received(160, 120);
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 120; ++y) {
            const int at = 4 + x * block + 5 + 2 * y;
            const int p = uint8_t(frame[at]) | uint8_t(frame[at + 1]) << 8;
            uint8_t *pixel = received.pixel(x, y);
            pixel[0] = uint8_t((p >> 11) * 255 / 31);
            pixel[1] = uint8_t(((p >> 5) & 63) * 255 / 63);
            pixel[2] = uint8_t((p & 31) * 255 / 31);
        }
    const TrackingResult expected = track(received, TrackingWindow(), Thresholds{130, 255, 0, 90, 0, 90}, false, 0);
    QVERIFY(expected.pixels > 100); // the ball
    QCOMPARE(bitmap.mid(4, 600), QByteArray(reinterpret_cast<const char *>(expected.bitmap.bytes.data()), 600));

    restart(CameraOptions());
    const QByteArray moving = exchange("SF 2 2\r");
    QTRY_VERIFY_WITH_TIMEOUT(exchange("SF 2 2\r") != moving, 5000);
}

void TestInterpreter::sleepWakesOnFirstByte()
{
    for (const QByteArray &command : {QByteArray("SL\r"), QByteArray("SD\r")}) {
        QCOMPARE(exchange(command), QByteArray("ACK\r"));
        QCOMPARE(exchange(QByteArray("\0", 1)), QByteArray()); // wakes, used up
        QCOMPARE(exchange(QByteArray("\0\0\rGV\r", 6)), QByteArray(":ACK\rTrakeye v1.02\r:"));
    }
}

// One card goes through the whole test, so the order matters: the listings and errors depend on
// what the commands before them created, renamed or protected.
void TestInterpreter::cardReplies()
{
    QCOMPARE(exchange("LS\r"), QByteArray("ACK\r:"));
    QCOMPARE(exchange("MK \"sub\"\r"), QByteArray("ACK\r:"));
    QCOMPARE(exchange("PL \"a.txt\" \"hello world\"\r"), QByteArray("ACK\r:"));
    // Names are stored in capitals and padded to 12 characters. The 11 characters of "hello world"
    // count as 13 because the line is written with CR and LF.
    QCOMPARE(exchange("LS\r"), QByteArray("ACK\r\"SUB         \" ____D_\r\"A.TXT       \" _____A 13\r:"));
    QCOMPARE(exchange("PR \"A.TXT\"\r"), QByteArray("ACK\r13\rhello world\r\n:"));
    QCOMPARE(exchange("CD \"sub\"\rLS\r"),
             QByteArray("ACK\r:ACK\r\".           \" ____D_\r\"..          \" ____D_\r:"));
    // Setting R makes the file read-only, which is why the next PL fails with -21.
    QCOMPARE(exchange("CD \"..\"\rCA \"A.TXT\" \"R____A\"\r"), QByteArray("ACK\r:ACK\r:"));
    QCOMPARE(exchange("PL \"A.TXT\" \"more\"\r"), "ACK\r" + errorLine(-21) + "\r:");
    QCOMPARE(exchange("RM \"nothing\"\r"), "ACK\r" + errorLine(-22) + "\r:");
    QCOMPARE(exchange("MK \"SUB\"\r"), "ACK\r" + errorLine(-23) + "\r:");
    const QByteArray moved = exchange("MV \"SUB\" \"A.TXT\"\r");
    QVERIFY(moved.startsWith("ACK\rERR "));
    QCOMPARE(signedByteSum(moved.mid(4, moved.size() - 6)), 2263); // the second text of -23

    // The record lines parse with the client's formats.
    const QByteArray info = exchange("DI\r");
    // %11c and %8c copy exactly that many characters, blanks included, and write no terminator.
    // The spare zeroed byte at the end of each array supplies it.
    char label[12] = {}, type[9] = {};
    unsigned long signature, id, sectors, bytes, perCluster, clusters;
    QVERIFY(info.startsWith("ACK\r") && info.endsWith("\r:"));
    QCOMPARE(std::sscanf(info.constData() + 4, "\"%11c\" \"%8c\" %lxh %lxh %lu %lu %lu %lu ", label, type, &signature,
                         &id, &sectors, &bytes, &perCluster, &clusters),
             8);
    QCOMPARE(QByteArray(type), QByteArray("FAT32   "));
    QCOMPARE(bytes, 512ul);
    QCOMPARE(perCluster, 8ul);
    // Whole clusters of 8 sectors only, so a remainder of the division belongs to none. The free
    // and used sectors below add up to these clusters, not to the raw sector count.
    QCOMPARE(clusters, sectors / 8);
    const QByteArray space = exchange("DS\r");
    unsigned long freeSectors, usedSectors;
    QCOMPARE(std::sscanf(space.constData() + 4, "%lu %lu ", &freeSectors, &usedSectors), 2);
    QCOMPARE(freeSectors + usedSectors, clusters * 8);

    QCOMPARE(exchange("UM\r"), QByteArray("ACK\r:"));
    // The MSG lines are switched on to make the mounting visible: after UM it is the next card
    // command that mounts the card, and the files and their attributes are still there.
    exchange("DM 1\r");
    QCOMPARE(exchange("LS\r"), // mounted again at the root
             QByteArray("ACK\rMSG card mounted\r\"SUB         \" ____D_\r\"A.TXT       \" R____A 13\r:"));
    QCOMPARE(exchange("FM\r"), QByteArray("ACK\rMSG card formatted\r:"));
    QCOMPARE(exchange("LS\r"), QByteArray("ACK\r:"));
}

void TestInterpreter::cardAbsent()
{
    CameraOptions options;
    options.noCard = true;
    restart(options);
    // Without a card the commands are still understood: they are acknowledged, and the error line
    // follows where the result would be. NCK is left to commands with a wrong form.
    for (const QByteArray &command : {QByteArray("LS"), QByteArray("DI"), QByteArray("MK \"X\""),
                                      QByteArray("PR \"X\""), QByteArray("DF 3 3"), QByteArray("DB")})
        QCOMPARE(exchange(command + '\r'), "ACK\r" + errorLine(-15) + "\r:");
}

void TestInterpreter::dumps()
{
    QCOMPARE(exchange("DF 3 3\r"), QByteArray("ACK\r:"));
    QCOMPARE(exchange("DB\r"), QByteArray("ACK\r:"));
    const QByteArray listing = exchange("LS\r");
    QVERIFY(listing.contains("\"FRAME000.BMP\" _____A "));
    QVERIFY(listing.contains("\"TRACK000.BMP\" _____A "));
    const QByteArray file = exchange("PR \"FRAME000.BMP\"\r");
    // The reply is the ACK line, the size line, the file and the prompt. Searching from index 4
    // finds the CR that ends the size, and the length leaves out the final ':'.
    const int start = file.indexOf('\r', 4) + 1;
    const QImage frame = QImage::fromData(file.mid(start, file.size() - start - 1), "BMP");
    QCOMPARE(frame.size(), QSize(80, 60));
    const QByteArray track = exchange("PR \"TRACK000.BMP\"\r");
    const int trackStart = track.indexOf('\r', 4) + 1;
    QCOMPARE(QImage::fromData(track.mid(trackStart, track.size() - trackStart - 1), "BMP").size(), QSize(80, 60));
    // A second dump goes to the next number, FRAME001.
    QCOMPARE(exchange("DF 3 3\r"), QByteArray("ACK\r:"));
    QVERIFY(exchange("LS\r").contains("FRAME001.BMP"));
}

void TestInterpreter::faults()
{
    // A posted control line is taken up by step(), so each one here is followed by step(0) before
    // the command it should affect. The refusal is spent on one command, and the repeat succeeds.
    camera->postControl("nck");
    camera->step(0);
    QCOMPARE(exchange("NG 1\r"), QByteArray("NCK\r:"));
    QCOMPARE(exchange("NG 1\r"), QByteArray("ACK\r:"));

    camera->postControl("err -13");
    camera->step(0);
    QCOMPARE(exchange("NG 1\r"), QByteArray("ACK\r:")); // only card commands get it
    QCOMPARE(exchange("LS\r"), "ACK\r" + errorLine(-13) + "\r:");
    QCOMPARE(exchange("LS\r"), QByteArray("ACK\r:"));

    camera->postControl("longline");
    camera->step(0);
    // The host's idle step is not "the next command": it is answered as always.
    QCOMPARE(exchange(QByteArray("\0\0\0\rGV\r", 7)), QByteArray(":ACK\rTrakeye v1.02\r:"));
    const QByteArray longLine = exchange("GB\r");
    // The first line is longer than the 255 characters of a host's reply buffer, which is the
    // purpose of this fault.
    QVERIFY(longLine.indexOf('\r') > 256);
    QVERIFY(longLine.endsWith("\r:"));

    camera->postControl("stall 300");
    camera->step(0);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(exchange("GB\r"), QByteArray("ACK\r0\r:"));
    QVERIFY(timer.elapsed() >= 290);

    // checkControl() returns a text for a line it rejects and an empty one for a line it accepts.
    // It is static and needs no camera. The last two show accepted forms, with the command name in
    // either case.
    QVERIFY(!VirtualCamera::checkControl("err -9").isEmpty());
    QVERIFY(!VirtualCamera::checkControl("drop 2").isEmpty());
    QVERIFY(!VirtualCamera::checkControl("pin roll 1").isEmpty());
    QVERIFY(!VirtualCamera::checkControl("nck now").isEmpty());
    QVERIFY(!VirtualCamera::checkControl("refuse S").isEmpty());
    QVERIFY(!VirtualCamera::checkControl("refuse ST 1").isEmpty());
    QVERIFY(VirtualCamera::checkControl("refuse l1").isEmpty());
    QVERIFY(VirtualCamera::checkControl("pin tilt 1").isEmpty());
}

void TestInterpreter::button()
{
    QStringList said;
    camera->setControlOutput([&said](const QString &text) { said << text; });
    QCOMPARE(exchange("GB\rGP\rGR\r"), QByteArray("ACK\r0\r:ACK\r0\r:ACK\r0\r:"));
    camera->postControl("press");
    camera->postControl("pin pan 1");
    camera->step(0);
    QCOMPARE(exchange("GB\rGP\rGP\rPI\rTI\rGI\r"),
             QByteArray("ACK\r1\r:ACK\r1\r:ACK\r0\r:ACK\r1\r:ACK\r0\r:ACK\r5\r:"));
    QTRY_VERIFY_WITH_TIMEOUT(exchange("GD\r").split('\r').value(1).toInt() >= 25, 5000); // held that long
    camera->postControl("release");
    camera->postControl("status");
    camera->step(0);
    QCOMPARE(exchange("GB\rGR\rGR\r"), QByteArray("ACK\r0\r:ACK\r1\r:ACK\r0\r:"));
    const QByteArray duration = exchange("GD\r");
    QVERIFY(duration.split('\r').value(1).toInt() >= 25);
    QCOMPARE(said.size(), 1);
    QVERIFY(said[0].contains("button released"));
    // A tilt pin set as a high output reads high.
    QCOMPARE(exchange("TO 1 1\rTI\r"), QByteArray("ACK\r:ACK\r1\r:"));
}

QTEST_GUILESS_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
