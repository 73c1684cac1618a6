// The streaming displays: the four streams against the pseudo-terminal test camera (the command
// on the wire, the packets shown, the packet modes, stopping, failures, the busy lock, closing the
// window), the drawings checked by their pixels and plot data, and streams from the virtual
// camera (the packet rate, drawing at most once per refresh, screenshots in the build folder).

#include "connectedwindow.h"
#include "packetrecording.h"
#include "recordcontrols.h"
#include "resulttext.h"
#include "screenshot.h"
#include "simprocess.h"
#include "statisticsdisplay.h"
#include "trackingdisplay.h"
#include "wrappers.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray numbers(char type, const QList<int> &values)
{
    QByteArray line(1, type);
    for (int v : values)
        line += ' ' + QByteArray::number(v);
    return line + '\r';
}

QByteArray bitmapPacket(const Trakeye_image_data_t &bitmap)
{
    return "F " + QByteArray(reinterpret_cast<const char *>(bitmap.bitmap), 600) + '\r';
}

void setBit(Trakeye_image_data_t *bitmap, int row, int column)
{
    bitmap->bitmap[10 * row + column / 8] |= 0x80 >> (column % 8);
}

QStringList labelTexts(const QList<QLabel *> &labels)
{
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    return texts;
}

QStringList asTexts(const QList<int> &values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts;
}

int countColour(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

class StreamingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Drawings
    void trackingViewBitmap();
    void trackingViewBoxAndCentroid();
    void trackingViewLost();
    void statisticsBox_data();
    void statisticsBox();

    // Streams against the test camera
    void startAndStop_data();
    void startAndStop();
    void startStopsPollFirst_data();
    void startStopsPollFirst();
    void statisticsPlot();
    void histogramPlot_data();
    void histogramPlot();
    void pollMode_data();
    void pollMode();
    void lineMode();
    void switchingMode_data();
    void switchingMode();
    void readFails_data();
    void readFails();
    void startFails();
    void idleFails();
    void busyRefusal_data();
    void busyRefusal();
    void dragAndZoomAfterStop();
    void stopFromQueuedCall();
    void burstShownInOrder_data();
    void burstShownInOrder();
    void closeDuringStream();

    // Streams from the virtual camera
    void virtualCameraStreams();

private:
    QString advertise(const QString &target);
    void connectWindow();
    // Ticks or unticks the Options page's packet mode boxes, each accepted by the camera.
    void setModes(bool poll, bool switching, bool line);
    // Clicks `stop` while the next read waits, then sends `packets`, which that read shows before
    // the camera is idled. Returns once the stop has ended.
    // Stops the stream while a read waits. After Track Window the camera's thresholds are read back
    // (with an idle step of their own): the camera answers with `thresholds`.
    void stopWith(QPushButton *stop, const QByteArray &packets,
                  const QByteArray &thresholds = "ACK\r0 255 0 255 0 255\r:");

    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    QStringList links;
};

void StreamingTest::init()
{
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
}

void StreamingTest::cleanup()
{
    mainWindow.reset();
    ui = nullptr;
    cameraEnd();
    serialPort.close();
    fake.reset();
    for (const QString &link : links)
        QFile::remove(link);
    links.clear();
    QVERIFY(busyLockFree());
}

QString StreamingTest::advertise(const QString &target)
{
    const QString link = advertiseCamera(target, "camera-" + QString::number(links.size()));
    if (!link.isEmpty())
        links.append(link);
    return link;
}

void StreamingTest::connectWindow()
{
    fake = std::make_unique<FakeCamera>("1.02");
    fake->setInterruptReplies(true); // the idle step ends a stream, as on the camera
    const QString link = advertise(fake->portPath());
    QVERIFY(!link.isEmpty());
    const QString failure = beginThroughDialog(mainWindow.get(), link);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    fake->clearWritten();
}

void StreamingTest::setModes(bool poll, bool switching, bool line)
{
    ModalAnswerer answerer;
    const QList<QPair<QCheckBox *, bool>> boxes = {
        {ui->pollModeCheckBox, poll}, {ui->switchingModeCheckBox, switching}, {ui->lineModeCheckBox, line}};
    for (const auto &[box, on] : boxes) {
        if (box->isChecked() == on)
            continue;
        if (fake)
            fake->queueReply("ACK\r:");
        box->click();
        QCOMPARE(box->isChecked(), on);
    }
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    if (fake)
        fake->clearWritten();
}

void StreamingTest::stopWith(QPushButton *stop, const QByteArray &packets, const QByteArray &thresholds)
{
    const bool readBack = stop == ui->TWStopPushButton;
    if (readBack)
        fake->queueReply(thresholds);
    const int idles = readBack ? 2 : 1;
    QVERIFY(stop->isEnabled());
    bool stopped = false;
    bool disabledWhileWaiting = false;
    const int idlesBefore = fake->idleCount();
    QTimer::singleShot(0, stop, [&] {
        stop->click();
        stopped = true;
    });
    // Runs inside the stop's wait: the read in flight has not been answered yet.
    QTimer::singleShot(30, stop, [&] {
        disabledWhileWaiting = !stop->isEnabled() && fake->idleCount() == idlesBefore;
        fake->send(packets);
    });
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
    QVERIFY(disabledWhileWaiting);
    QCOMPARE(fake->idleCount(), idlesBefore + idles);
}

// --- Drawings ---

