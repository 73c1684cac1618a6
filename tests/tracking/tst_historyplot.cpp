// The history plot on its own: following the packets, pause, window widths (chosen and typed), y
// limits, the view reset, the drawing rate, the read-out with its crosshair, and the exports (the
// CSV read back, the pictures with their legend).
#include "historycursor.h"
#include "historyplot.h"
#include "packets.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {
Trakeye_tracking_data_t tracking(int x, int y, int pixels = 100, int confidence = 50)
{
    return trackingPacket(x, y, pixels, confidence);
}

// Tracking packets ten a second from `from` seconds for `seconds`, x counting up from 0.
void feed(HistoryPlot *plot, double from, double seconds)
{
    for (int i = 0; i < qRound(seconds * 10); ++i)
        plot->addTrackingPacket(from + i / 10.0, tracking(i % 160, 60));
    plot->flush();
}

QCPRange xRange(const HistoryPlot &plot)
{
    return plot.plot()->xAxis->range();
}

bool sameRange(const QCPRange &actual, double lower, double upper)
{
    if (qAbs(actual.lower - lower) < 1e-9 && qAbs(actual.upper - upper) < 1e-9)
        return true;
    qWarning("range %g..%g, expected %g..%g", actual.lower, actual.upper, lower, upper);
    return false;
}
} // namespace

class TestHistoryPlot : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pauseKeepsPackets();
    void widths_data();
    void widths();
    void typedWidths_data();
    void typedWidths();
    void yLimits();
    void dragStopsAndDoubleClickResets();
    void drawsOnceARefresh();
    void readout();
    void exportsCsv();
    void exportsPictures();
    void legendInExportedPicture();
    void exportDrawsOnce_data();
    void exportDrawsOnce();
    void failedExportKeepsTheFile();

private:
    std::unique_ptr<HistoryPlot> plot;
    QTemporaryDir folder;
};

void TestHistoryPlot::init()
{
    plot = std::make_unique<HistoryPlot>();
    plot->resize(900, 400);
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot.get()));
    plot->streamStarted();
}

void TestHistoryPlot::cleanup()
{
    plot.reset();
}

void TestHistoryPlot::pauseKeepsPackets()
{
    QVERIFY(plot->findChild<QCustomPlot *>(QStringLiteral("historyPlot")));
    feed(plot.get(), 0, 20);
    QVERIFY(sameRange(xRange(*plot), 9.9, 19.9));
    auto *pause = plot->findChild<QPushButton *>(QStringLiteral("historyPauseButton"));
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    pause->click();
    QVERIFY(plot->isPaused());
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    feed(plot.get(), 20, 10);
    QVERIFY(sameRange(xRange(*plot), 9.9, 19.9)); // the plot stood still...
    QCOMPARE(plot->history().count(PacketHistory::Tracking), 300); // ...and every packet was kept
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    plot->flush();
    QVERIFY(sameRange(xRange(*plot), 19.9, 29.9));
    QCOMPARE(plot->plot()->graph(PacketHistory::CentroidX)->data()->at(plot->plot()->graph(0)->dataCount() - 1)->key,
             29.9);
}

void TestHistoryPlot::widths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("seconds"); // of packets
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("10 s") << int(HistoryPlot::Width::TenSeconds) << 100.0 << 89.9 << 99.9;
    QTest::newRow("60 s") << int(HistoryPlot::Width::SixtySeconds) << 100.0 << 39.9 << 99.9;
    QTest::newRow("everything") << int(HistoryPlot::Width::Everything) << 100.0 << 0.0 << 99.9;
    QTest::newRow("10 s of a young stream") << int(HistoryPlot::Width::TenSeconds) << 4.0 << 0.0 << 10.0;
}

void TestHistoryPlot::widths()
{
    QFETCH(int, width);
    QFETCH(double, seconds);
    QFETCH(double, lower);
    QFETCH(double, upper);
    plot->setWidth(HistoryPlot::Width(width));
    feed(plot.get(), 0, seconds);
    QVERIFY(sameRange(xRange(*plot), lower, upper));
}

