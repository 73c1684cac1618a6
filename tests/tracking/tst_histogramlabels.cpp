// The histogram's x labels at many bins, in the window's own statistics plot: at any width of
// the window the written labels never overlap, every bar and tick stays, labels are thinned no
// more than the width asks for, and a resize or a zoom after the stream relabels the plot.

#include "mainwindowtest.h"
#include "histogramlabels.h"
#include "mainwindow.h"
#include "screenshot.h"
#include "streamdisplay.h"
#include "trackingpage.h"

#include <QSignalSpy>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

namespace {
QSharedPointer<QCPAxisTickerText> ticker(QCustomPlot *plot)
{
    return plot->xAxis->ticker().staticCast<QCPAxisTickerText>();
}

// The written labels' extents along the x axis in pixels, left to right, as the axis turns them.
QList<QPair<double, double>> labelExtents(QCustomPlot *plot)
{
    const QFontMetrics metrics(plot->xAxis->tickLabelFont());
    const double radians = qDegreesToRadians(plot->xAxis->tickLabelRotation());
    QList<QPair<double, double>> extents;
    const auto ticks = ticker(plot)->ticks();
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const double centre = plot->xAxis->coordToPixel(it.key());
        const double half = (std::abs(std::cos(radians)) * metrics.horizontalAdvance(it.value())
                             + std::abs(std::sin(radians)) * metrics.height())
            / 2;
        extents.append({centre - half, centre + half});
    }
    return extents;
}

// The step between written labels (0 when at most one is written).
int writtenStep(QCustomPlot *plot)
{
    const auto ticks = ticker(plot)->ticks();
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it)
        if (!it.value().isEmpty() && it.key() > 0)
            return int(it.key());
    return 0;
}
} // namespace

class HistogramLabelsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labelsNeverOverlap_data();
    void labelsNeverOverlap();
    void resizeAndZoomRelabel();
    void step_data();
    void step();

private:
    // Shows a histogram of 2^binsIndex bins in the window's plot.
    void showHistogram(int binsIndex);
    // The labels keep apart, at a power-of-two step that half of would not.
    void checkLabels(int bins);

    std::unique_ptr<MainWindow> window;
    QCustomPlot *plot = nullptr;
};

void HistogramLabelsTest::init()
{
    window = std::make_unique<MainWindow>();
    plot = window->findChild<QCustomPlot *>(QStringLiteral("colorStatisticsView"));
    QVERIFY(plot);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
}

void HistogramLabelsTest::cleanup()
{
    window.reset();
    plot = nullptr;
}

void HistogramLabelsTest::showHistogram(int binsIndex)
{
    const int bins = 1 << binsIndex;
    std::vector<unsigned char> values(bins);
    for (int i = 0; i < bins; ++i)
        values[i] = (i * 37) % 256;
    StreamDisplay *display = window->findChild<StreamDisplay *>();
    display->drawHistogram(0, binsIndex, values.data(), true);
    display->flush();
}

void HistogramLabelsTest::checkLabels(int bins)
{
    QCOMPARE(plot->plottableCount() > 0, true);
    const auto ticks = ticker(plot)->ticks();
    QCOMPARE(ticks.size(), bins); // every bin keeps its tick
    QCOMPARE(ticks.first(), histogramlabels::binText(bins, 0));
    const QList<QPair<double, double>> extents = labelExtents(plot);
    for (int i = 1; i < extents.size(); ++i)
        QVERIFY2(extents[i - 1].second < extents[i].first,
                 qPrintable(QStringLiteral("labels %1 and %2 overlap in a plot %3 px wide")
                                .arg(i - 1).arg(i).arg(plot->axisRect()->width())));
    const int step = writtenStep(plot);
    if (step == 0)
        return;
    QVERIFY(step > 0 && (step & (step - 1)) == 0);
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it)
        QCOMPARE(it.value().isEmpty(), int(it.key()) % step != 0);
    if (step > 1) {
        // Half the step would have put labels too close together.
        const QList<QPair<double, double>> first = extents.mid(0, 2);
        const double width = first[0].second - first[0].first;
        const double halfStep = (first[1].first - first[0].first) / 2;
        QVERIFY(halfStep < width + 2 * QFontMetrics(plot->xAxis->tickLabelFont()).horizontalAdvance(' '));
    }
}

void HistogramLabelsTest::labelsNeverOverlap_data()
{
    QTest::addColumn<int>("binsIndex");
    QTest::addColumn<int>("width");
    for (const int width : {500, 908, 1400, 2600})
        QTest::addRow("64 bins, window %d px", width) << 6 << width;
    QTest::newRow("32 bins, window 500 px") << 5 << 500;
    QTest::newRow("8 bins, window 500 px") << 3 << 500;
}

void HistogramLabelsTest::labelsNeverOverlap()
{
    QFETCH(int, binsIndex);
    QFETCH(int, width);
    window->resize(width, 701);
    QCoreApplication::processEvents();
    showHistogram(binsIndex);
    // A second drawing follows (queued) when the first layout changed the step: the events are
    // handled until the plot draws no more.
    QSignalSpy drawn(plot, &QCustomPlot::afterReplot);
    for (int round = 0; round < 10; ++round) {
        drawn.clear();
        QCoreApplication::processEvents();
        if (drawn.isEmpty())
            break;
    }
    const int bins = 1 << binsIndex;
    QCOMPARE(window->findChild<QCPBars *>()->data()->size(), bins);
    checkLabels(bins);
    // For a look by eye.
    saveScreenshot(plot, QStringLiteral("histogram-%1-bins-%2px").arg(bins).arg(width));
}

// After the stream, widening the window or zooming the plot relabels it with no new packet.
void HistogramLabelsTest::resizeAndZoomRelabel()
{
    window->resize(500, 701);
    QCoreApplication::processEvents();
    showHistogram(6);
    QTRY_VERIFY(writtenStep(plot) >= 2);
    const int narrowStep = writtenStep(plot);
    window->resize(3000, 701);
    QTRY_VERIFY(writtenStep(plot) < narrowStep);
    checkLabels(64);
    // Zooming out squeezes the bins: fewer labels, still apart.
    const int wideStep = writtenStep(plot);
    plot->xAxis->scaleRange(8);
    plot->replot();
    QTRY_VERIFY(writtenStep(plot) > wideStep);
    checkLabels(64);
}

void HistogramLabelsTest::step_data()
{
    QTest::addColumn<int>("bins");
    QTest::addColumn<double>("pixelsPerBin");
    QTest::addColumn<int>("expected");
    // Labels 60 px wide with a gap of 6 px: 66 px from centre to centre.
    QTest::newRow("room for all") << 64 << 66.0 << 1;
    QTest::newRow("just short of all") << 64 << 65.9 << 2;
    QTest::newRow("every 4th") << 64 << 20.0 << 4;
    QTest::newRow("every 8th") << 64 << 9.0 << 8;
    QTest::newRow("narrower still") << 64 << 3.0 << 32;
    QTest::newRow("never beyond one label") << 4 << 1.0 << 4;
    QTest::newRow("no width yet") << 64 << 0.0 << 64;
}

void HistogramLabelsTest::step()
{
    QFETCH(int, bins);
    QFETCH(double, pixelsPerBin);
    QFETCH(int, expected);
    QCOMPARE(histogramlabels::step(bins, pixelsPerBin, 60, 6), expected);
}

TRAKEYE_UI_TEST_MAIN(HistogramLabelsTest)
#include "tst_histogramlabels.moc"
