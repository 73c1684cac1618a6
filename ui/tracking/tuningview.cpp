/*
 * Builds two error plots with the step test controls and keeps both plots current. Tracking
 * packets feed two rolling graphs, whose redraws go through a throttle so that drawing need not
 * keep pace with the packets. Step runs go into a list from which the second plot is rebuilt
 * whenever the list changes. No test is started here: the button's click is passed on as a signal,
 * the chosen axis and offset can be read back, and setStepRunning() locks them for the length of a
 * run.
 */
#include "tuningview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace {
// The defaults of the step test's controls.
constexpr int defaultOffset = 200; // us from the centre
// Around the 1500 us centre this allows 800..2200 us.
constexpr int largestOffset = 700; // the servo's pulse stays within 750..2250 us
// One colour a kept run, oldest first.
const QColor runColours[TuningView::keptRuns] = {QColor(160, 160, 160), QColor(0, 140, 140), QColor(150, 0, 150),
                                                 QColor(200, 120, 0), QColor(200, 0, 0)};

QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

QCustomPlot *newPlot(QWidget *parent, const QString &name, const QString &xLabel)
{
    auto *plot = new QCustomPlot(parent);
    plot->setObjectName(name);
    plot->setMinimumHeight(150);
    plot->xAxis->setLabel(xLabel);
    // A free function has no tr() of its own, so the class is named as the translation context.
    plot->yAxis->setLabel(QCoreApplication::translate("TuningView", "Error (pixels)"));
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    return plot;
}
} // namespace

// The throttle's callback draws on livePlot, which is null until makeWidgets() has run, so no
// redraw may be run before then.
TuningView::TuningView(QWidget *parent) : QWidget(parent), liveThrottle(this, [this] { drawLive(); })
{
    makeWidgets();
}

void TuningView::makeWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *plots = new QHBoxLayout;

    livePlot = newPlot(this, QStringLiteral("trackingErrorPlot"), tr("Seconds"));
    livePlot->legend->setVisible(true);
    // QT_TR_NOOP only marks the names for translation; tr() looks them up when the graphs are
    // named below.
    const char *axisNames[2] = {QT_TR_NOOP("Pan error (x)"), QT_TR_NOOP("Tilt error (y)")};
    const QColor axisColours[2] = {Qt::darkCyan, Qt::darkMagenta};
    for (int axis = 0; axis < 2; ++axis) {
        liveGraphs[axis] = livePlot->addGraph();
        liveGraphs[axis]->setName(tr(axisNames[axis]));
        liveGraphs[axis]->setPen(QPen(axisColours[axis]));
    }
    // Both errors share this axis, so it takes the x centre: the image is wider than it is high.
    livePlot->yAxis->setRange(-trackingCentre[0], trackingCentre[0]);
    auto *note = new QLabel(tr("The tracking error shows here while automatic pan or tilt is on and a tracking "
                               "stream runs."),
                            this);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    // The note must be added first: setLive(false) finds it as widget 0, and a stack shows its
    // first page at the start, which matches `live` being false.
    liveStack = new QStackedWidget(this);
    liveStack->addWidget(note);
    liveStack->addWidget(livePlot);
    plots->addWidget(liveStack, 1);

    stepPlot = newPlot(this, QStringLiteral("stepRunsPlot"), tr("Seconds since the step"));
    stepPlot->legend->setVisible(true);
    // These ranges hold only until the first showRuns(), which fits the axes to the runs.
    stepPlot->xAxis->setRange(0, 5);
    stepPlot->yAxis->setRange(-30, 30);
    plots->addWidget(stepPlot, 1);
    layout->addLayout(plots, 1);

    auto *controls = new QHBoxLayout;
    axisBox = new QComboBox(this);
    axisBox->setObjectName(QStringLiteral("stepAxisComboBox"));
    // The order matters: stepAxis() returns the index, so Pan must be 0 and Tilt 1.
    axisBox->addItems({tr("Pan"), tr("Tilt")});
    offsetBox = new QSpinBox(this);
    offsetBox->setObjectName(QStringLiteral("stepOffsetSpinBox"));
    // The range comes before the value, as a spin box starts with a maximum of 99 and would cut
    // the default 200 down to it.
    offsetBox->setRange(-largestOffset, largestOffset);
    offsetBox->setValue(defaultOffset);
    offsetBox->setSuffix(tr(" us"));
    offsetBox->setToolTip(tr("Where the servo is parked before the step, from the centre (1500 us)"));
    stepButton = new QPushButton(tr("Step Test"), this);
    stepButton->setObjectName(QStringLiteral("stepTestButton"));
    stepButton->setToolTip(tr("Parks the servo at the offset, applies the Options page's gains for the axis, "
                              "switches automatic tracking on and records the error for up to 5 s"));
    clearButton = new QPushButton(tr("Clear Runs"), this);
    clearButton->setObjectName(QStringLiteral("clearRunsButton"));
    figuresLabel = new QLabel(this);
    figuresLabel->setObjectName(QStringLiteral("stepFiguresLabel"));
    figuresLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    controls->addWidget(new QLabel(tr("Axis:"), this));
    controls->addWidget(axisBox);
    controls->addWidget(new QLabel(tr("Offset:"), this));
    controls->addWidget(offsetBox);
    controls->addWidget(stepButton);
    controls->addWidget(clearButton);
    controls->addWidget(figuresLabel, 1);
    layout->addLayout(controls);

    // Signal to signal: the same click means start or cancel, and the receiver has to know which.
    connect(stepButton, &QPushButton::clicked, this, &TuningView::stepTestClicked);
    connect(clearButton, &QPushButton::clicked, this, &TuningView::clearRuns);
    // A double click undoes dragging and zooming: the error range is set here, the time range by
    // drawLive().
    connect(livePlot, &QCustomPlot::mouseDoubleClick, this, [this] {
        livePlot->yAxis->setRange(-trackingCentre[0], trackingCentre[0]);
        drawLive();
    });
    connect(stepPlot, &QCustomPlot::mouseDoubleClick, this, &TuningView::showRuns);
}

