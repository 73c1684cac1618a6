// The client's command set against the virtual camera: every setting inside and just outside
// its range, queries that read back what was set, every stream kind and mode, frames at two
// resolutions and the bitmap.
#include "simprocess.h"
#include "trakeye.h"

#include <functional>
#include <memory>

using Operation = std::function<int()>;
// Lets a std::function be a column of a test table, so that a row can carry the client call it
// tests.
Q_DECLARE_METATYPE(Operation)

class TestSimCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void settings_data();
    void settings();
    void queriesReadBack();
    void button();
    void trackColor();
    void trackWindow();
    void newTrackingUnfreezesMonitor_data();
    void newTrackingUnfreezesMonitor();
    void lineModeBitmaps();
    void pollModeEndsStream();
    void switchingMode_data();
    void switchingMode();
    void statistics();
    void histograms_data();
    void histograms();
    void histogramTracking();
    void automaticPanCentresTheBall();
    void frames_data();
    void frames();
    void frameOfTheScene();
    void bitmapMatchesTracking();
    void sleepAndWake();

private:
    // One camera serves all the tests. init() resets it in between, which is much quicker than
    // starting a process for each row.
    std::unique_ptr<SimProcess> sim;
};

// started() is checked on its own first, so a camera that never came up is reported differently
// from a connection that failed.
void TestSimCommands::initTestCase()
{
    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->started());
    QVERIFY(sim->connectClient());
}

// Closes the client's port before the camera process is ended.
void TestSimCommands::cleanupTestCase()
{
    SimProcess::disconnectClient();
    sim.reset();
}

// QtTest calls this before each row of a data-driven test too, so a setting made by one row does
// not reach the next.
void TestSimCommands::init()
{
    // Each test starts from the camera's defaults at the connection speed.
    QCOMPARE(camera.reset(), 0);
}

// Each row holds a client call and its expected result. Where a range is tested, the values sit at
// its edge: a noise filter of 255 is accepted and 256 refused, and an LED value of 10000000 is
// accepted and 10000001 refused.
void TestSimCommands::settings_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("result");
    auto row = [](const char *name, Operation op, int result) { QTest::newRow(name) << op << result; };
    // Stored as an int so that it has the type of the result column.
    const int refused = TRAKEYE_REJECTED;
    row("brightness 127", [] { return camera.setBrightness(127); }, 0);
    row("brightness -128", [] { return camera.setBrightness(-128); }, refused);
    row("contrast -31", [] { return camera.setContrast(-31); }, 0);
    row("contrast 32", [] { return camera.setContrast(32); }, refused);
    row("gain", [] { return camera.automaticGainControl(0); }, 0);
    row("white balance", [] { return camera.automaticWhiteBalance(1); }, 0);
    row("mirror", [] { return camera.horizontalMirror(1); }, 0);
    row("flip 2", [] { return camera.verticalFlip(2); }, refused);
    row("black and white", [] { return camera.blackAndWhiteMode(1); }, 0);
    row("negative", [] { return camera.negativeMode(1); }, 0);
    row("test mode", [] { return camera.testMode(1); }, 0);
    row("colour space", [] { return camera.colorTracking(1); }, 0);
    row("register write", [] { return camera.registerWrite(255, 255, 255); }, 0);
    row("register 256", [] { return camera.registerWrite(256, 0, 255); }, refused);
    row("poll mode", [] { return camera.pollMode(1); }, 0);
    row("line mode", [] { return camera.lineMode(1); }, 0);
    row("switching mode", [] { return camera.switchingMode(1); }, 0);
    row("histogram tracking", [] { return camera.histogramTracking(1); }, 0);
    row("inverted filter", [] { return camera.invertedFilter(1); }, 0);
    row("noise filter 255", [] { return camera.noiseFilter(255); }, 0);
    row("noise filter 256", [] { return camera.noiseFilter(256); }, refused);
    row("thresholds", [] { return camera.setTrackingParameters(0, 255, 0, 255, 0, 255); }, 0);
    // Each value is within 0 to 255 here. The refusal comes from the green minimum of 9 lying
    // above its maximum of 8.
    row("thresholds min above max", [] { return camera.setTrackingParameters(0, 255, 9, 8, 0, 255); }, refused);
    row("default thresholds", [] { return camera.setTrackingParameters(); }, 0);
    row("window", [] { return camera.setTrackingWindow(0, 0, 159, 119); }, 0);
    // Window coordinates count from 0 and include both ends, so 159 is the last column of 160 and
    // 160 is already outside.
    row("window 160", [] { return camera.setTrackingWindow(0, 0, 160, 119); }, refused);
    row("window reversed", [] { return camera.setTrackingWindow(0, 50, 159, 49); }, refused);
    row("default window", [] { return camera.setTrackingWindow(); }, 0);
    row("monitor on", [] { return camera.monitorOn(); }, 0);
    row("monitor off", [] { return camera.monitorOff(); }, 0);
    row("monitor freeze", [] { return camera.monitorFreeze(1); }, 0);
    row("monitor signal", [] { return camera.monitorSignal(0); }, 0);
    row("servo 750", [] { return camera.setServoPosition(0, 1, 750); }, 0);
    row("servo 2251", [] { return camera.setServoPosition(1, 1, 2251); }, refused);
    row("automatic pan", [] { return camera.automaticPan(1, 0); }, 0);
    row("automatic tilt reversed", [] { return camera.automaticTilt(1, 1); }, 0);
    row("pan gains 1000", [] { return camera.automaticPanParameters(1000, 1000); }, 0);
    row("tilt gains -1", [] { return camera.automaticTiltParameters(-1, 0); }, refused);
    row("pan output", [] { return camera.panOutput(1, 1); }, 0);
    row("tilt output 2", [] { return camera.tiltOutput(2, 0); }, refused);
    row("outputs", [] { return camera.setOutputs(3, 2); }, 0);
    row("LED -1", [] { return camera.LEDOn(-1); }, 0);
    row("LED 10000000", [] { return camera.LEDOn(10000000); }, 0);
    row("LED 10000001", [] { return camera.LEDOn(10000001); }, refused);
    row("LED off", [] { return camera.LEDOff(); }, 0);
}

