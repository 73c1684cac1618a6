// Settings, queries, record reads and stream starts against the fake camera: the exact text on
// the wire for every formatting shape, how replies become results, and how the next command
// stops a stream.
#include "clienttest.h"

#include <cstring>

// Drives the client's wrapper functions against a fake camera and checks both directions: the
// bytes that reach the wire and the result made from a scripted reply. Before each data row a
// fresh fake is connected, and afterwards it is disconnected. A test queues the reply first, runs
// the operation, then reads back what the fake recorded. Operations are stored as callables in the
// tables, so one test body serves commands with different arguments. The client itself is a
// global, so the tests share it and depend on that connect and disconnect around them.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wireText_data();
    void wireText();
    void trackingParameters_data();
    void trackingParameters();
    void trackingWindow_data();
    void trackingWindow();
    void nullRecordsSendNothing();
    void nextCommandStopsStream_data();
    void nextCommandStopsStream();
    void closedConnection_data();
    void closedConnection();

private:
    std::unique_ptr<FakeCamera> fake;
};

// Qt Test calls this before each data row, so recorded commands and queued replies do not carry
// over from one row to the next.
void TestCommands::init()
{
    fake = connectedFake();
    // A null pointer means the client could not connect; stopping here keeps the test body from
    // using it.
    QVERIFY(fake);
}

// Ends the client's session and closes the port before the fake is destroyed, since the global
// client outlives the fake.
void TestCommands::cleanup()
{
    disconnectFake(fake);
}