void StreamingTest::trackingViewBitmap()
{
    Trakeye_image_data_t bitmap = {};
    setBit(&bitmap, 0, 0);
    setBit(&bitmap, 59, 79);
    for (int column = 20; column <= 22; ++column)
        setBit(&bitmap, 10, column);
    setBit(&bitmap, 30, 7); // the last column of a byte
    setBit(&bitmap, 30, 8); // the first of the next
    QPixmap pixmap(160, 120);
    TrackingDisplay::paint(&pixmap, &bitmap, nullptr);
    const QImage image = pixmap.toImage();

    // Each set bit is the 2 x 2 block at twice its column and row; nothing else is drawn.
    QCOMPARE(countColour(image, Qt::blue), 7 * 4);
    QCOMPARE(countColour(image, Qt::black), 160 * 120 - 7 * 4);
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(158, 118), QPoint(159, 119), QPoint(40, 20), QPoint(45, 21),
                     QPoint(14, 60), QPoint(17, 61)})
        QVERIFY2(image.pixelColor(p) == QColor(Qt::blue), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    for (QPoint p : {QPoint(2, 0), QPoint(0, 2), QPoint(39, 20), QPoint(46, 20), QPoint(40, 22), QPoint(13, 60),
                     QPoint(18, 60)})
        QVERIFY2(image.pixelColor(p) == QColor(Qt::black), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
}

void StreamingTest::trackingViewBoxAndCentroid()
{
    // Box corners (10, 20) and (50, 60), inclusive; centroid (30, 40); over a tracked block.
    const Trakeye_tracking_data_t tracking = {30, 40, 10, 20, 50, 60, 900, 128};
    Trakeye_image_data_t bitmap = {};
    setBit(&bitmap, 35, 40); // pixels (80..81, 70..71), outside the box
    QPixmap pixmap(160, 120);
    TrackingDisplay::paint(&pixmap, &bitmap, &tracking);
    const QImage image = pixmap.toImage();

    const QColor red(Qt::red);
    for (QPoint p : {QPoint(10, 20), QPoint(50, 20), QPoint(10, 60), QPoint(50, 60), QPoint(30, 20), QPoint(10, 45),
                     QPoint(50, 33), QPoint(27, 60)})
        QVERIFY2(image.pixelColor(p) == red, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    // The outline is one pixel wide: 41 columns by 41 rows.
    QCOMPARE(countColour(image, red), 2 * 41 + 2 * 39);
    QCOMPARE(image.pixelColor(30, 40), QColor(Qt::white));
    QCOMPARE(countColour(image, Qt::white), 1);
    QCOMPARE(image.pixelColor(11, 21), QColor(Qt::black));
    QCOMPARE(image.pixelColor(51, 20), QColor(Qt::black));
    QCOMPARE(image.pixelColor(9, 20), QColor(Qt::black));
    QCOMPARE(countColour(image, Qt::blue), 4);
    QCOMPARE(countColour(image, Qt::green), 0);
}

void StreamingTest::trackingViewLost()
{
    const Trakeye_tracking_data_t lost = {0, 0, 0, 0, 0, 0, 0, 0};
    QPixmap pixmap(160, 120);
    TrackingDisplay::paint(&pixmap, nullptr, &lost);
    const QImage image = pixmap.toImage();

    // Green text without anti-aliasing on black, centred, and no box.
    const int green = countColour(image, Qt::green);
    QVERIFY2(green > 40, qPrintable(QString::number(green)));
    QCOMPARE(green + countColour(image, Qt::black), 160 * 120);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::green))
                drawn |= QRect(x, y, 1, 1);
    QVERIFY2(qAbs(drawn.center().x() - 79) <= 3 && qAbs(drawn.center().y() - 59) <= 3,
             qPrintable(QString("%1,%2").arg(drawn.center().x()).arg(drawn.center().y())));
}

void StreamingTest::statisticsBox_data()
{
    QTest::addColumn<int>("mean");
    QTest::addColumn<int>("deviation");
    QTest::addColumn<QList<double>>("expected"); // minimum, lower quartile, upper quartile, maximum
    QTest::newRow("clamped at 0") << 10 << 20 << QList<double>{0, 0, 23.48, 42.9};
    QTest::newRow("clamped at 255") << 250 << 10 << QList<double>{233.55, 243.26, 255, 255};
    QTest::newRow("within") << 128 << 30 << QList<double>{78.65, 107.78, 148.22, 177.35};
    QTest::newRow("no deviation") << 77 << 0 << QList<double>{77, 77, 77, 77};
}

void StreamingTest::statisticsBox()
{
    QFETCH(int, mean);
    QFETCH(int, deviation);
    QFETCH(QList<double>, expected);
    const StatisticsDisplay::Box box = StatisticsDisplay::box(mean, 99, deviation);
    const QList<double> got = {box.minimum, box.lowerQuartile, box.upperQuartile, box.maximum};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9, qPrintable(QString("%1: %2").arg(i).arg(got[i])));
    QCOMPARE(box.median, 99.0);
}

// --- Streams against the test camera ---

void StreamingTest::startAndStop_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("command");
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("values");
    QTest::newRow("track color") << "TCStartPushButton" << "TCStopPushButton" << "TC" << 'T' << 8;
    QTest::newRow("track window") << "TWStartPushButton" << "TWStopPushButton" << "TW 10 20 255" << 'T' << 8;
    QTest::newRow("get mean") << "GMStartPushButton" << "GMStopPushButton" << "GM" << 'S' << 12;
    QTest::newRow("get histogram") << "GHStartPushButton" << "GHStopPushButton" << "GH 2 3" << 'H' << 8;
}