void TuningView::setLive(bool on)
{
    live = on;
    liveStack->setCurrentWidget(on ? static_cast<QWidget *>(livePlot) : liveStack->widget(0));
}

void TuningView::addTrackingPacket(double seconds, const Trakeye_tracking_data_t &data)
{
    newest = seconds;
    for (int axis = 0; axis < 2; ++axis) {
        // Nothing tracked: no error to show, so the line breaks there.
        liveGraphs[axis]->addData(seconds, data.pixels > 0 ? double(trackingError(data, axis)) : qQNaN());
        // Keeps a rolling window: a packet at 25 s drops the points before 15 s. Times must not
        // run backwards, or later points would stay; clearLive() comes first when they restart.
        liveGraphs[axis]->data()->removeBefore(seconds - liveSeconds);
    }
    if (live)
        liveThrottle.request();
}

void TuningView::clearLive()
{
    for (QCPGraph *graph : liveGraphs)
        graph->data()->clear();
    newest = 0;
    liveThrottle.request();
}

void TuningView::flush()
{
    liveThrottle.flush();
}

void TuningView::drawLive()
{
    // The window stays at 0..10 s until it is full, then follows the newest packet: 4 s gives
    // 0..10, 25 s gives 15..25.
    livePlot->xAxis->setRange(std::max(0.0, newest - liveSeconds), std::max(liveSeconds, newest));
    livePlot->replot();
}

int TuningView::stepAxis() const
{
    return axisBox->currentIndex();
}

int TuningView::stepOffset() const
{
    return offsetBox->value();
}

// The step button stays enabled during a run, since it then cancels it.
void TuningView::setStepRunning(bool running)
{
    stepButton->setText(running ? tr("Cancel Step Test") : tr("Step Test"));
    axisBox->setEnabled(!running);
    offsetBox->setEnabled(!running);
    clearButton->setEnabled(!running);
}

QString TuningView::runName(const Run &run)
{
    return tr("%1 P %2 D %3%4")
        .arg(run.axis == 0 ? tr("Pan") : tr("Tilt"))
        .arg(run.proportional)
        .arg(run.derivative)
        .arg(run.reversed ? tr(" reversed") : QString());
}

QString TuningView::figuresText(const Run &run)
{
    // NaN marks a figure the run did not yield, and it is left out. A run that did not settle can
    // still show overshoot and rise time, but never a settling time or steady-state error.
    const StepFigures &f = run.figures;
    QStringList parts{runName(run) + QLatin1Char(':')};
    if (!f.settled)
        parts << tr("did not settle");
    if (!std::isnan(f.overshootPercent))
        parts << tr("overshoot %1 %").arg(number(f.overshootPercent, 0));
    if (!std::isnan(f.riseSeconds))
        parts << tr("rise time %1 s").arg(number(f.riseSeconds, 2));
    if (f.settled)
        parts << tr("settling time %1 s").arg(number(f.settlingSeconds, 2))
              << tr("steady-state error %1 px").arg(number(f.finalError, 1));
    return parts.join(QLatin1Char(' '));
}

void TuningView::addRun(const Run &run)
{
    runs.push_back(run);
    // The sixth run pushes out the first, which also keeps the colour index in showRuns() within
    // its table.
    if (runs.size() > size_t(keptRuns))
        runs.erase(runs.begin());
    figuresLabel->setText(figuresText(run));
    showRuns();
}

void TuningView::clearRuns()
{
    runs.clear();
    figuresLabel->clear();
    showRuns();
}

// Every kept run as its own graph, named after its gains; the axes fit them all.
void TuningView::showRuns()
{
    stepPlot->clearGraphs();
    // The least extent shown: with no runs the axes read 0..1 s and, with the margin below, -7..7
    // pixels.
    double low = -5, high = 5, end = 1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run &run = runs[i];
        QCPGraph *graph = stepPlot->addGraph();
        graph->setName(runName(run));
        // Colours are counted from the end, so the newest run always has the last colour and the
        // thicker line. With two runs the indexes are 3 and 4; a third moves them to 2 and 3 and
        // takes 4 itself.
        graph->setPen(QPen(runColours[i + size_t(keptRuns) - runs.size()], i + 1 == runs.size() ? 2 : 1));
        for (const StepSample &s : run.samples) {
            graph->addData(s.seconds, s.error);
            low = std::min(low, s.error);
            high = std::max(high, s.error);
            end = std::max(end, s.seconds);
        }
    }
    stepPlot->xAxis->setRange(0, end);
    stepPlot->yAxis->setRange(low - 2, high + 2);
    stepPlot->replot();
}