// The call is made here, not when the table is built, so it meets a camera that init() has just
// reset.
void TestSimCommands::settings()
{
    QFETCH(Operation, operation);
    QFETCH(int, result);
    QCOMPARE(operation(), result);
    QCOMPARE(camera.getButtonState(), 0); // the camera answers normally afterwards
}

void TestSimCommands::queriesReadBack()
{
    QCOMPARE(camera.registerWrite(20, 0xA5, 0xFF), 0);
    // The third argument is a mask of the bits to change. Writing 0x00 under 0x0F clears the lower
    // four bits of 0xA5 and keeps the upper four, so 0xA0 is read back.
    QCOMPARE(camera.registerWrite(20, 0x00, 0x0F), 0);
    QCOMPARE(camera.registerRead(20), 0xA0);
    QCOMPARE(camera.setServoPosition(1, 1, 2000), 0);
    QCOMPARE(camera.getServoPosition(1), 2000);
    // The other servo still has its default, so the position went to servo 1 alone.
    QCOMPARE(camera.getServoPosition(0), 1500);
    QCOMPARE(camera.setTrackingParameters(1, 2, 3, 4, 5, 6), 0);
    Trakeye_tracking_parameters_t p{};
    QCOMPARE(camera.getTrackingParameters(&p), 0);
    QCOMPARE((QList<int>{p.redMin, p.redMax, p.greenMin, p.greenMax, p.blueMin, p.blueMax}),
             (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(camera.setTrackingWindow(10, 20, 30, 40), 0);
    Trakeye_tracking_window_t w{};
    QCOMPARE(camera.getTrackingWindow(&w), 0);
    QCOMPARE((QList<int>{w.xMin, w.yMin, w.xMax, w.yMax}), (QList<int>{10, 20, 30, 40}));
    QCOMPARE(camera.setTrackingWindow(), 0);
    QCOMPARE(camera.getTrackingWindow(&w), 0);
    QCOMPARE((QList<int>{w.xMin, w.yMin, w.xMax, w.yMax}), (QList<int>{0, 0, 159, 119}));
    // Pins: an input reads the level given from outside, an output its own level.
    sim->control("pin pan 1\npin tilt 0");
    QCOMPARE(camera.panInput(), 1);
    QCOMPARE(camera.tiltInput(), 0);
    // Makes the tilt pin an output at level 1. It now reads 1 although the level given from
    // outside is still 0, and with pan also at 1 both bits of getInputs() are set, giving 3.
    QCOMPARE(camera.tiltOutput(1, 1), 0);
    QCOMPARE(camera.tiltInput(), 1);
    QCOMPARE(camera.getInputs(), 3);
    // Takes back the outside level, which was set through the control channel and not by a client
    // command.
    sim->control("pin pan 0");
}

void TestSimCommands::button()
{
    QCOMPARE(camera.getButtonPressed(), 0);
    sim->control("press");
    QCOMPARE(camera.getButtonState(), 1);
    QCOMPARE(camera.getButtonPressed(), 1);
    QCOMPARE(camera.getButtonPressed(), 0); // the flag is cleared by reading it
    // The duration grows while the button is held.
    QTRY_VERIFY_WITH_TIMEOUT(camera.getButtonDuration() >= 40, 5000);
    sim->control("release");
    QCOMPARE(camera.getButtonState(), 0);
    QCOMPARE(camera.getButtonReleased(), 1);
    QCOMPARE(camera.getButtonReleased(), 0);
    QVERIFY(camera.getButtonDuration() >= 40);
}

void TestSimCommands::trackColor()
{
    // The start thresholds (the full ranges) track every pixel of the window.
    QCOMPARE(camera.trackColor(), 0);
    Trakeye_tracking_data_t all{};
    QCOMPARE(camera.getTypeTDataPacket(&all), 0);
    // The centroid of columns 0 to 159 is 79.5, reported as 80, and that of rows 0 to 119 is 59.5,
    // reported as 60. The pixels fill their bounding box completely, which gives the highest
    // confidence, 255.
    QCOMPARE((QList<int>{all.mx, all.my, all.x1, all.y1, all.x2, all.y2, all.pixels, all.confidence}),
             (QList<int>{80, 60, 0, 0, 159, 119, 160 * 120, 255}));
    QCOMPARE(camera.idleCamera(), 0);
    // The ball's thresholds pick out the red ball.
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.trackColor(), 0);
    // One trackColor call starts a stream, so the packets keep coming without another command.
    for (int i = 0; i < 5; ++i) {
        Trakeye_tracking_data_t t{};
        QCOMPARE(camera.getTypeTDataPacket(&t), 0);
        QVERIFY2(t.pixels > 100, qPrintable(QString::number(t.pixels)));
        QVERIFY(t.x1 <= t.mx && t.mx <= t.x2 && t.x2 <= 159);
        QVERIFY(t.y1 <= t.my && t.my <= t.y2 && t.y2 <= 119);
        // A disc covers about 79 % of the square around it, near 200 on a scale to 255, so the
        // lower limit leaves plenty of room.
        QVERIFY(t.confidence > 100 && t.confidence <= 255); // a round ball fills most of its box
        // The box includes both of its edges, hence the + 1 on each side.
        QVERIFY(t.pixels <= (t.x2 - t.x1 + 1) * (t.y2 - t.y1 + 1));
    }
    // With thresholds nothing in the scene has, nothing is tracked.
    QCOMPARE(camera.trackColor(0, 5, 250, 255, 0, 5), 0);
    Trakeye_tracking_data_t none{};
    QCOMPARE(camera.getTypeTDataPacket(&none), 0);
    QCOMPARE(none.pixels, 0);
    QCOMPARE(none.confidence, 0);
    QCOMPARE(camera.idleCamera(), 0);
}

void TestSimCommands::trackWindow()
{
    // Find the ball, put the window on it, and track the colour found there.
    QCOMPARE(SimProcess::trackTheBall(), 0);
    // In poll mode trackColor sends a single packet, so no stream is running when the window is
    // set next.
    QCOMPARE(camera.pollMode(1), 0);
    QCOMPARE(camera.trackColor(), 0);
    Trakeye_tracking_data_t t{};
    QCOMPARE(camera.getTypeTDataPacket(&t), 0);
    QVERIFY(t.pixels > 0);
    // At most 5 x 5 pixels around the centroid, so that the window holds the ball's colour and
    // little else. The limits keep it inside the picture when the ball is near an edge, as a
    // window reaching outside would be refused.
    QCOMPARE(camera.setTrackingWindow(qMax(0, t.mx - 2), qMax(0, t.my - 2), qMin(159, t.mx + 2), qMin(119, t.my + 2)), 0);
    QCOMPARE(camera.trackWindow(40, 40, 40), 0);
    Trakeye_tracking_data_t w{};
    QCOMPARE(camera.getTypeTDataPacket(&w), 0);
    QVERIFY(w.pixels > 0);
    // The thresholds are now the window's colour, plus and minus the ranges.
    Trakeye_tracking_parameters_t p{};
    QCOMPARE(camera.getTrackingParameters(&p), 0);
    // A range of 40 either way allows at most 2 * 40 = 80 between minimum and maximum. The high
    // red maximum shows that the colour was taken from the ball and not from the grey-beige
    // surroundings.
    QVERIFY(p.redMax - p.redMin <= 80 && p.redMax > 150);
}

// The commands that set what is tracked, with and without arguments. Each operation must return 0
// and leave no stream running, so the last one idles the camera after trackWindow and returns -1
// if the tracking itself was refused.
void TestSimCommands::newTrackingUnfreezesMonitor_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("thresholds") << Operation([] { return camera.setTrackingParameters(0, 200, 0, 200, 0, 200); });
    QTest::newRow("default thresholds") << Operation([] { return camera.setTrackingParameters(); });
    QTest::newRow("window") << Operation([] { return camera.setTrackingWindow(1, 2, 3, 4); });
    QTest::newRow("default window") << Operation([] { return camera.setTrackingWindow(); });
    QTest::newRow("track window") << Operation([] { return camera.trackWindow(10, 10, 10) == 0 ? camera.idleCamera() : -1; });
}