void TestHistoryPlot::typedWidths_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("lower"); // of 100 s of packets
    QTest::addColumn<double>("upper");
    QTest::addColumn<QString>("shown"); // what the box reads afterwards
    QTest::newRow("seconds") << "25" << 74.9 << 99.9 << "25 s";
    QTest::newRow("with unit and fraction") << "7.5 s" << 92.4 << 99.9 << "7.5 s";
    QTest::newRow("a choice's text") << "everything" << 0.0 << 99.9 << "Everything";
    QTest::newRow("longer than the history") << "99999" << 0.0 << 3600.0 << QLocale().toString(3600) + " s";
    QTest::newRow("zero keeps the width") << "0" << 89.9 << 99.9 << "10 s";
    QTest::newRow("negative keeps the width") << "-5" << 89.9 << 99.9 << "10 s";
    QTest::newRow("words keep the width") << "a minute" << 89.9 << 99.9 << "10 s";
}

// Any number of seconds typed into the width box and Enter, besides the list.
void TestHistoryPlot::typedWidths()
{
    QFETCH(QString, typed);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(QString, shown);
    feed(plot.get(), 0, 100);
    auto *box = plot->findChild<QComboBox *>(QStringLiteral("historyWidthComboBox"));
    QVERIFY(box->isEditable());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), typed);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    plot->flush();
    QVERIFY(sameRange(xRange(*plot), lower, upper));
    QCOMPARE(box->currentText(), shown);
    // The list still chooses, from the keyboard too.
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    const double listed[] = {10, 60, 0};
    QCOMPARE(plot->widthSeconds(), listed[box->currentIndex()]);
    QCOMPARE(box->currentText(), box->itemText(box->currentIndex()));
}

void TestHistoryPlot::yLimits()
{
    // Confidence and the centroid: in the last 10 s x runs 40..139, y is 60, confidence 50.
    feed(plot.get(), 0, 14);
    const QCPRange fitted = plot->plot()->yAxis->range();
    QVERIFY2(fitted.lower > 30 && fitted.lower <= 40 && fitted.upper >= 139 && fitted.upper < 150,
             qPrintable(QStringLiteral("%1..%2").arg(fitted.lower).arg(fitted.upper)));
    plot->setAutoscale(false);
    plot->setFixedLimits(-5, 300);
    feed(plot.get(), 14, 1);
    QVERIFY(sameRange(plot->plot()->yAxis->range(), -5.0, 300.0));
}