void TestCommands::wireText_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("result");

    // The arrays are static because the lambdas in the table run after this function has returned.
    static int minimums[3] = {10, 20, 30};
    static int maximums[3] = {11, 21, 31};

    // Value queries: the result is the number of the value line (the first of several).
    QTest::newRow("query") << Operation([] { return cameraGetButtonState(); })
                           << QByteArray("ACK\r1\r:") << "GB" << 1;
    // The argument follows the command letters after one blank, and the number on the value line
    // becomes the result.
    QTest::newRow("query with an argument") << Operation([] { return cameraGetServoPosition(1); })
                                            << QByteArray("ACK\r1500\r:") << "GS 1" << 1500;
    QTest::newRow("query, two numbers give the first") << Operation([] { return cameraRegisterRead(18); })
                                                       << QByteArray("ACK\r128 64\r:") << "CR 18" << 128;
    // The leading blank is skipped, and 2000000000 still fits the int result, whose largest value
    // is 2147483647.
    QTest::newRow("duration read as a long") << Operation([] { return cameraGetButtonDuration(); })
                                             << QByteArray("ACK\r 2000000000\r:") << "GD" << 2000000000;
    // Text where a number belongs gives -5, the result these tests expect for a malformed reply.
    QTest::newRow("duration not a number") << Operation([] { return cameraGetButtonDuration(); })
                                           << QByteArray("ACK\rsoon\r:") << "GD" << -5;
    QTest::newRow("inputs") << Operation([] { return cameraGetInputs(); })
                            << QByteArray("ACK\r3\r:") << "GI" << 3;
    // Settings: ACK then prompt.
    QTest::newRow("setting, one value") << Operation([] { return cameraNegativeMode(1); })
                                        << QByteArray("ACK\r:") << "NG 1" << 0;
    QTest::newRow("setting, negative value") << Operation([] { return cameraSetBrightness(-3); })
                                             << QByteArray("ACK\r:") << "CB -3" << 0;
    QTest::newRow("setting, two values") << Operation([] { return cameraAutomaticPanParameters(400, 100); })
                                         << QByteArray("ACK\r:") << "PP 400 100" << 0;
    QTest::newRow("setting, three values") << Operation([] { return cameraRegisterWrite(18, 4, 255); })
                                           << QByteArray("ACK\r:") << "CW 18 4 255" << 0;
    QTest::newRow("servo position") << Operation([] { return cameraSetServoPosition(0, 1, 1500); })
                                    << QByteArray("ACK\r:") << "SS 0 1 1500" << 0;
    QTest::newRow("setting, no value") << Operation([] { return cameraMonitorOn(); })
                                       << QByteArray("ACK\r:") << "M1" << 0;
    QTest::newRow("LED frequency as a long") << Operation([] { return cameraLEDOn(2147483647); })
                                             << QByteArray("ACK\r:") << "L1 2147483647" << 0;
    QTest::newRow("LED off") << Operation([] { return cameraLEDOff(); })
                             << QByteArray("ACK\r:") << "L0" << 0;
    QTest::newRow("tracking window, four values") << Operation([] { return cameraSetTrackingWindow(1, 2, 79, 59); })
                                                  << QByteArray("ACK\r:") << "SW 1 2 79 59" << 0;
    QTest::newRow("tracking window, default") << Operation([] { return cameraResetTrackingWindow(); })
                                              << QByteArray("ACK\r:") << "SW" << 0;
    // Two arrays of three become one list of minimum and maximum pairs, red first: {10, 20, 30}
    // and {11, 21, 31} are sent as 10 11 20 21 30 31.
    QTest::newRow("thresholds interleaved rRgGbB")
        << Operation([] { return cameraSetTrackingParameters(minimums, maximums); })
        << QByteArray("ACK\r:") << "ST 10 11 20 21 30 31" << 0;
    QTest::newRow("thresholds, default") << Operation([] { return cameraResetTrackingParameters(); })
                                         << QByteArray("ACK\r:") << "ST" << 0;
    // The value 300 goes out as given and the camera refuses it. The -3 comes from its NCK, not
    // from a range check in the client.
    QTest::newRow("setting refused") << Operation([] { return cameraNoiseFilter(300); })
                                     << QByteArray("NCK\r:") << "NF 300" << -3;
    // After the ACK the prompt is due, and a second ACK in its place makes the reply malformed
    // even though the setting was acknowledged.
    QTest::newRow("setting without its prompt") << Operation([] { return cameraTestMode(1); })
                                                << QByteArray("ACK\rMSG busy\rACK\r:") << "TM 1" << -5;
    // Stream starts end after the ACK.
    QTest::newRow("stream start") << Operation([] { return cameraTrackColor(); })
                                  << QByteArray("ACK\r") << "TC" << 0;
    QTest::newRow("stream start, thresholds interleaved rRgGbB")
        << Operation([] { return cameraTrackColorParameters(minimums, maximums); })
        << QByteArray("ACK\r") << "TC 10 11 20 21 30 31" << 0;
    QTest::newRow("window tracking") << Operation([] { return cameraTrackWindow(5, 6, 7); })
                                     << QByteArray("ACK\r") << "TW 5 6 7" << 0;
    // No prompt is queued for these rows, so a stream start that waited for one could not return
    // 0.
    QTest::newRow("statistics") << Operation([] { return cameraGetMean(); })
                                << QByteArray("ACK\r") << "GM" << 0;
    QTest::newRow("histogram of 64 bins") << Operation([] { return cameraGetHistogram(2, 6); })
                                          << QByteArray("ACK\r") << "GH 2 6" << 0;
    // Here too the arguments are sent unchecked, and a refused start reports -3 like a refused
    // setting.
    QTest::newRow("stream start refused") << Operation([] { return cameraGetHistogram(3, 7); })
                                          << QByteArray("NCK\r:") << "GH 3 7" << -3;
}

void TestCommands::wireText()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(int, result);

    // The reply has to be queued first, because the operation does not return until it has read
    // it.
    fake->queueReply(reply);
    QCOMPARE(operation(), result);
    // The list of commands leaves out the GV of the idle step, which can be seen in the raw bytes
    // checked below.
    QCOMPARE(fake->commands(), QStringList{command});
    // The command follows its idle step and is sent whole, CR-terminated, exactly once.
    const QByteArray written = fake->written();
    // The three NUL bytes are built by count, because a plain string literal starting with NUL
    // would be taken as empty.
    QVERIFY(written.startsWith(QByteArray(3, '\0') + "\rGV\r"));
    QVERIFY(written.endsWith("\rGV\r" + command.toLatin1() + "\r"));
}