void TestSimCommands::newTrackingUnfreezesMonitor()
{
    QFETCH(Operation, operation);
    // After the reset in init() the monitor is frozen, which the status report shows. The report
    // comes through the control channel, so reading it sends the camera no client command.
    QVERIFY(sim->control().contains("freeze on"));
    QCOMPARE(camera.setTrackingParameters(0, 255, 9, 8, 0, 255), int(TRAKEYE_REJECTED));
    QVERIFY(sim->control().contains("freeze on")); // a refused command changes nothing
    QCOMPARE(operation(), 0);
    QVERIFY(sim->control().contains("freeze off"));
}

// In line mode a bitmap packet follows each tracking packet, so the two must be read in turn and
// in this order.
void TestSimCommands::lineModeBitmaps()
{
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.lineMode(1), 0);
    QCOMPARE(camera.trackColor(), 0);
    for (int i = 0; i < 3; ++i) {
        Trakeye_tracking_data_t t{};
        Trakeye_image_data_t image{};
        QCOMPARE(camera.getTypeTDataPacket(&t), 0);
        QCOMPARE(camera.getTypeFDataPacket(&image), 0);
        int bits = 0;
        for (int row = 0; row < 60; ++row)
            for (int column = 0; column < 80; ++column)
                if (camera.bitmapPixel(&image, row, column) == 1) {
                    // The bitmap is 80 x 60 and the tracking coordinates 160 x 120, so box edges
                    // are halved before comparing: a box from column 40 to 61 allows bitmap
                    // columns 20 to 30. bitmapPixel takes the row before the column.
                    ++bits;
                    // Tracked pixels lie in the bounding box of the packet before (half scale).
                    QVERIFY(column >= t.x1 / 2 && column <= t.x2 / 2);
                    QVERIFY(row >= t.y1 / 2 && row <= t.y2 / 2);
                }
        // A bitmap pixel stands for 2 x 2 tracking pixels, so there cannot be more of them than
        // the packet counted.
        QVERIFY(bits > 20 && bits <= t.pixels);
    }
}

