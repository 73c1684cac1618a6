#include "tuningview.h"

#include "appsettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {
// The defaults of the step test's controls.
constexpr int defaultOffset = 200; // us from the centre
constexpr int largestOffset = 700; // the servo's pulse stays within 750..2250 us
const char searchSecondsKey[] = "tuning/searchSeconds";
// One colour a kept run, oldest first.
const QColor runColours[TuningView::keptRuns] = {QColor(160, 160, 160), QColor(0, 140, 140), QColor(150, 0, 150),
                                                 QColor(200, 120, 0), QColor(200, 0, 0)};

QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// A label for texts of any length: wrapped over a fixed number of lines, so no text changes the
// window's size, with the whole text in its tool tip too.
QLabel *newTextLabel(QWidget *parent, const QString &name, int lines)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setFixedHeight(lines * label->fontMetrics().lineSpacing() + 2);
    return label;
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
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
    const char *axisNames[2] = {QT_TR_NOOP("Pan error (x)"), QT_TR_NOOP("Tilt error (y)")};
    const QColor axisColours[2] = {Qt::darkCyan, Qt::darkMagenta};
    for (int axis = 0; axis < 2; ++axis) {
        liveGraphs[axis] = livePlot->addGraph();
        liveGraphs[axis]->setName(tr(axisNames[axis]));
        liveGraphs[axis]->setPen(QPen(axisColours[axis]));
    }
    livePlot->yAxis->setRange(-trackingCentre[0], trackingCentre[0]);
    auto *note = new QLabel(tr("The tracking error shows here while automatic pan or tilt is on and a tracking "
                               "stream runs."),
                            this);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    liveStack = new QStackedWidget(this);
    liveStack->addWidget(note);
    liveStack->addWidget(livePlot);
    plots->addWidget(liveStack, 1);

    stepPlot = newPlot(this, QStringLiteral("stepRunsPlot"), tr("Seconds since the step"));
    stepPlot->legend->setVisible(true);
    // The runs' names beside the plot, at its top and in a smaller font, not over their curves.
    stepPlot->axisRect()->insetLayout()->take(stepPlot->legend);
    auto *side = new QCPLayoutGrid;
    stepPlot->plotLayout()->addElement(0, 1, side);
    stepPlot->plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, stepPlot->legend);
    side->addElement(1, 0, new QCPLayoutElement(stepPlot));
    side->setRowStretchFactors({0.001, 1});
    QFont legendFont = stepPlot->legend->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    stepPlot->legend->setFont(legendFont);
    stepPlot->legend->setBorderPen(Qt::NoPen);
    stepPlot->legend->setMargins(QMargins(2, 4, 2, 2));
    stepPlot->legend->setRowSpacing(0);
    stepPlot->xAxis->setRange(0, 5);
    stepPlot->yAxis->setRange(-30, 30);
    plots->addWidget(stepPlot, 1);
    layout->addLayout(plots, 1);

    auto *controls = new QHBoxLayout;
    axisBox = new QComboBox(this);
    axisBox->setObjectName(QStringLiteral("stepAxisComboBox"));
    axisBox->addItems({tr("Pan"), tr("Tilt")});
    offsetBox = new QSpinBox(this);
    offsetBox->setObjectName(QStringLiteral("stepOffsetSpinBox"));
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
    figuresLabel = newTextLabel(this, QStringLiteral("stepFiguresLabel"), 2);
    controls->addWidget(new QLabel(tr("Axis:"), this));
    controls->addWidget(axisBox);
    controls->addWidget(new QLabel(tr("Offset:"), this));
    controls->addWidget(offsetBox);
    controls->addWidget(stepButton);
    controls->addWidget(clearButton);
    controls->addWidget(figuresLabel, 1);
    layout->addLayout(controls);
    makeSearchRow(layout);

    connect(stepButton, &QPushButton::clicked, this, &TuningView::stepTestClicked);
    connect(clearButton, &QPushButton::clicked, this, &TuningView::clearRuns);
    connect(livePlot, &QCustomPlot::mouseDoubleClick, this, [this] {
        livePlot->yAxis->setRange(-trackingCentre[0], trackingCentre[0]);
        drawLive();
    });
    connect(stepPlot, &QCustomPlot::mouseDoubleClick, this, &TuningView::showRuns);
}