void TestCommands::trackingParameters_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields"); // -99: left unchanged

    QTest::newRow("six values") << QByteArray("ACK\r16 240 17 241 18 242\r:") << 0
                                << QList<int>{16, 240, 17, 241, 18, 242};
    QTest::newRow("MSG before the values") << QByteArray("ACK\rMSG hello\r-1 2 -3 4 -5 6\r:") << 0
                                           << QList<int>{-1, 2, -3, 4, -5, 6};
    // Values are stored as they are parsed, so a failed read can leave a partly filled record:
    // five fields are new and the sixth keeps its -99. Callers have to go by the result and not by
    // the fields.
    QTest::newRow("five values") << QByteArray("ACK\r1 2 3 4 5\r:") << -5
                                 << QList<int>{1, 2, 3, 4, 5, -99};
    // A number an int cannot hold is a wrong line, not a wrapped value.
    QTest::newRow("value above int range") << QByteArray("ACK\r1 2 3 4 5 4294967302\r:") << -5
                                           << QList<int>{1, 2, 3, 4, 5, -99};
    // -2147483649 is one below the smallest int. Parsing stops there, so the good numbers behind
    // it are not stored either.
    QTest::newRow("value below int range") << QByteArray("ACK\r1 -2147483649 3 4 5 6\r:") << -5
                                           << QList<int>{1, -99, -99, -99, -99, -99};
    QTest::newRow("text after two values") << QByteArray("ACK\r1 2 x 4 5 6\r:") << -5
                                           << QList<int>{1, 2, -99, -99, -99, -99};
    QTest::newRow("empty line") << QByteArray("ACK\r\r:") << -5
                                << QList<int>{-99, -99, -99, -99, -99, -99};
    // All six fields are filled, yet the result is -5 because an ACK arrives where the prompt
    // belongs.
    QTest::newRow("no prompt after the values") << QByteArray("ACK\r1 2 3 4 5 6\rACK\r") << -5
                                                << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("refused") << QByteArray("NCK\r:") << -3 << QList<int>{-99, -99, -99, -99, -99, -99};
}

void TestCommands::trackingParameters()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);

    // The preset -99 occurs in none of the replies, so a field that still holds it was not
    // written.
    Trakeye_tracking_parameters_t record = {-99, -99, -99, -99, -99, -99};
    fake->queueReply(reply);
    QCOMPARE(cameraGetTrackingParameters(&record), result);
    QCOMPARE(fake->commands(), QStringList{"GT"});
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QList<int>{record.redMin, record.redMax, record.greenMin, record.greenMax,
                         record.blueMin, record.blueMax}),
             fields);
}

void TestCommands::trackingWindow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields"); // -99: left unchanged

    QTest::newRow("four values") << QByteArray("ACK\r0 0 79 59\r:") << 0 << QList<int>{0, 0, 79, 59};
    QTest::newRow("three values, fourth unchanged") << QByteArray("ACK\r1 2 3\r:") << -5
                                                    << QList<int>{1, 2, 3, -99};
    // Numbers beyond the four expected are ignored, whereas too few give -5.
    QTest::newRow("five values") << QByteArray("ACK\r1 2 3 4 5\r:") << 0 << QList<int>{1, 2, 3, 4};
    // Sum 2237 leaves 2004 after the letters ERR: fifteen z take 1830, and the remaining 174
    // becomes two W of 87 each. In place of the ACK, such a line is just a wrong reply and gives
    // -5.
    QTest::newRow("an ERR line") << errorLine(2237) + "\r:" << -5 << QList<int>{-99, -99, -99, -99};
    // The same line after the ACK is read as a camera error, and its sum selects the result -10.
    QTest::newRow("ERR instead of values") << "ACK\r" + errorLine(2237) + "\r:" << -10
                                           << QList<int>{-99, -99, -99, -99};
}

void TestCommands::trackingWindow()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);

    Trakeye_tracking_window_t record = {-99, -99, -99, -99};
    fake->queueReply(reply);
    QCOMPARE(cameraGetTrackingWindow(&record), result);
    QCOMPARE(fake->commands(), QStringList{"GW"});
    QCOMPARE((QList<int>{record.xMin, record.yMin, record.xMax, record.yMax}), fields);
}

void TestCommands::nullRecordsSendNothing()
{
    QCOMPARE(cameraGetTrackingParameters(nullptr), -1);
    QCOMPARE(cameraGetTrackingWindow(nullptr), -1);
    QCOMPARE(cameraSetTrackingParameters(nullptr, nullptr), -1);
    QCOMPARE(cameraTrackColorParameters(nullptr, nullptr), -1);
    // Not even the idle step was sent, so the null check comes before any traffic.
    QVERIFY(fake->written().isEmpty());
}