void TestSimCommands::pollModeEndsStream()
{
    QCOMPARE(camera.pollMode(1), 0);
    QCOMPARE(camera.getMean(), 0);
    Trakeye_statistics_data_t s{};
    QCOMPARE(camera.getTypeSDataPacket(&s), 0);
    // The single packet of poll mode has been read, so the client reports that nothing is
    // streaming. The cast gives both sides of the comparison the same type.
    QCOMPARE(camera.getTypeSDataPacket(&s), int(TRAKEYE_NOT_STREAMING));
}

void TestSimCommands::switchingMode_data()
{
    QTest::addColumn<bool>("tracking"); // the stream starts with trackColor, else with getMean
    QTest::newRow("tracking stream") << true;
    QTest::newRow("statistics stream") << false;
}

void TestSimCommands::switchingMode()
{
    // The packets alternate, the stream's own first, in the order the window reads them.
    QFETCH(bool, tracking);
    QCOMPARE(camera.switchingMode(1), 0);
    QCOMPARE(tracking ? camera.trackColor() : camera.getMean(), 0);
    Trakeye_statistics_data_t s{};
    Trakeye_tracking_data_t t{};
    // The first comparison is true for even i, and matching it against the kind of stream picks
    // the reader. When tracking, i = 0 reads a T packet and i = 1 an S packet; for statistics it
    // is the other way round.
    for (int i = 0; i < 4; ++i)
        QCOMPARE((i % 2 == 0) == tracking ? camera.getTypeTDataPacket(&t) : camera.getTypeSDataPacket(&s), 0);
    QVERIFY(s.redMean > 0);
    QVERIFY(t.pixels > 0);
    QCOMPARE(camera.switchingMode(0), 0);
}