// Suggest Gains, its time limit, what the search is doing or found, and what to do with it.
void TuningView::makeSearchRow(QLayout *layout)
{
    auto *row = new QHBoxLayout;
    suggestButton = new QPushButton(tr("Suggest Gains"), this);
    suggestButton->setObjectName(QStringLiteral("suggestGainsButton"));
    suggestButton->setToolTip(tr("Runs step tests of the axis with other gains and suggests the gains that settle "
                                 "fastest without overshooting by more than 10 %"));
    searchSecondsBox = new QSpinBox(this);
    searchSecondsBox->setObjectName(QStringLiteral("gainSearchSecondsSpinBox"));
    searchSecondsBox->setRange(10, 600);
    searchSecondsBox->setSuffix(tr(" s"));
    searchSecondsBox->setPrefix(tr("at most "));
    searchSecondsBox->setToolTip(tr("How long the search may run its step tests"));
    searchSecondsBox->setValue(newAppSettings()->value(QLatin1String(searchSecondsKey), GainSearch::defaultSeconds).toInt());
    searchLabel = newTextLabel(this, QStringLiteral("gainSearchLabel"), 2);
    applySuggestionButton = new QPushButton(tr("Apply"), this);
    applySuggestionButton->setObjectName(QStringLiteral("applySuggestedGainsButton"));
    applySuggestionButton->setToolTip(tr("Applies the suggested gains through the Options page"));
    saveSuggestionButton = new QPushButton(tr("Save as Preset"), this);
    saveSuggestionButton->setObjectName(QStringLiteral("saveSuggestedGainsButton"));
    saveSuggestionButton->setToolTip(tr("Keeps the suggested gains, with the other axis's gains of the Options page, "
                                        "as a gain preset"));
    applySuggestionButton->hide();
    saveSuggestionButton->hide();
    row->addWidget(suggestButton);
    row->addWidget(searchSecondsBox);
    row->addStretch(1);
    row->addWidget(applySuggestionButton);
    row->addWidget(saveSuggestionButton);
    // The outcome on a line of its own below, as wide as the view: a suggestion with its figures
    // and the search's runs read whole.
    static_cast<QBoxLayout *>(layout)->addLayout(row);
    layout->addWidget(searchLabel);

    connect(suggestButton, &QPushButton::clicked, this, &TuningView::suggestGainsClicked);
    connect(searchSecondsBox, &QSpinBox::valueChanged, this,
            [](int seconds) { newAppSettings()->setValue(QLatin1String(searchSecondsKey), seconds); });
    connect(applySuggestionButton, &QPushButton::clicked, this,
            [this] { emit applySuggestionClicked(suggestedAxis, suggested); });
    connect(saveSuggestionButton, &QPushButton::clicked, this,
            [this] { emit saveSuggestionClicked(suggestedAxis, suggested); });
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

void TuningView::setStepRunning(bool running)
{
    // A search's runs leave the Step Test button to the search's Cancel.
    stepButton->setText(running && !searching ? tr("Cancel Step Test") : tr("Step Test"));
    stepButton->setEnabled(!searching);
    suggestButton->setEnabled(searching || !running);
    axisBox->setEnabled(!running && !searching);
    offsetBox->setEnabled(!running && !searching);
    clearButton->setEnabled(!running);
}

double TuningView::searchSeconds() const
{
    return searchSecondsBox->value();
}

void TuningView::setSearchRunning(bool running)
{
    searching = running;
    suggestButton->setText(running ? tr("Cancel Search") : tr("Suggest Gains"));
    searchSecondsBox->setEnabled(!running);
    if (running) {
        applySuggestionButton->hide();
        saveSuggestionButton->hide();
        setLabelText(searchLabel, tr("Searching: the first run tries the gains the camera has now."));
    }
    setStepRunning(false);
}

QString TuningView::runsText(int runs)
{
    return runs == 1 ? tr("1 run") : tr("%1 runs").arg(runs);
}

QString TuningView::gainsText(const PdGains &gains)
{
    return tr("P %1 D %2").arg(gains.proportional).arg(gains.derivative);
}

void TuningView::showSearchProgress(const GainSearch::Progress &progress)
{
    QString text = tr("Searching: %1 in %2 of %3 s.")
                       .arg(runsText(progress.runs), number(progress.seconds, 0), number(progress.budgetSeconds, 0));
    if (progress.found)
        text += QLatin1Char(' ')
                + tr("Best so far: %1, settling in %2 s.")
                      .arg(gainsText({progress.best.proportional, progress.best.derivative}),
                           number(progress.best.figures.settlingSeconds, 2));
    setLabelText(searchLabel, text);
}

// Short enough for two lines: the suggestion's four figures are the figures line's, as it is
// drawn last.
QString TuningView::outcomeText(const GainSearch::Outcome &outcome, bool applied)
{
    using End = GainSearch::End;
    const PdGains best{outcome.best.proportional, outcome.best.derivative};
    const QString runs = tr("%1 in %2 s").arg(runsText(outcome.runs), number(outcome.seconds, 0));
    const bool offered = outcome.found && outcome.end != End::Failed && outcome.end != End::NothingToMeasure;
    QStringList parts;
    if (offered) {
        QString suggestion = tr("Suggested: %1, settling in %2 s")
                                 .arg(gainsText(best), number(outcome.best.figures.settlingSeconds, 2));
        if (best == outcome.original) {
            suggestion = tr("Your gains %1 settle soonest, in %2 s.")
                             .arg(gainsText(best), number(outcome.best.figures.settlingSeconds, 2));
        } else if (scoreRun(outcome.baseline).admissible) {
            const double before = outcome.baseline.figures.settlingSeconds, after = outcome.best.figures.settlingSeconds;
            suggestion = tr("%1, %2 % sooner than %3 (%4 s).")
                             .arg(suggestion, number(100 * (before - after) / before, 0),
                                  gainsText(outcome.original), number(before, 2));
        } else {
            suggestion = tr("%1; %2 did not meet the limits.").arg(suggestion, gainsText(outcome.original));
        }
        parts << suggestion;
    }
    switch (outcome.end) {
    case End::Done:
        parts << tr("Search done: %1.").arg(runs);
        break;
    case End::OutOfTime:
        parts << tr("Time limit reached: %1.").arg(runs);
        break;
    case End::Cancelled:
        parts << tr("Search cancelled: %1.").arg(runs);
        break;
    case End::Failed:
        parts << tr("Search stopped after %1: a step test failed.").arg(runs);
        break;
    case End::NothingToMeasure:
        parts << tr("Nothing to search: %1").arg(figuresText(outcome.baseline));
        break;
    }
    if (!outcome.found && (outcome.end == End::Done || outcome.end == End::OutOfTime))
        parts << tr("No gains settled within 10 % overshoot and 2 px; if the error grows, tick Reverse PD Control.");
    const QString original = gainsText(outcome.original);
    if (applied)
        parts << tr("Applied: the camera has %1 now.").arg(gainsText(best));
    else if (!outcome.restored)
        parts << tr("The camera's gains could not be put back to %1; reconnecting applies them.").arg(original);
    else if (offered && !(best == outcome.original))
        parts << tr("The camera has %1 until you apply the suggestion.").arg(original);
    else
        parts << tr("The camera has %1 again.").arg(original);
    return parts.join(QLatin1Char(' '));
}

void TuningView::showSuggestionApplied()
{
    setLabelText(searchLabel, outcomeText(lastOutcome, true));
}

void TuningView::showSearchOutcome(const GainSearch::Outcome &outcome)
{
    lastOutcome = outcome;
    if (outcome.found) {
        // The suggestion drawn last, over the runs tried around it, with its figures. It is one of
        // those runs: its earlier drawing goes, or the legend names it twice.
        const StepRun &best = outcome.best;
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                                  [&best](const Run &run) {
                                      return run.axis == best.axis && run.proportional == best.proportional
                                             && run.derivative == best.derivative && run.reversed == best.reversed
                                             && run.samples.size() == best.samples.size();
                                  }),
                   runs.end());
        addRun(best);
    }
    setLabelText(searchLabel, outcomeText(outcome));
    const bool offer = outcome.found && outcome.end != GainSearch::End::Failed && outcome.restored;
    suggestedAxis = outcome.axis;
    suggested = {outcome.best.proportional, outcome.best.derivative};
    applySuggestionButton->setVisible(offer);
    saveSuggestionButton->setVisible(offer);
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
    const StepFigures &f = run.figures;
    QStringList parts{runName(run) + QLatin1Char(':')};
    if (run.fillsFrame)
        return parts.join(QString()) + QLatin1Char(' ')
               + tr("nothing to measure: the target fills the frame, so its centre is the frame's whatever the "
                    "servo does. Narrow the thresholds to the target.");
    if (f.noStep)
        return parts.join(QString()) + QLatin1Char(' ')
               + tr("nothing to measure: the error never left the %1 px band around the centre. Park the servo "
                    "further off, or check that it turns the camera.")
                     .arg(number(StepCriteria().tolerance, 0));
    if (!f.settled && run.cutShort)
        parts << tr("stopped after %1 s, as it could not settle sooner than the best so far")
                     .arg(number(f.recordedSeconds, 1));
    else if (!f.settled && run.targetLost)
        parts << tr("did not settle (lost the target after %1 s)").arg(number(f.recordedSeconds, 1));
    else if (!f.settled && !run.samples.isEmpty())
        parts << tr("did not settle (still %1 px off after %2 s)")
                     .arg(number(f.endOffPixels, 0), number(f.recordedSeconds, 1));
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
    if (runs.size() > size_t(keptRuns))
        runs.erase(runs.begin());
    setLabelText(figuresLabel, figuresText(run));
    showRuns();
}

void TuningView::clearRuns()
{
    runs.clear();
    setLabelText(figuresLabel, QString());
    showRuns();
}

// Every kept run as its own graph, named after its gains; the axes fit them all.
void TuningView::showRuns()
{
    stepPlot->clearGraphs();
    double low = -5, high = 5, end = 1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run &run = runs[i];
        QCPGraph *graph = stepPlot->addGraph();
        graph->setName(runName(run));
        graph->setPen(QPen(runColours[i + size_t(keptRuns) - runs.size()], i + 1 == runs.size() ? 2 : 1));
        for (const StepSample &s : run.samples) {
            graph->addData(s.seconds, s.error);
            low = std::min(low, s.error);
            high = std::max(high, s.error);
            end = std::max(end, s.seconds);
        }
    }
    // Some room above and below the runs, so a run along the plot's edge still shows.
    const double margin = std::max(2.0, 0.08 * (high - low));
    stepPlot->xAxis->setRange(0, end);
    stepPlot->yAxis->setRange(low - margin, high + margin);
    stepPlot->replot();
}