void StreamingTest::startAndStop()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, command);
    QFETCH(char, type);
    QFETCH(int, values);
    connectWindow();
    ui->TWRedRangeSpinBox->setValue(10);
    ui->TWGreenRangeSpinBox->setValue(20);
    ui->TWBlueRangeSpinBox->setValue(255);
    ui->GHChannelComboBox->setCurrentIndex(2);
    ui->GHBinsComboBox->setCurrentIndex(3);
    auto *startButton = mainWindow->findChild<QPushButton *>(start);
    auto *stopButton = mainWindow->findChild<QPushButton *>(stop);

    QList<int> first, second;
    for (int i = 0; i < values; ++i) {
        first << 11 + 3 * i;
        second << 101 + i;
    }
    const QList<QLabel *> labels =
        type == 'T' ? QList<QLabel *>{ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value,
                                      ui->boundingBoxY1Value, ui->boundingBoxX2Value, ui->boundingBoxY2Value,
                                      ui->pixelsValue, ui->confidenceValue}
        : type == 'S' ? QList<QLabel *>{ui->redMeanValue, ui->greenMeanValue, ui->blueMeanValue,
                                        ui->redMedianValue, ui->greenMedianValue, ui->blueMedianValue,
                                        ui->redModeValue, ui->greenModeValue, ui->blueModeValue,
                                        ui->redStdevValue, ui->greenStdevValue, ui->blueStdevValue}
                      : QList<QLabel *>{};
    // The histogram has no labels: its bars show the values.
    auto shown = [&]() -> QStringList {
        if (type != 'H')
            return labelTexts(labels);
        QStringList texts;
        const auto data = histogramBars(mainWindow.get())->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            texts << QString::number(qRound(it->value * 255));
        return texts;
    };

    fake->queueReply("ACK\r" + numbers(type, first));
    ModalAnswerer answerer;
    startButton->click();
    // The start returns at once with the stream running and the window busy.
    QCOMPARE(fake->commands(), QStringList{command});
    QVERIFY(stopButton->isEnabled());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Busy "));
    QCOMPARE(ui->mfCheckBox->isChecked(), type != 'T'); // tracking unticks the monitor's freeze box
    QTRY_COMPARE(shown(), asTexts(first));

    // Stop while the next read waits: that read's packet is still shown, then the camera is idled.
    // Track Window chose thresholds of its own: they are read back into the Options page.
    const bool readBack = start == "TWStartPushButton";
    stopWith(stopButton, numbers(type, second), "ACK\r120 250 3 60 4 70\r:");
    QCOMPARE(shown(), asTexts(second));
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
    // The idle step is all that followed, and the thresholds' read after Track Window.
    QCOMPARE(fake->commands(), readBack ? QStringList({command, "GT"}) : QStringList{command});
    const QList<QSpinBox *> thresholds = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                                          ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    QList<int> shownThresholds;
    for (QSpinBox *box : thresholds)
        shownThresholds << box->value();
    const QList<int> expectedThresholds = readBack ? QList<int>{120, 250, 3, 60, 4, 70} : QList<int>{0, 255, 0, 255, 0, 255};
    QCOMPARE(shownThresholds, expectedThresholds);
    QCOMPARE(QList<int>(std::begin(mainWindow->cameraSettings()->accepted().lastTrackingParameters),
                        std::end(mainWindow->cameraSettings()->accepted().lastTrackingParameters)),
             expectedThresholds);
    for (QPushButton *button : {ui->TCStopPushButton, ui->TWStopPushButton, ui->GMStopPushButton, ui->GHStopPushButton})
        QVERIFY(!button->isEnabled());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(statusBarLabel(mainWindow.get(), "packetRateLabel")->text().isEmpty());
    QVERIFY(!mainWindow->trackingPage()->streamRunning());
    QVERIFY(busyLockFree());
    if (type == 'T') {
        // Drawn: the last packet's centroid (101, 102) and box (103, 104 to 105, 106).
        const QImage picture = trackingPicture(mainWindow.get()).toImage();
        QCOMPARE(picture.size(), QSize(160, 120));
        QCOMPARE(picture.pixelColor(101, 102), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(103, 104), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(105, 106), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(104, 105), QColor(Qt::black));
    }
}

void StreamingTest::startStopsPollFirst_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("packet");
    QTest::newRow("track color") << "TCStartPushButton" << "TCStopPushButton" << "TC" << numbers('T', {1, 2, 3, 4, 5, 6, 7, 8});
    QTest::newRow("track window") << "TWStartPushButton" << "TWStopPushButton" << "TW 30 30 30" << numbers('T', {1, 2, 3, 4, 5, 6, 7, 8});
    QTest::newRow("get mean") << "GMStartPushButton" << "GMStopPushButton" << "GM" << numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    QTest::newRow("get histogram") << "GHStartPushButton" << "GHStopPushButton" << "GH 0 0" << numbers('H', {9});
}

void StreamingTest::startStopsPollFirst()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, command);
    QFETCH(QByteArray, packet);
    connectWindow();
    // The poll's query is answered late; the stream command must wait until it has been shown.
    fake->queueReply(FakeCamera::Reply{{"ACK\r5\r:", 400}});
    fake->queueReply("ACK\r" + packet);
    ui->tabWidget->setCurrentWidget(ui->Options);
    QTest::keyClick(ui->StatusCGroupBox, Qt::Key_Space);
    QVERIFY(mainWindow->optionsPage()->statusPollActive());
    QVERIFY(fake->waitForCommands(1));
    ModalAnswerer answerer;
    mainWindow->findChild<QPushButton *>(start)->click();
    QCOMPARE(fake->commands(), (QStringList{"GB", command}));
    QCOMPARE(ui->userButtonStateValue->text(), QStringLiteral("5"));
    QVERIFY(!mainWindow->optionsPage()->statusPollActive());
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QTRY_COMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(1));
    const bool readBack = start == "TWStartPushButton";
    stopWith(mainWindow->findChild<QPushButton *>(stop), packet);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(fake->commands(), readBack ? QStringList({"GB", command, "GT"}) : QStringList({"GB", command}));
}