void TestSimCommands::statistics()
{
    QCOMPARE(camera.getMean(), 0);
    Trakeye_statistics_data_t s{};
    QCOMPARE(camera.getTypeSDataPacket(&s), 0);
    const int means[3] = {s.redMean, s.greenMean, s.blueMean};
    const int medians[3] = {s.redMedian, s.greenMedian, s.blueMedian};
    const int deviations[3] = {s.redStdev, s.greenStdev, s.blueStdev};
    // Wide limits, since the figures depend on the rendered scene. A deviation of 0 would mean a
    // picture of one flat colour.
    for (int c = 0; c < 3; ++c) {
        QVERIFY(means[c] > 30 && means[c] < 230); // a lit wall, neither black nor white
        QVERIFY(medians[c] > 0 && medians[c] < 255);
        QVERIFY(deviations[c] > 0 && deviations[c] < 128); // a textured scene varies
    }
    // In test mode the window shows the colour bars: every channel half full, half empty.
    QCOMPARE(camera.testMode(1), 0);
    QCOMPARE(camera.getMean(), 0);
    QCOMPARE(camera.getTypeSDataPacket(&s), 0);
    // Half the pixels at 255 and half at 0 have a mean of 127.5, and each lies 127.5 away from it,
    // so mean and deviation are both reported as 128.
    QCOMPARE(s.greenMean, 128);
    QCOMPARE(s.greenStdev, 128);
}

// The camera takes the number of bins as a power of two, so 0 to 6 stand for 1 to 64 bins.
void TestSimCommands::histograms_data()
{
    QTest::addColumn<int>("exponent");
    for (int e = 0; e <= 6; ++e)
        QTest::addRow("%d bins", 1 << e) << e;
}

// Reads one histogram packet into the record type for its bin count, appends the bins and returns
// their sum. The record must match the exponent given to getHistogram. If reading fails, the
// client's code is returned instead and bins stays as it was, so callers should check the number
// of bins too.
template <typename Record>
static int histogramSum(int exponent, QList<int> *bins)
{
    Record record{};
    const int r = camera.getTypeHDataPacket(&record);
    if (r != 0)
        return r;
    int sum = 0;
    for (int i = 0; i < (1 << exponent); ++i) {
        bins->append(record.bins[i]);
        sum += record.bins[i];
    }
    return sum;
}