void TestHistoryPlot::dragStopsAndDoubleClickResets()
{
    feed(plot.get(), 0, 20);
    QCustomPlot *customPlot = plot->plot();
    // A drag of the user's moves the range: the plot stops there while packets come in.
    const QPoint centre = customPlot->axisRect()->rect().center();
    QTest::mousePress(customPlot, Qt::LeftButton, {}, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(200, 0)), customPlot->mapToGlobal(QPointF(centre + QPoint(200, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(customPlot, &move);
    QTest::mouseRelease(customPlot, Qt::LeftButton, {}, centre + QPoint(200, 0));
    QVERIFY(plot->isPaused());
    QCOMPARE(plot->findChild<QPushButton *>(QStringLiteral("historyPauseButton"))->text(), QStringLiteral("Resume"));
    const QCPRange dragged = xRange(*plot);
    QVERIFY(dragged.upper < 19.9);
    feed(plot.get(), 20, 5);
    QVERIFY(sameRange(xRange(*plot), dragged.lower, dragged.upper));
    // A double-click puts the live view back and lets it move again.
    QTest::mouseDClick(customPlot, Qt::LeftButton, {}, centre);
    QVERIFY(!plot->isPaused());
    feed(plot.get(), 25, 1);
    QVERIFY(sameRange(xRange(*plot), 15.9, 25.9));
}

void TestHistoryPlot::drawsOnceARefresh()
{
    plot->flush(); // what the set-up asked for is drawn before counting
    const int before = plot->drawings();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20000; ++i) {
        plot->addTrackingPacket(i / 1000.0, tracking(i % 160, 60));
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    plot->flush();
    const double refreshes = clock.elapsed() / (1000.0 / 60);
    QVERIFY2(plot->drawings() - before <= refreshes + 2,
             qPrintable(QStringLiteral("%1 drawings in %2 refreshes").arg(plot->drawings() - before).arg(refreshes)));
    QVERIFY(sameRange(xRange(*plot), 9.999, 19.999)); // the last packet is drawn
}

void TestHistoryPlot::readout()
{
    plot->addTrackingPacket(1.0, tracking(42, 17, 300, 99));
    plot->addStatisticsPacket(1.5, statisticsPacket(200));
    plot->addTrackingPacket(2.0, tracking(43, 18, 301, 98));
    plot->setSeriesShown(PacketHistory::Confidence, false);
    const QString text = plot->readout(1.7);
    for (const char *part : {"Centroid X 42", "Centroid Y 17", "Pixels 300", "Red Mean 200", "Green Mean 0"})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("Confidence")), qPrintable(text));

    // Hovering shows it for the time under the pointer.
    plot->flush();
    QCustomPlot *customPlot = plot->plot();
    auto *label = plot->findChild<QLabel *>(QStringLiteral("historyReadout"));
    const QPoint at(int(customPlot->xAxis->coordToPixel(1.2)), customPlot->axisRect()->rect().center().y());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), customPlot->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(customPlot, &move);
    QVERIFY2(label->text().contains(QLatin1String("Centroid X 42")), qPrintable(label->text()));
    const double shown = label->text().section(QLatin1Char(' '), 0, 0).toDouble();
    QVERIFY2(qAbs(shown - 1.2) <= 0.02, qPrintable(label->text())); // within a pixel of the pointer

    // The crosshair: the time and the left axis's value under the pointer on the axes, and a dot
    // on each shown series' packet at that time (the tracking packet at 1.0 s; no statistics
    // packet was before 1.2 s).
    const HistoryCursor &cursor = plot->cursor();
    QVERIFY(cursor.isShown());
    QCOMPARE(cursor.timeText(), label->text().section(QLatin1Char(','), 0, 0));
    QCOMPARE(cursor.valueText(), QLocale().toString(customPlot->yAxis->pixelToCoord(at.y()), 'f', 1));
    QCOMPARE(cursor.pixelsText(), QLocale().toString(qRound(customPlot->yAxis2->pixelToCoord(at.y()))));
    QList<QPointF> expected;
    for (auto [value, axis] : {std::pair{42.0, customPlot->yAxis}, {17.0, customPlot->yAxis}, {300.0, customPlot->yAxis2}})
        expected << QPointF(customPlot->xAxis->coordToPixel(1.0), axis->coordToPixel(value));
    QCOMPARE(cursor.markerPoints(), expected);

    // Leaving the plot takes the read-out, the crosshair and its dots away; so does the margin.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(customPlot, &leave);
    QVERIFY(label->text().isEmpty());
    QVERIFY(!cursor.isShown());
    QVERIFY(cursor.markerPoints().isEmpty());
    QApplication::sendEvent(customPlot, &move);
    QVERIFY(cursor.isShown());
    const QPoint margin(2, 2);
    QMouseEvent out(QEvent::MouseMove, QPointF(margin), customPlot->mapToGlobal(QPointF(margin)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(customPlot, &out);
    QVERIFY(!cursor.isShown());
    QVERIFY(label->text().isEmpty());
}

void TestHistoryPlot::exportsCsv()
{
    for (int i = 0; i < 100; ++i) {
        plot->addTrackingPacket(i * 0.2, tracking(i, 100 - i, 1000 + i, i % 7));
        plot->addStatisticsPacket(i * 0.2 + 0.1, statisticsPacket(i, 2 * i, 3 * i));
    }
    plot->flush();
    plot->setPaused(true);
    plot->plot()->xAxis->setRange(5.0, 6.0); // the visible span: 5.0 to 6.0 s
    plot->findChild<QCheckBox *>(QStringLiteral("historySeriesCheckBox%1").arg(PacketHistory::Confidence))->click();
    plot->findChild<QCheckBox *>(QStringLiteral("historySeriesCheckBox%1").arg(PacketHistory::BlueMean))->click();

    const QString file = folder.filePath(QStringLiteral("history.csv"));
    QString error;
    QVERIFY2(plot->exportVisible(file, &error), qPrintable(error));
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("seconds,Centroid X,Centroid Y,Pixels,Red Mean,Green Mean"));
    // 5.0 to 6.0 s: tracking packets 25 to 30 and statistics packets 25 to 29, in time order.
    QCOMPARE(lines.size(), 1 + 6 + 5);
    QCOMPARE(lines[1], QStringLiteral("5.000000,25,75,1025,,"));
    QCOMPARE(lines[2], QStringLiteral("5.100000,,,,25,50"));
    QCOMPARE(lines.last(), QStringLiteral("6.000000,30,70,1030,,"));
}

void TestHistoryPlot::exportsPictures()
{
    feed(plot.get(), 0, 5);
    QString error;
    const QString png = folder.filePath(QStringLiteral("history.png"));
    QVERIFY2(plot->exportVisible(png, &error), qPrintable(error));
    const QImage image(png);
    QCOMPARE(image.size(), plot->plot()->size());
    const QString svg = folder.filePath(QStringLiteral("history.svg"));
    QVERIFY2(plot->exportVisible(svg, &error), qPrintable(error));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("Seconds")); // the axis label is in the drawing
    QVERIFY(!plot->exportVisible(folder.filePath(QStringLiteral("history.txt")), &error));
    saveScreenshot(plot.get(), QStringLiteral("history-plot"));
    QVERIFY(error.contains(QLatin1String(".csv")));
}