void StreamingTest::statisticsPlot()
{
    connectWindow();
    // Red: mean 10, deviation 20; green and blue near the top and in the middle. Several packets
    // in a burst: the plot shows the last one after the stop.
    const QList<int> burst = {90, 91, 92, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    const QList<int> last = {10, 250, 128, 12, 249, 130, 9, 251, 127, 20, 10, 30};
    fake->queueReply("ACK\r" + numbers('S', burst) + numbers('S', burst) + numbers('S', burst));
    ui->GMStartPushButton->click();
    QTRY_COMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(3));
    stopWith(ui->GMStopPushButton, numbers('S', last));
    QCOMPARE(ui->redMeanValue->text(), QStringLiteral("10"));

    const double expected[3][5] = {{0, 0, 12, 23.48, 42.9}, {233.55, 243.26, 249, 255, 255},
                                   {78.65, 107.78, 130, 148.22, 177.35}};
    const int modes[3] = {9, 251, 127};
    for (int c = 0; c < 3; ++c) {
        const auto data = channelBox(mainWindow.get(), c)->data();
        QCOMPARE(data->size(), 1);
        const QCPStatisticalBoxData &d = *data->constBegin();
        QCOMPARE(d.key, double(c));
        const double got[5] = {d.minimum, d.lowerQuartile, d.median, d.upperQuartile, d.maximum};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(qAbs(got[i] - expected[c][i]) < 1e-9, qPrintable(QString("%1 %2: %3").arg(c).arg(i).arg(got[i])));
        QCOMPARE(d.outliers, QVector<double>{double(modes[c])});
    }
    QCOMPARE(histogramBars(mainWindow.get())->data()->size(), 0);
    QCustomPlot *plot = ui->colorStatisticsView;
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Channels"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Value"));
    const auto ticker = plot->xAxis->ticker().staticCast<QCPAxisTickerText>();
    QCOMPARE(ticker->ticks().keys(), (QList<double>{0, 1, 2}));
    QCOMPARE(ticker->ticks().values(), (QStringList{"Red Box", "Green Box", "Blue Box"}));
    QVERIFY(plot->xAxis->ticks() && plot->xAxis->tickLabels());
    QVERIFY(plot->yAxis->grid()->visible() && plot->yAxis->grid()->subGridVisible());
    // The value range grew from 0..1 to hold every box, the keys from 0..1 to all three.
    QCOMPARE(plot->yAxis->range().lower, 0.0);
    QVERIFY(plot->yAxis->range().upper >= 255);
    QVERIFY(plot->xAxis->range().lower <= -0.25 && plot->xAxis->range().upper >= 2.25);
}

void StreamingTest::histogramPlot_data()
{
    QTest::addColumn<int>("binsIndex");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value"); // every bin's value
    QTest::addColumn<double>("top");  // the value axis's upper end (with one high bin: at least)
    QTest::addColumn<QColor>("brush");
    QTest::addColumn<QColor>("pen");
    QTest::newRow("1 bin, full") << 0 << 0 << 255 << 1.0 << QColor(Qt::red) << QColor(Qt::darkRed);
    QTest::newRow("1 bin, low") << 0 << 1 << 51 << 1.0 << QColor(Qt::green) << QColor(Qt::darkGreen);
    QTest::newRow("64 bins, low") << 6 << 2 << 1 << 1.0 / 64 << QColor(Qt::blue) << QColor(Qt::darkBlue);
    QTest::newRow("64 bins, one high") << 6 << 0 << 0 << 127 / 255.0 << QColor(Qt::red) << QColor(Qt::darkRed);
}

void StreamingTest::histogramPlot()
{
    QFETCH(int, binsIndex);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(double, top);
    QFETCH(QColor, brush);
    QFETCH(QColor, pen);
    connectWindow();
    const int bins = 1 << binsIndex;
    QList<int> values(bins, value);
    if (value == 0)
        values[5] = 127; // the value axis grows beyond 0..1/64 to hold it
    ui->GHChannelComboBox->setCurrentIndex(channel);
    ui->GHBinsComboBox->setCurrentIndex(binsIndex);
    fake->queueReply("ACK\r" + numbers('H', values));
    ui->GHStartPushButton->click();
    QCOMPARE(fake->commands(), QStringList{QString("GH %1 %2").arg(channel).arg(binsIndex)});
    QCPBars *bars = histogramBars(mainWindow.get());
    QTRY_COMPARE(bars->data()->size(), bins);
    stopWith(ui->GHStopPushButton, numbers('H', values));

    QCOMPARE(bars->data()->size(), bins);
    for (int i = 0; i < bins; ++i) {
        QCOMPARE(bars->data()->at(i)->key, double(i));
        QCOMPARE(bars->data()->at(i)->value, values[i] / 255.0);
    }
    QCustomPlot *plot = ui->colorStatisticsView;
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Bins"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Percentage"));
    const QMap<double, QString> ticks = plot->xAxis->ticker().staticCast<QCPAxisTickerText>()->ticks();
    QCOMPARE(ticks.size(), bins);
    QCOMPARE(ticks.value(0), bins == 1 ? QStringLiteral("0 to 255") : QStringLiteral("0 to 3"));
    // Every other label, where the plot's width leaves room for it, is its bin's range of values.
    const int binWidth = 256 / bins;
    for (int i = 1; i < bins; ++i) {
        const QString text = ticks.value(i);
        QVERIFY2(text.isEmpty() || text == QStringLiteral("%1 to %2").arg(binWidth * i).arg(binWidth * i + binWidth - 1),
                 qPrintable(text));
    }
    QCOMPARE(plot->yAxis->range().lower, 0.0);
    if (value == 0)
        QVERIFY2(plot->yAxis->range().upper >= top, qPrintable(QString::number(plot->yAxis->range().upper)));
    else
        QCOMPARE(plot->yAxis->range().upper, top);
    QCOMPARE(bars->brush().color(), brush);
    QCOMPARE(bars->pen().color(), pen);
    QCOMPARE(channelBox(mainWindow.get(), 0)->data()->size(), 0);
}