// Turns an exponent known at run time into the record type, which has to be fixed at compile time.
// Anything outside 0 to 5 is read as 64 bins.
static int readHistogram(int exponent, QList<int> *bins)
{
    switch (exponent) {
    case 0: return histogramSum<Trakeye_histogram_data_1_t>(0, bins);
    case 1: return histogramSum<Trakeye_histogram_data_2_t>(1, bins);
    case 2: return histogramSum<Trakeye_histogram_data_4_t>(2, bins);
    case 3: return histogramSum<Trakeye_histogram_data_8_t>(3, bins);
    case 4: return histogramSum<Trakeye_histogram_data_16_t>(4, bins);
    case 5: return histogramSum<Trakeye_histogram_data_32_t>(5, bins);
    default: return histogramSum<Trakeye_histogram_data_64_t>(6, bins);
    }
}

void TestSimCommands::histograms()
{
    QFETCH(int, exponent);
    QCOMPARE(camera.getHistogram(1, exponent), 0);
    QList<int> bins;
    const int sum = readHistogram(exponent, &bins);
    QCOMPARE(bins.size(), 1 << exponent);
    // Each bin is a whole number, so rounding may shift it by up to one and the sum by up to the
    // number of bins: with 64 bins, 191 to 319 passes.
    QVERIFY2(qAbs(sum - 255) <= bins.size(), qPrintable(QString::number(sum))); // shares of 255
}

// The ball's thresholds require a red of at least 130. Two bins divide the range at 128, so no
// tracked pixel can fall into the lower one.
void TestSimCommands::histogramTracking()
{
    // Restricted to the tracked (red) pixels, the red histogram has only its upper half.
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.histogramTracking(1), 0);
    QCOMPARE(camera.getHistogram(0, 1), 0);
    QList<int> bins;
    // Allows a few counts below 255 for rounding. An error code would fail here as well.
    QVERIFY(readHistogram(1, &bins) > 250);
    QCOMPARE(bins[0], 0);
    QVERIFY(bins[1] >= 250);
}

void TestSimCommands::automaticPanCentresTheBall()
{
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.automaticPan(1, 0), 0);
    QCOMPARE(camera.automaticTilt(1, 0), 0);
    QCOMPARE(camera.trackColor(), 0);
    // The servos follow the ball: after a second the centroid stays near the centre.
    Trakeye_tracking_data_t t{};
    // These packets give the servos time to turn the view to the ball, and their contents are not
    // judged.
    for (int i = 0; i < 30; ++i)
        QCOMPARE(camera.getTypeTDataPacket(&t), 0);
    int worst = 0;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(camera.getTypeTDataPacket(&t), 0);
        QVERIFY(t.pixels > 0);
        // The largest distance from the centre (80, 60) on either axis over ten packets, so one
        // good packet cannot hide a bad one.
        worst = qMax(worst, qMax(qAbs(t.mx - 80), qAbs(t.my - 60)));
    }
    QVERIFY2(worst <= 20, qPrintable(QString::number(worst)));
    // At least one servo has left its default of 1500, so the ball is central because the view
    // moved and not because it was there from the start.
    QVERIFY(camera.getServoPosition(0) != 1500 || camera.getServoPosition(1) != 1500);
}

void TestSimCommands::frames_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::newRow("80 x 60") << 3 << 3;
    QTest::newRow("320 x 240") << 1 << 1;
}

