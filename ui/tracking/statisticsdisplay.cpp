/*
 * Draws colour statistics or a histogram on one shared plot, by refilling plottables that are
 * handed in. Each show method clears both kinds of data, adds its own, fits the axes, brings the x
 * ticks up to date and replots. The ticks on the axis are remembered as a kind and a labelling
 * step, so they are rebuilt only on a change. Once a histogram has been shown, each layout of the
 * plot checks that step again and asks for another drawing if it no longer fits.
 */
#include "statisticsdisplay.h"

#include "histogramlabels.h"

#include <QCoreApplication>
#include <qcustomplot.h>

#include <algorithm>

namespace {
// The two-sided 90 % and 50 % points of a normal distribution, in standard deviations.
constexpr double whiskerDeviations = 1.645;
constexpr double quartileDeviations = 0.674;

// This class has no tr() of its own, so the context is named here. It must be the one in the
// QT_TRANSLATE_NOOP marks, or the lookup finds nothing and the source text is shown.
QString trMainWindow(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

StatisticsDisplay::StatisticsDisplay(const Parts &parts)
    : plot(parts.plot), boxes{parts.redBox, parts.greenBox, parts.blueBox}, bars(parts.histogramBars)
{
}

StatisticsDisplay::~StatisticsDisplay()
{
    // The connected lambda holds this object, but its context is the plot, so Qt would drop it by
    // itself only when the plot goes. If no histogram was ever shown, the connection is empty and
    // this does nothing.
    QObject::disconnect(relabelling);
}

StatisticsDisplay::Box StatisticsDisplay::box(int mean, int median, int deviation)
{
    const double m = mean, s = deviation;
    // Mean 100 and deviation 20 give whiskers at 67.1 and 132.9 and quartiles at 86.52 and 113.48.
    // With mean 10 the lower whisker would be -22.9 and becomes 0. The median is passed on as
    // measured, so it need not lie in the middle of the box.
    return {std::max(0.0, m - whiskerDeviations * s), std::max(0.0, m - quartileDeviations * s), double(median),
            std::min(255.0, m + quartileDeviations * s), std::min(255.0, m + whiskerDeviations * s)};
}

void StatisticsDisplay::setUpAxes(const char *xLabel, const char *yLabel, double yMaximum)
{
    plot->xAxis->setLabel(trMainWindow(xLabel));
    plot->yAxis->setLabel(trMainWindow(yLabel));
    plot->yAxis->setRange(0, yMaximum);
    plot->xAxis->setTicks(true);
    plot->xAxis->setTickLabels(true);
    plot->yAxis->setTicks(true);
    plot->yAxis->setTickLabels(true);
    plot->yAxis->grid()->setVisible(true);
    plot->yAxis->grid()->setSubGridVisible(true);
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);
}

void StatisticsDisplay::setUpStatistics()
{
    setUpAxes(QT_TRANSLATE_NOOP("MainWindow", "Channels"), QT_TRANSLATE_NOOP("MainWindow", "Value"), 1);
    plot->xAxis->setRange(0, 1);
}

void StatisticsDisplay::setUpHistogram(int binsIndex)
{
    // The axis starts at the height each bar would have if all were equal: binsIndex 5 means 32
    // bins and a maximum of 0.03125. Taller bars raise it in showHistogram().
    setUpAxes(QT_TRANSLATE_NOOP("MainWindow", "Bins"), QT_TRANSLATE_NOOP("MainWindow", "Percentage"),
              1.0 / (1 << binsIndex));
}

// The text ticker keeps its ticks, so they are set only when the display changes kind or a
// histogram's labelling step changes.
void StatisticsDisplay::showTicks(int kind)
{
    // The boxes use a fixed step of 1, so only a histogram can be relabelled while its kind stays
    // the same.
    const int step = kind > 0 ? labelStep(kind) : 1;
    if (ticksShown == kind && labelsStep == step)
        return;
    ticksShown = kind;
    labelsStep = step;
    QVector<double> positions;
    QVector<QString> labels;
    if (kind == 0) {
        positions = {0, 1, 2};
        labels = {QCoreApplication::translate("MainWindow", "Red Box"), QCoreApplication::translate("MainWindow", "Green Box"),
                  QCoreApplication::translate("MainWindow", "Blue Box")};
    } else {
        for (int i = 0; i < kind; ++i)
            positions.append(i);
        labels = histogramlabels::labels(kind, step);
        // Connected once, at the first histogram; later ones reuse the connection.
        if (!relabelling)
            relabelling = QObject::connect(plot, &QCustomPlot::afterLayout, plot, [this] { relabelAfterLayout(); });
    }
    // The cast is unchecked: the x axis must already carry a QCPAxisTickerText.
    plot->xAxis->ticker().staticCast<QCPAxisTickerText>()->setTicks(positions, labels);
}

int StatisticsDisplay::labelStep(int bins)
{
    const QFont font = plot->xAxis->tickLabelFont();
    const double rotation = plot->xAxis->tickLabelRotation();
    // Measuring again is needed only when the bin count, font or rotation differs from the last
    // measurement.
    if (labelWidth.bins != bins || labelWidth.font != font || labelWidth.rotation != rotation) {
        // The widest label, as the axis turns it, with a space's width on either side.
        const QFontMetrics metrics(font);
        labelWidth = {bins, font, rotation, histogramlabels::widestLabel(bins, metrics, rotation),
                      2.0 * metrics.horizontalAdvance(QLatin1Char(' '))};
    }
    const double range = plot->xAxis->range().size();
    // An axis 320 pixels wide with a range of 32 gives 10 pixels per bin. An empty range gives 0
    // rather than a division by zero.
    const double pixelsPerBin = range > 0 ? plot->xAxis->axisRect()->width() / range : 0;
    return histogramlabels::step(bins, pixelsPerBin, labelWidth.widest, labelWidth.gap);
}

// The ticks of this drawing were made before the layout gave the plot its new width, so a changed
// step takes one more drawing.
void StatisticsDisplay::relabelAfterLayout()
{
    if (ticksShown <= 0 || labelStep(ticksShown) == labelsStep)
        return;
    showTicks(ticksShown);
    // Queued, because afterLayout comes in the middle of a replot. The next layout finds the step
    // already in place and returns above, which ends the cycle.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void StatisticsDisplay::showStatistics(const Trakeye_statistics_data_t &data)
{
    for (QCPStatisticalBox *b : boxes)
        b->data()->clear();
    bars->data()->clear();
    const int means[3] = {data.redMean, data.greenMean, data.blueMean};
    const int medians[3] = {data.redMedian, data.greenMedian, data.blueMedian};
    const int modes[3] = {data.redMode, data.greenMode, data.blueMode};
    const int deviations[3] = {data.redStdev, data.greenStdev, data.blueStdev};
    for (int c = 0; c < 3; ++c) {
        const Box b = box(means[c], medians[c], deviations[c]);
        // The mode is shown as the box's one outlier.
        boxes[c]->addData(c, b.minimum, b.lowerQuartile, b.median, b.upperQuartile, b.maximum,
                          QVector<double>{double(modes[c])});
    }
    showTicks(0);
    // With true the axes are only enlarged, so they keep at least the range they had and do not
    // shrink from one packet to the next.
    for (QCPStatisticalBox *b : boxes)
        b->rescaleAxes(true);
    plot->replot();
}

void StatisticsDisplay::showHistogram(int channel, int binsIndex, const unsigned char *bins)
{
    const int count = 1 << binsIndex;
    for (QCPStatisticalBox *b : boxes)
        b->data()->clear();
    bars->data()->clear();
    // Scales a byte to 0..1, so 51 becomes 0.2. The caller's array must hold at least count
    // values.
    for (int i = 0; i < count; ++i)
        bars->addData(i, bins[i] / 255.0);

    static const struct {
        Qt::GlobalColor pen, brush;
    } colours[3] = {{Qt::darkRed, Qt::red}, {Qt::darkGreen, Qt::green}, {Qt::darkBlue, Qt::blue}};
    // For another channel number the bars keep the colours they had.
    if (channel >= 0 && channel < 3) {
        QPen pen(colours[channel].pen);
        pen.setCosmetic(true);
        bars->setPen(pen);
        bars->setBrush(QBrush(colours[channel].brush, Qt::SolidPattern));
    }
    bars->rescaleKeyAxis(false);
    bars->rescaleValueAxis(true);
    showTicks(count); // after the key axis has its range, which the labelling step depends on
    plot->replot();
}