void StreamingTest::pollMode_data()
{
    QTest::addColumn<bool>("line");
    QTest::newRow("plain") << false;
    QTest::newRow("with bitmap") << true;
}

void StreamingTest::pollMode()
{
    QFETCH(bool, line);
    connectWindow();
    setModes(true, false, line);
    Trakeye_image_data_t bitmap = {};
    setBit(&bitmap, 5, 5);
    // One frame's packets, then the camera's prompt: the stream is over.
    fake->queueReply("ACK\r" + numbers('T', {50, 60, 40, 50, 60, 70, 99, 200}) + (line ? bitmapPacket(bitmap) : "")
                     + ":");
    ModalAnswerer answerer;
    const int idlesBefore = fake->idleCount();
    ui->TCStartPushButton->click();
    QVERIFY(!ui->TCStopPushButton->isEnabled()); // poll mode has nothing to stop
    QTRY_VERIFY(busyLockFree());
    QVERIFY(!ui->TCStopPushButton->isEnabled());
    QCOMPARE(ui->pixelsValue->text(), QStringLiteral("99"));
    QCOMPARE(fake->idleCount(), idlesBefore + 2); // the start command's idle step, then the idle command
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QCOMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(line ? 2 : 1));
    const QImage picture = trackingPicture(mainWindow.get()).toImage();
    QCOMPARE(picture.pixelColor(50, 60), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(10, 10), line ? QColor(Qt::blue) : QColor(Qt::black));
}

void StreamingTest::lineMode()
{
    connectWindow();
    setModes(false, false, true);
    Trakeye_image_data_t bitmap = {};
    for (int column = 10; column < 20; ++column)
        setBit(&bitmap, 20, column);
    fake->queueReply("ACK\r" + numbers('T', {30, 41, 20, 40, 40, 42, 20, 255}));
    ui->TCStartPushButton->click();
    QTRY_COMPARE(ui->centroidMYValue->text(), QStringLiteral("41"));
    // The labels show the tracking packet; the view waits for its bitmap: nothing waits to be
    // drawn (a flush would draw it now).
    mainWindow->findChild<StreamDisplay *>()->flush();
    QVERIFY(trackingPicture(mainWindow.get()).isNull());
    fake->send(bitmapPacket(bitmap));
    QTRY_VERIFY(!trackingPicture(mainWindow.get()).isNull());
    QImage picture = trackingPicture(mainWindow.get()).toImage();
    QCOMPARE(picture.pixelColor(22, 41), QColor(Qt::blue));  // a bitmap block inside the box
    QCOMPARE(picture.pixelColor(22, 40), QColor(Qt::red));   // the box's top edge over the blocks
    QCOMPARE(picture.pixelColor(30, 41), QColor(Qt::white)); // the centroid
    QCOMPARE(picture.pixelColor(42, 41), QColor(Qt::black));

    // A stop waits for the tracking packet in flight and its bitmap.
    Trakeye_image_data_t empty = {};
    stopWith(ui->TCStopPushButton, numbers('T', {70, 71, 60, 61, 80, 81, 5, 9}) + bitmapPacket(empty));
    QCOMPARE(ui->centroidMXValue->text(), QStringLiteral("70"));
    picture = trackingPicture(mainWindow.get()).toImage();
    QCOMPARE(picture.pixelColor(22, 41), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(70, 71), QColor(Qt::white));
    QCOMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(4));
    QVERIFY(busyLockFree());
}

void StreamingTest::switchingMode_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<bool>("line");
    QTest::newRow("from get mean") << "GMStartPushButton" << "GMStopPushButton" << false;
    QTest::newRow("from track color") << "TCStartPushButton" << "TCStopPushButton" << false;
    QTest::newRow("from track window, line mode") << "TWStartPushButton" << "TWStopPushButton" << true;
}