void TestCommands::nextCommandStopsStream_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("result");

    QTest::newRow("setting") << Operation([] { return cameraLineMode(1); })
                             << QByteArray("ACK\r:") << "LM 1" << 0;
    QTest::newRow("query") << Operation([] { return cameraPanInput(); })
                           << QByteArray("ACK\r1\r:") << "PI" << 1;
    // The window lives inside the lambda because this test cares about the result and the wire,
    // not about the values read.
    QTest::newRow("record") << Operation([] {
        Trakeye_tracking_window_t window;
        return cameraGetTrackingWindow(&window);
    }) << QByteArray("ACK\r0 0 79 59\r:") << "GW" << 0;
    QTest::newRow("another stream") << Operation([] { return cameraGetMean(); })
                                    << QByteArray("ACK\r") << "GM" << 0;
    QTest::newRow("card") << Operation([] { return cameraListDirectory(nullptr, 0, 0); })
                          << QByteArray("ACK\r:") << "LS" << 0;
    // The reply holds 600 T characters, as many as the image has bytes, between the ACK and the
    // prompt. A result of 0 requires the client to get past all of them.
    QTest::newRow("bitmap") << Operation([] {
        Trakeye_image_data_t image;
        return cameraSendBitmap(&image);
    }) << "ACK\r" + QByteArray(600, 'T') + "\r:" << "SB" << 0;
}

void TestCommands::nextCommandStopsStream()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(int, result);

    // The camera acknowledges the stream start and keeps sending packets, F packets included.
    QByteArray bitmap(600, ':');
    // The bitmap is full of colons, which look like prompts, with one CR that looks like a line
    // end. Resynchronising must not mistake either for the camera's answer.
    bitmap[17] = '\r';
    // The stream consists of 30 packets of 28 bytes, an F packet, another T packet and an S packet
    // cut off in the middle, so the next command meets unread data that does not end on a line.
    fake->queueReply("ACK\r" + QByteArray("T 40 30 10 10 70 50 1200 90\r").repeated(30) + "F " + bitmap
                     + "\rT 1 2 3 4 5 6 7 8\rS 1 2");
    QCOMPARE(cameraTrackColor(), 0);
    // One idle step has run so far, the one before the stream start itself.
    QCOMPARE(fake->idleCount(), 1);

    fake->queueReply(reply);
    QCOMPARE(operation(), result);
    QCOMPARE(fake->commands(), (QStringList{"TC", command}));
    // The idle step came between the stream start and the new command.
    QCOMPARE(fake->idleCount(), 2);
    const QByteArray written = fake->written();
    // The bytes on the wire must be the stream start, then the NULs with CR and GV, then the new
    // command, with nothing in between. Sending the command earlier would mix its reply with
    // packets.
    QVERIFY(written.endsWith("TC\r" + QByteArray(3, '\0') + "\rGV\r" + command.toLatin1() + "\r"));
}

void TestCommands::closedConnection_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("query") << Operation([] { return cameraGetButtonPressed(); });
    QTest::newRow("setting") << Operation([] { return cameraVerticalFlip(1); });
    QTest::newRow("record") << Operation([] {
        Trakeye_tracking_parameters_t parameters;
        return cameraGetTrackingParameters(&parameters);
    });
    QTest::newRow("stream start") << Operation([] { return cameraTrackColor(); });
    QTest::newRow("packet") << Operation([] {
        Trakeye_tracking_data_t packet;
        return cameraGetTypeTDataPacket(&packet);
    });
    QTest::newRow("card") << Operation([] { return cameraChangeDirectory("DCIM"); });
    QTest::newRow("file") << Operation([] {
        char buffer[4];
        return cameraFilePrint("A.TXT", buffer, 4, 0);
    });
    QTest::newRow("frame") << Operation([] { return cameraSendFrame(3, 3, nullptr, 0, 0); });
}

void TestCommands::closedConnection()
{
    QFETCH(Operation, operation);
    // The session is ended but the fake stays alive, so it can still record anything sent by
    // mistake.
    QCOMPARE(camera.end(), 0);
    // The same -2 is expected for queries, settings, streams, packets, card commands and frames,
    // so a caller can recognise a closed connection from any of them.
    QCOMPARE(operation(), -2);
    // Covers the ending of the session as well, which must not write to the camera either.
    QVERIFY(fake->written().isEmpty());
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