void TestSimCommands::frames()
{
    QFETCH(int, h);
    QFETCH(int, v);
    // The resolution arguments are shifts of 640 x 480: 3 gives 80 x 60, and 1 gives 320 x 240.
    const int columns = 640 >> h, rows = 480 >> v;
    QCOMPARE(camera.testMode(1), 0);
    // Filled with a value that is none of the bar colours, so a pixel the client did not write
    // cannot pass for a correct one.
    std::vector<uint16_t> pixels(size_t(columns * rows), 0x1234);
    QCOMPARE(camera.sendFrame(h, v, pixels.data(), unsigned(columns), 0, unsigned(rows), 0), 0);
    // Eight colour bars, white to black, the same in every row.
    const uint16_t bars[8] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
    for (int y = 0; y < rows; y += rows / 4)
        for (int bar = 0; bar < 8; ++bar) {
            // The middle of the bar, away from the blending at its edges: with 80 columns a bar is
            // 10 wide, so bar 1 is sampled at 10 + 5 = 15.
            const int x = bar * columns / 8 + columns / 16;
            QCOMPARE(pixels[size_t(y * columns + x)], bars[bar]);
        }
    // Mirrored, the bars run the other way.
    QCOMPARE(camera.horizontalMirror(1), 0);
    QCOMPARE(camera.sendFrame(h, v, pixels.data(), unsigned(columns), 0, unsigned(rows), 0), 0);
    QCOMPARE(pixels[0], uint16_t(0x0000));
    QCOMPARE(pixels[size_t(columns - 1)], uint16_t(0xFFFF));
}

// Polls one packet, then asks for a frame of 160 x 120, the size that tracking works in, so the
// centroid can be used as a pixel position without scaling.
void TestSimCommands::frameOfTheScene()
{
    // The rendered scene: the ball is where tracking says, red against a beige wall.
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.pollMode(1), 0);
    QCOMPARE(camera.trackColor(), 0);
    Trakeye_tracking_data_t t{};
    QCOMPARE(camera.getTypeTDataPacket(&t), 0);
    std::vector<uint16_t> pixels(160 * 120);
    QCOMPARE(camera.sendFrame(2, 2, pixels.data(), 160, 0, 120, 0), 0);
    // Red has five bits and green six. Both are stretched to 0 to 255 so that they can be compared
    // with each other.
    auto red = [](uint16_t p) { return (p >> 11) * 255 / 31; };
    auto green = [](uint16_t p) { return ((p >> 5) & 63) * 255 / 63; };
    const uint16_t centre = pixels[size_t(t.my * 160 + t.mx)];
    QVERIFY2(red(centre) > green(centre) + 60, qPrintable(QString::number(centre, 16)));
    // Row 2 in the middle column, close to the top edge. Red and green are nearly equal on the
    // wall, whereas on the ball red leads by more than 60.
    const uint16_t wall = pixels[size_t(2 * 160 + 80)];
    QVERIFY2(qAbs(red(wall) - green(wall)) < 40, qPrintable(QString::number(wall, 16)));
}

void TestSimCommands::bitmapMatchesTracking()
{
    QCOMPARE(SimProcess::trackTheBall(), 0);
    QCOMPARE(camera.pollMode(1), 0);
    QCOMPARE(camera.trackColor(), 0);
    Trakeye_tracking_data_t t{};
    QCOMPARE(camera.getTypeTDataPacket(&t), 0);
    Trakeye_image_data_t image{};
    QCOMPARE(camera.sendBitmap(&image), 0);
    // Around the ball's centre the pixels are tracked (its highlight may leave a pixel out).
    int around = 0;
    // Checks the nine bitmap pixels around the centroid, whose coordinates are halved because the
    // bitmap has half the tracking resolution. Six of them are enough.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            around += camera.bitmapPixel(&image, t.my / 2 + dy, t.mx / 2 + dx) == 1;
    QVERIFY2(around >= 6, qPrintable(QString::number(around)));
    QCOMPARE(camera.bitmapPixel(&image, 0, 0), 0);
    QCOMPARE(camera.invertedFilter(1), 0);
    // The bitmap is fetched again because the image read earlier was made before the filter was
    // inverted. The same corner pixel must now have the opposite value.
    QCOMPARE(camera.sendBitmap(&image), 0);
    QCOMPARE(camera.bitmapPixel(&image, 0, 0), 1); // inverted: the wall is tracked
}

// No wake command is sent after either sleep: an ordinary query follows at once and has to get its
// normal answer.
void TestSimCommands::sleepAndWake()
{
    QCOMPARE(camera.sleepLightly(), 0);
    QCOMPARE(camera.getServoPosition(0), 1500); // the next command's idle step wakes it
    QCOMPARE(camera.sleepDeeply(), 0);
    QCOMPARE(camera.getButtonState(), 0);
}

// Creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSimCommands)
#include "tst_commands.moc"