void StreamingTest::switchingMode()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(bool, line);
    connectWindow();
    setModes(false, true, line);
    const bool statisticsFirst = start.startsWith("GM");
    Trakeye_image_data_t bitmap = {};
    setBit(&bitmap, 0, 0);
    const QByteArray f = line ? bitmapPacket(bitmap) : QByteArray();
    auto t = [](int n) { return numbers('T', {n, n, 1, 1, 100, 100, 50, 60}); };
    auto s = [](int n) { return numbers('S', {n, n, n, n, n, n, n, n, n, 1, 1, 1}); };
    // The camera alternates, its own type first; a reader of the wrong kind would pass over the
    // other kind's packets and wait for its own.
    const QByteArray stream = statisticsFirst ? s(11) + f + t(12) + f + s(13) + f + t(14) + f
                                              : t(11) + f + s(12) + f + t(13) + f + s(14) + f;
    fake->queueReply("ACK\r" + stream);
    auto *stopButton = mainWindow->findChild<QPushButton *>(stop);
    mainWindow->findChild<QPushButton *>(start)->click();
    QTRY_COMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(line ? 8 : 4));
    QCOMPARE(ui->redMeanValue->text(), statisticsFirst ? QStringLiteral("13") : QStringLiteral("14"));
    QCOMPARE(ui->centroidMXValue->text(), statisticsFirst ? QStringLiteral("14") : QStringLiteral("13"));

    stopWith(stopButton, statisticsFirst ? s(15) + f : t(15) + f);
    QCOMPARE(statisticsFirst ? ui->redMeanValue->text() : ui->centroidMXValue->text(), QStringLiteral("15"));
    QCOMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(line ? 10 : 5));
    // The tracking view shows the last tracking packet, also after a statistics packet.
    const QImage picture = trackingPicture(mainWindow.get()).toImage();
    const int mx = statisticsFirst ? 14 : 15;
    QCOMPARE(picture.pixelColor(mx, mx), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(0, 0), line ? QColor(Qt::blue) : QColor(Qt::black));
    QVERIFY(busyLockFree());
}

void StreamingTest::readFails_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<int>("code");
    QTest::newRow("short packet") << QByteArray("T 1 2 3\r") << -5;
    QTest::newRow("stream ended") << QByteArray(":") << -8;
    QTest::newRow("silence") << QByteArray() << -9;
}

void StreamingTest::readFails()
{
    QFETCH(QByteArray, bad);
    QFETCH(int, code);
    connectWindow();
    fake->queueReply("ACK\r" + numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}) + bad);
    ModalAnswerer answerer;
    const int idlesBefore = fake->idleCount();
    ui->TCStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(busyLockFree(), 10000);

    const QList<ModalAnswerer::Seen> boxes = answerer.boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Get Data Packet Error"));
    QCOMPARE(boxes[0].text, trakeyeResultText(code));
    QCOMPARE(ui->pixelsValue->text(), QStringLiteral("7")); // the good packet stays shown
    QVERIFY(!ui->TCStopPushButton->isEnabled());
    QCOMPARE(fake->idleCount(), idlesBefore + 2); // the start command's idle step, then the idle command
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));

    // Ready for the next stream.
    fake->queueReply("ACK\r" + numbers('T', {1, 2, 3, 4, 5, 6, 77, 8}));
    ui->TCStartPushButton->click();
    QTRY_COMPARE(ui->pixelsValue->text(), QStringLiteral("77"));
    stopWith(ui->TCStopPushButton, numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(answerer.boxes().size(), 1);
}

void StreamingTest::startFails()
{
    connectWindow();
    fake->queueReply("NCK\r:");
    ModalAnswerer answerer;
    ui->GMStartPushButton->click();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Get Mean Error"));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("The Trakeye rejected the command"));
    QVERIFY(!ui->GMStopPushButton->isEnabled());
    QVERIFY(!mainWindow->trackingPage()->streamRunning());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(busyLockFree());
}

void StreamingTest::idleFails()
{
    connectWindow();
    fake->queueReply("ACK\r" + numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ui->GMStartPushButton->click();
    QTRY_COMPARE(ui->blueStdevValue->text(), QStringLiteral("12"));
    fake->ignoreNextIdles(4); // every attempt of the idle command goes unanswered
    ModalAnswerer answerer;
    QTimer::singleShot(0, ui->GMStopPushButton, [this] { ui->GMStopPushButton->click(); });
    QTimer::singleShot(30, ui->GMStopPushButton, [this] { fake->send(numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13})); });
    QTRY_VERIFY_WITH_TIMEOUT(busyLockFree(), 15000);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Idle Camera Error"));
    QCOMPARE(answerer.boxes()[0].text, trakeyeResultText(-9));
    QCOMPARE(ui->blueStdevValue->text(), QStringLiteral("13"));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QVERIFY(!ui->GMStopPushButton->isEnabled());
}

void StreamingTest::busyRefusal_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("title");
    QTest::newRow("track color") << "TCStartPushButton" << "Track Color Error";
    QTest::newRow("track window") << "TWStartPushButton" << "Track Window Error";
    QTest::newRow("get mean") << "GMStartPushButton" << "Get Mean Error";
    QTest::newRow("get histogram") << "GHStartPushButton" << "Get Histogram Error";
}

void StreamingTest::busyRefusal()
{
    QFETCH(QString, second);
    QFETCH(QString, title);
    connectWindow();
    fake->queueReply("ACK\r" + numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    ui->TWStartPushButton->click();
    QTRY_COMPARE(ui->pixelsValue->text(), QStringLiteral("7"));

    ModalAnswerer answerer;
    mainWindow->findChild<QPushButton *>(second)->click();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, title);
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    // The box says what runs and how to end it.
    QCOMPARE(answerer.boxes()[0].informativeText,
             QStringLiteral("Track Window is running: press its Stop button on the Tracking page to end it."));
    QCOMPARE(fake->commands(), QStringList{"TW 30 30 30"});
    QVERIFY(ui->TWStopPushButton->isEnabled());
    QVERIFY(mainWindow->trackingPage()->runningStart() == &TrackingPage::trackWindow);

    stopWith(ui->TWStopPushButton, numbers('T', {1, 2, 3, 4, 5, 6, 8, 8}));
    QCOMPARE(ui->pixelsValue->text(), QStringLiteral("8"));
    QCOMPARE(answerer.boxes().size(), 1);
    // Once the stream has stopped, a refusal names none.
    QVERIFY(mainWindow->runner()->tryEnterBusy(QStringLiteral("Probe")));
    mainWindow->findChild<QPushButton *>(second)->click();
    mainWindow->runner()->returnToReady();
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes()[1].informativeText, QString());
}