namespace {
int pixelsOf(const QImage &image, QColor colour)
{
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += rgb.pixel(x, y) == colour.rgb();
    return count;
}
} // namespace

// An exported picture names the series shown in a legend, with their colours, and the hidden ones
// not; the plot on screen stays without it.
void TestHistoryPlot::legendInExportedPicture()
{
    feed(plot.get(), 0, 5);
    plot->setSeriesShown(PacketHistory::Confidence, false);
    plot->setSeriesShown(PacketHistory::Pixels, false);
    // Limits above every value: no line is drawn, so a series' colour can only be its legend's.
    plot->setAutoscale(false);
    plot->setFixedLimits(200, 255);
    QString error;
    const QString png = folder.filePath(QStringLiteral("legend.png"));
    QVERIFY2(plot->exportVisible(png, &error), qPrintable(error));
    const QImage picture(png);
    QCOMPARE(picture.size(), plot->plot()->size());
    for (Qt::GlobalColor shown : {Qt::darkCyan, Qt::darkMagenta, Qt::red, Qt::darkGreen, Qt::blue})
        QVERIFY2(pixelsOf(picture, shown) > 10, qPrintable(QColor(shown).name()));
    QCOMPARE(pixelsOf(picture, Qt::darkYellow), 0); // Confidence, hidden
    const QImage screen = plot->plot()->grab().toImage();
    QCOMPARE(pixelsOf(screen, Qt::darkCyan), 0);

    const QString svg = folder.filePath(QStringLiteral("legend.svg"));
    QVERIFY2(plot->exportVisible(svg, &error), qPrintable(error));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char *name : {"Seconds", "Value", "Centroid X", "Centroid Y", "Red Mean", "Blue Mean"})
        QVERIFY2(text.contains(name), name);
    QVERIFY(!text.contains("Confidence"));
    QDir().mkpath(QStringLiteral(TRAKEYE_SCREENSHOT_DIR));
    QFile::remove(QStringLiteral(TRAKEYE_SCREENSHOT_DIR "/history-export.png"));
    QFile::copy(png, QStringLiteral(TRAKEYE_SCREENSHOT_DIR "/history-export.png"));
}

void TestHistoryPlot::exportDrawsOnce_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("file");
    QTest::newRow("in view, csv") << true << QStringLiteral("history.csv");
    QTest::newRow("in view, png") << true << QStringLiteral("history.png");
    QTest::newRow("hidden, csv") << false << QStringLiteral("history.csv");
    QTest::newRow("hidden, png") << false << QStringLiteral("history.png");
}

// An export draws the plot once, also when packets wait for the next refresh's drawing.
void TestHistoryPlot::exportDrawsOnce()
{
    QFETCH(bool, shown);
    QFETCH(QString, file);
    feed(plot.get(), 0, 5);
    if (!shown)
        plot->hide();
    for (int i = 0; i < 3; ++i) // the first may be drawn at once, the others wait
        plot->addTrackingPacket(5 + i / 10.0, tracking(i, 60));
    int replots = 0;
    connect(plot->plot(), &QCustomPlot::afterReplot, plot.get(), [&replots] { ++replots; });
    QString error;
    QVERIFY2(plot->exportVisible(folder.filePath(file), &error), qPrintable(error));
    QCOMPARE(replots, 1);
    QVERIFY(sameRange(xRange(*plot), 0, 10));
    QCOMPARE(plot->history().lastSeconds(), 5.2);
}

void TestHistoryPlot::failedExportKeepsTheFile()
{
    feed(plot.get(), 0, 5);
    QString error;
    QVERIFY(!plot->exportVisible(folder.filePath(QStringLiteral("no such folder/history.csv")), &error));
    QVERIFY(error.contains(QLatin1String("no such folder")));
}

QTEST_MAIN(TestHistoryPlot)
#include "tst_historyplot.moc"