void StreamingTest::dragAndZoomAfterStop()
{
    connectWindow();
    QCustomPlot *plot = ui->colorStatisticsView;
    auto dragAndZoom = [plot] {
        return plot->interactions().testFlag(QCP::iRangeDrag) && plot->interactions().testFlag(QCP::iRangeZoom);
    };

    // A tracking stream draws no plot: no dragging afterwards.
    fake->queueReply("ACK\r" + numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    ui->TCStartPushButton->click();
    QTRY_COMPARE(mainWindow->findChild<StreamDisplay *>()->packetsShown(), quint64(1));
    stopWith(ui->TCStopPushButton, numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeDrag));

    fake->queueReply("ACK\r" + numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ui->GMStartPushButton->click();
    QTRY_COMPARE(ui->blueStdevValue->text(), QStringLiteral("12"));
    QVERIFY(!dragAndZoom());
    stopWith(ui->GMStopPushButton, numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QVERIFY(dragAndZoom());
    const QCPRange statisticsX = plot->xAxis->range();
    const double statisticsBottom = plot->yAxis->range().lower;

    // After a drag the next statistics stream sets its axes up again.
    plot->xAxis->setRange(-40, -20);
    plot->yAxis->setRange(300, 400);
    fake->queueReply("ACK\r" + numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
    ui->GMStartPushButton->click();
    QTRY_COMPARE(ui->blueStdevValue->text(), QStringLiteral("13"));
    stopWith(ui->GMStopPushButton, numbers('S', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
    QVERIFY(dragAndZoom());
    QCOMPARE(plot->xAxis->range(), statisticsX);
    QCOMPARE(plot->yAxis->range().lower, statisticsBottom);

    // The next stream sets its axes up again and turns both off.
    fake->queueReply("ACK\r" + numbers('H', {128}));
    ui->GHStartPushButton->click();
    QTRY_COMPARE(histogramBars(mainWindow.get())->data()->size(), 1);
    QVERIFY(!dragAndZoom());
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Bins"));
    stopWith(ui->GHStopPushButton, numbers('H', {128}));
    QVERIFY(dragAndZoom());

    // A reset puts it all back.
    ui->actionBegin->trigger();
    QVERIFY(!dragAndZoom());
    QVERIFY(trackingPicture(mainWindow.get()).isNull());
}

void StreamingTest::stopFromQueuedCall()
{
    // The stop runs from a queued call, and the packet read in flight arrives (the window told
    // of it) after that call was queued but before it runs: the stop's wait must still take it.
    connectWindow();
    fake->queueReply("ACK\r");
    ui->TCStartPushButton->click();
    bool stopped = false;
    QMetaObject::invokeMethod(
        ui->TCStopPushButton,
        [&] {
            ui->TCStopPushButton->click();
            stopped = true;
        },
        Qt::QueuedConnection);
    fake->send(numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(mainWindow->trackingPage()->waitForPacketsRead(1, 10000)); // its result posted, not yet taken
    ModalAnswerer answerer;
    // A wait that overlooks the result would wait for ever: this wakes it after 3 s, so the fault
    // fails the test instead of hanging it.
    // The timer is the test's own, so it cannot fire (with its references) after the test.
    bool woken = false;
    QTimer waker;
    waker.setSingleShot(true);
    connect(&waker, &QTimer::timeout, qApp, [&] {
        woken = !stopped;
        QAbstractEventDispatcher::instance()->wakeUp();
    });
    waker.start(3000);
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
    QVERIFY(!woken);
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(ui->pixelsValue->text(), QStringLiteral("7"));
    QVERIFY(busyLockFree());
}

void StreamingTest::burstShownInOrder_data()
{
    QTest::addColumn<bool>("switching");
    QTest::newRow("tracking") << false;
    QTest::newRow("switching mode") << true;
}

// A burst of packets that the window cannot take as fast as they are read: the reads fill what
// they hold for the window and wait, and every packet is still shown and recorded once, in order.
void StreamingTest::burstShownInOrder()
{
    QFETCH(bool, switching);
    connectWindow();
    setModes(false, switching, false);
    QTemporaryDir dir;
    RecordControls *record = mainWindow->trackingPage()->recordControls();
    QVERIFY(record->recordTo(dir.filePath("burst.csv")));
    StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();
    const quint64 shownBefore = display->packetsShown();
    // Tracking packets numbered by their place; in switching mode every second one is statistics.
    constexpr int count = 3000;
    auto packet = [&](int i) {
        return switching && i % 2 ? numbers('S', {i % 256, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
                                  : numbers('T', {i % 80, i % 60, 0, 0, 79, 59, i, 200});
    };
    QByteArray burst;
    for (int i = 0; i < count; ++i)
        burst += packet(i);
    fake->queueReply("ACK\r" + burst);
    ModalAnswerer answerer;
    ui->TCStartPushButton->click();
    // The GUI thread takes nothing while it waits here: the reads run ahead of it until they wait.
    QVERIFY(mainWindow->trackingPage()->waitForPacketsRead(1000, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(display->packetsShown() - shownBefore, quint64(count), 20000);
    stopWith(ui->TCStopPushButton, packet(count));
    record->stop();
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));

    const Recording recording = readRecording(dir.filePath("burst.csv"));
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QCOMPARE(recording.packets.size(), count + 1);
    for (int i = 0; i <= count; ++i) {
        const RecordedPacket &recorded = recording.packets[i];
        const bool statistics = switching && i % 2;
        QCOMPARE(recorded.type, statistics ? RecordedPacket::Statistics : RecordedPacket::Tracking);
        QCOMPARE(statistics ? recorded.statistics.redMean : recorded.tracking.pixels, statistics ? i % 256 : i);
    }
}

void StreamingTest::closeDuringStream()
{
    // As in the program: the window is closed while a stream runs. The program's loop returns,
    // no box appears, and destroying the window ends the read in flight and frees the busy lock.
    connectWindow();
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    fake->queueReply("ACK\r" + numbers('T', {1, 2, 3, 4, 5, 6, 7, 8}));
    ModalAnswerer answerer;
    QTimer::singleShot(0, ui->TCStartPushButton, &QPushButton::click);
    QTimer watch;
    connect(&watch, &QTimer::timeout, mainWindow.get(), [&] {
        if (ui->pixelsValue->text() == QLatin1String("7")) {
            watch.stop();
            mainWindow->close();
        }
    });
    watch.start(10);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    deadline.start(30000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!busyLockFree()); // the stream still holds it
    QElapsedTimer clock;
    clock.start();
    mainWindow.reset();
    QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed()))); // no wait for the read's budget
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!serialPort.isOpen());
    QVERIFY(busyLockFree());
}

// --- Streams from the virtual camera ---

void StreamingTest::virtualCameraStreams()
{
    SimProcess sim({"--fps", "0"});
    QVERIFY(sim.started());
    const QString link = advertise(sim.link());
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    ui->actionBegin->trigger();
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));
    // The camera starts tracking every pixel; the red ball's thresholds, applied as a user would.
    ui->redMinSpinBox->setValue(130);
    ui->greenMaxSpinBox->setValue(90);
    ui->blueMaxSpinBox->setValue(90);
    ui->tpApplyPushButton->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    answerer.clear();

    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    QVERIFY(fitAllPages(mainWindow.get()));
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();

    struct Case {
        const char *name;
        QPushButton *start, *stop;
        bool line;
    } cases[] = {{"tracking", ui->TCStartPushButton, ui->TCStopPushButton, false},
                 {"tracking-bitmap", ui->TCStartPushButton, ui->TCStopPushButton, true},
                 {"statistics", ui->GMStartPushButton, ui->GMStopPushButton, false},
                 {"histogram", ui->GHStartPushButton, ui->GHStopPushButton, false}};
    ui->GHBinsComboBox->setCurrentIndex(6);
    for (const Case &c : cases) {
        setModes(false, false, c.line);
        const quint64 packetsBefore = display->packetsShown();
        const int drawingsBefore = display->drawings();
        QElapsedTimer clock;
        clock.start();
        c.start->click();
        QVERIFY(c.stop->isEnabled());
        // An unlimited camera: far more packets than drawings, and the rate in the status bar.
        QTRY_VERIFY_WITH_TIMEOUT(statusBarLabel(mainWindow.get(), "packetRateLabel")->text().endsWith(" packets/s"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() - packetsBefore > 300, 20000);
        QVERIFY2(saveScreenshot(mainWindow.get(), QStringLiteral("streaming-") + c.name), c.name);
        c.stop->click();
        const qint64 elapsed = clock.elapsed();
        const quint64 packets = display->packetsShown() - packetsBefore;
        const int drawings = display->drawings() - drawingsBefore;
        // At most one drawing a refresh (60 Hz), and one for the last packet at the stop.
        QVERIFY2(drawings >= 1 && drawings <= elapsed * 60 / 1000 + 2,
                 qPrintable(QString("%1 drawings in %2 ms").arg(drawings).arg(elapsed)));
        QVERIFY2(quint64(drawings) < packets, qPrintable(QString("%1 drawings, %2 packets").arg(drawings).arg(packets)));
        QVERIFY2(answerer.seen().isEmpty(), qPrintable(c.name + QString(": ") + answerer.seen().value(0).title + ": "
                                                       + answerer.seen().value(0).text));
        QVERIFY(busyLockFree());
        QVERIFY(statusBarLabel(mainWindow.get(), "packetRateLabel")->text().isEmpty());
    }
    // The virtual camera tracks its red ball, not the whole frame: a box and a centroid were drawn.
    QVERIFY(ui->pixelsValue->text().toInt() > 0);
    QVERIFY(ui->pixelsValue->text().toInt() < 160 * 120 / 4);

    // With the page out of view nothing is drawn, not even at the stop; the last packet is drawn
    // once the page shows again.
    setModes(false, false, false);
    ui->tabWidget->setCurrentWidget(ui->Options);
    const quint64 packetsBefore = display->packetsShown();
    const int drawingsBefore = display->drawings();
    ui->TCStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() - packetsBefore > 100, 20000);
    ui->TCStopPushButton->click();
    QVERIFY(busyLockFree());
    QCOMPARE(display->drawings(), drawingsBefore);
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    QTRY_COMPARE(display->drawings(), drawingsBefore + 1);
}

TRAKEYE_UI_TEST_MAIN(StreamingTest)
#include "tst_mainwindowstreaming.moc"
