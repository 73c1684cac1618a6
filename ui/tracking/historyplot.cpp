#include "historyplot.h"

#include "historycursor.h"
#include "historyexport.h"

#include "imagefiles.h"
#include "windowsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {
struct SeriesLook {
    const char *name;
    Qt::GlobalColor colour;
};
// In the order of PacketHistory::Series. Every series starts shown.
const SeriesLook seriesLooks[PacketHistory::SeriesCount] = {
    {QT_TRANSLATE_NOOP("HistoryPlot", "Centroid X"), Qt::darkCyan},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Centroid Y"), Qt::darkMagenta},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Pixels"), Qt::black},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Confidence"), Qt::darkYellow},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Red Mean"), Qt::red},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Green Mean"), Qt::darkGreen},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Blue Mean"), Qt::blue},
};

struct WidthChoice {
    const char *name;
    double seconds; // 0: everything
};
// The index in this table is also the index in the combo box and the value of Width, so all three
// must keep the same order.
const WidthChoice widthChoices[] = {
    {QT_TRANSLATE_NOOP("HistoryPlot", "10 s"), 10},
    {QT_TRANSLATE_NOOP("HistoryPlot", "60 s"), 60},
    {QT_TRANSLATE_NOOP("HistoryPlot", "Everything"), 0},
};

// A width typed into the box: at least this, at most the history kept.
constexpr double shortestWidth = 0.1;

// The fixed y limits the plot starts with: the range of the camera's colour values.
constexpr double defaultLow = 0, defaultHigh = 255;
constexpr double valueLimit = 1e6;

QString seriesName(int series)
{
    return QCoreApplication::translate("HistoryPlot", seriesLooks[series].name);
}

// A y range that shows values from low to high with a little room; a flat line gets a unit band.
QCPRange paddedRange(double low, double high)
{
    // Keeps the range from collapsing to zero height: a constant 10 is shown from 9 to 11.
    if (high - low < 1) {
        const double middle = (low + high) / 2;
        return QCPRange(middle - 1, middle + 1);
    }
    // 0 to 100 becomes -5 to 105.
    const double room = (high - low) * 0.05;
    return QCPRange(low - room, high + room);
}
} // namespace

HistoryPlot::HistoryPlot(QWidget *parent)
    : QWidget(parent), throttle(this, [this] { redraw(); })
{
    makeControls();
    makePlot();
    makeConnections();
    setLiveRange(); // drawn on the plot's first resize, when it first comes into view
}

HistoryPlot::~HistoryPlot() = default;

void HistoryPlot::makeControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *seriesRow = new QHBoxLayout;
    for (int s = 0; s < PacketHistory::SeriesCount; ++s) {
        seriesBoxes[s] = new QCheckBox(seriesName(s), this);
        seriesBoxes[s]->setObjectName(QStringLiteral("historySeriesCheckBox%1").arg(s));
        seriesBoxes[s]->setChecked(true);
        QPalette palette = seriesBoxes[s]->palette();
        palette.setColor(QPalette::WindowText, seriesLooks[s].colour);
        seriesBoxes[s]->setPalette(palette);
        seriesRow->addWidget(seriesBoxes[s]);
    }
    seriesRow->addStretch();
    layout->addLayout(seriesRow);

    auto *viewRow = new QHBoxLayout;
    pauseButton = new QPushButton(tr("Pause"), this);
    pauseButton->setObjectName(QStringLiteral("historyPauseButton"));
    pauseButton->setCheckable(true);
    widthBox = new QComboBox(this);
    widthBox->setObjectName(QStringLiteral("historyWidthComboBox"));
    for (const WidthChoice &choice : widthChoices)
        widthBox->addItem(tr(choice.name));
    // Besides the list, any number of seconds typed and Enter.
    widthBox->setEditable(true);
    widthBox->setInsertPolicy(QComboBox::NoInsert);
    widthBox->setToolTip(tr("The seconds the plot shows: choose, or type a number and press Enter"));
    autoscaleBox = new QCheckBox(tr("Autoscale"), this);
    autoscaleBox->setObjectName(QStringLiteral("historyAutoscaleCheckBox"));
    autoscaleBox->setChecked(autoscale);
    lowBox = new QDoubleSpinBox(this);
    lowBox->setObjectName(QStringLiteral("historyMinimumSpinBox"));
    highBox = new QDoubleSpinBox(this);
    highBox->setObjectName(QStringLiteral("historyMaximumSpinBox"));
    for (QDoubleSpinBox *box : {lowBox, highBox}) {
        box->setRange(-valueLimit, valueLimit);
        box->setDecimals(1);
        box->setEnabled(!autoscale);
    }
    lowBox->setValue(defaultLow);
    highBox->setValue(defaultHigh);
    lowBox->setPrefix(tr("from "));
    highBox->setPrefix(tr("to "));
    exportButton = new QPushButton(tr("Export..."), this);
    exportButton->setObjectName(QStringLiteral("historyExportButton"));
    readoutLabel = new QLabel(this);
    readoutLabel->setObjectName(QStringLiteral("historyReadout"));
    readoutLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    viewRow->addWidget(pauseButton);
    viewRow->addWidget(new QLabel(tr("Window:"), this));
    viewRow->addWidget(widthBox);
    viewRow->addWidget(autoscaleBox);
    viewRow->addWidget(lowBox);
    viewRow->addWidget(highBox);
    viewRow->addWidget(exportButton);
    viewRow->addWidget(readoutLabel, 1);
    layout->addLayout(viewRow);
}

void HistoryPlot::makePlot()
{
    customPlot = new QCustomPlot(this);
    customPlot->setObjectName(QStringLiteral("historyPlot"));
    customPlot->setMinimumHeight(150);
    customPlot->setMouseTracking(true); // the read-out follows the pointer without a button held
    customPlot->setNotAntialiasedElements(QCP::aeAll); // many points a refresh: plain lines draw fastest
    customPlot->xAxis->setLabel(tr("Seconds"));
    customPlot->yAxis->setLabel(tr("Value"));
    customPlot->yAxis2->setLabel(tr("Pixels"));
    customPlot->yAxis2->setVisible(true);
    customPlot->yAxis2->setRange(0, 160 * 120);
    customPlot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    customPlot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    customPlot->setInteraction(QCP::iRangeDrag, true);
    customPlot->setInteraction(QCP::iRangeZoom, true);
    // The legend is drawn in exported pictures only, in a row below the plot (the series' boxes
    // say on screen what each colour is).
    customPlot->axisRect()->insetLayout()->take(customPlot->legend);
    customPlot->legend->setVisible(false);
    customPlot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    customPlot->legend->setBorderPen(Qt::NoPen);
    customPlot->setAutoAddPlottableToLegend(false);
    for (int s = 0; s < PacketHistory::SeriesCount; ++s) {
        QCPAxis *valueAxis = s == PacketHistory::Pixels ? customPlot->yAxis2 : customPlot->yAxis;
        graphs[s] = customPlot->addGraph(customPlot->xAxis, valueAxis);
        graphs[s]->setName(seriesName(s));
        graphs[s]->setPen(QPen(seriesLooks[s].colour));
        graphs[s]->setAdaptiveSampling(false); // the history hands it two points a column at most
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(customPlot, 1);
    crosshair = std::make_unique<HistoryCursor>(customPlot);
    customPlot->installEventFilter(this); // the mouse leaving takes the read-out away
}

void HistoryPlot::makeConnections()
{
    for (int s = 0; s < PacketHistory::SeriesCount; ++s)
        connect(seriesBoxes[s], &QCheckBox::toggled, this,
                [this, s](bool shown) { setSeriesShown(PacketHistory::Series(s), shown); });
    connect(pauseButton, &QPushButton::clicked, this, &HistoryPlot::setPaused);
    connect(widthBox, &QComboBox::activated, this, [this](int index) { setWidth(Width(index)); });
    connect(widthBox->lineEdit(), &QLineEdit::returnPressed, this, &HistoryPlot::widthTyped);
    connect(autoscaleBox, &QCheckBox::toggled, this, &HistoryPlot::setAutoscale);
    connect(lowBox, &QDoubleSpinBox::valueChanged, this, [this] { setFixedLimits(lowBox->value(), highBox->value()); });
    connect(highBox, &QDoubleSpinBox::valueChanged, this, [this] { setFixedLimits(lowBox->value(), highBox->value()); });
    connect(exportButton, &QPushButton::clicked, this, &HistoryPlot::exportHistory);
    connect(customPlot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &HistoryPlot::userMovedView);
    connect(customPlot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] {
        if (!settingView)
            yMovedByUser = true;
        userMovedView();
    });
    connect(customPlot, &QCustomPlot::mouseDoubleClick, this, &HistoryPlot::resetView);
    connect(customPlot, &QCustomPlot::mouseMove, this, &HistoryPlot::showReadout);
}

void HistoryPlot::addTrackingPacket(double seconds, const Trakeye_tracking_data_t &data)
{
    // Stored even while paused, so nothing is missing from the curves after resuming.
    packets.addTracking(seconds, data);
    if (!paused)
        throttle.request();
}

void HistoryPlot::addStatisticsPacket(double seconds, const Trakeye_statistics_data_t &data)
{
    packets.addStatistics(seconds, data);
    if (!paused)
        throttle.request();
}

// Clears before the clock restarts, so times counted from zero never follow those of an earlier
// stream.
void HistoryPlot::streamStarted()
{
    clearHistory();
    streamClock.start();
}

double HistoryPlot::streamSeconds() const
{
    // Before the first stream the clock is not valid, and the time is 0.
    return streamClock.isValid() ? double(streamClock.nsecsElapsed()) / 1e9 : 0.0;
}

void HistoryPlot::clearHistory()
{
    packets.clear();
    pausedAt = 0;
    // A pause caused by moving the view ends here; one set with the button stays, with the view
    // moved back to the start.
    if (paused)
        resetView(); // nothing stays to look at
    else
        throttle.request();
}

void HistoryPlot::flush()
{
    throttle.flush();
}

void HistoryPlot::setPaused(bool on)
{
    if (on == paused)
        return;
    paused = on;
    pausedByView = false;
    pausedAt = packets.lastSeconds();
    pauseButton->setChecked(on);
    pauseButton->setText(on ? tr("Resume") : tr("Pause"));
    if (!on)
        throttle.request();
}

void HistoryPlot::setWidth(Width newWidth)
{
    setWidthSeconds(widthChoices[int(newWidth)].seconds);
}

void HistoryPlot::setWidthSeconds(double seconds)
{
    windowSeconds = seconds <= 0 ? 0 : std::clamp(seconds, shortestWidth, PacketHistory::keptSeconds);
    showWidth();
    resetView();
}

// The box shows the width: a choice of the list as itself, another as its seconds.
void HistoryPlot::showWidth()
{
    const QSignalBlocker blocker(widthBox);
    for (int i = 0; i < int(std::size(widthChoices)); ++i)
        if (widthChoices[i].seconds == windowSeconds) {
            widthBox->setCurrentIndex(i);
            widthBox->setEditText(widthBox->itemText(i));
            return;
        }
    widthBox->setEditText(tr("%1 s").arg(QLocale().toString(windowSeconds, 'g', 6)));
}

// "25", "25 s", "7.5 s" (in the user's locale) or a choice's own text; anything else leaves the
// width as it was.
void HistoryPlot::widthTyped()
{
    QString text = widthBox->currentText().trimmed();
    for (int i = 0; i < int(std::size(widthChoices)); ++i)
        if (text.compare(widthBox->itemText(i), Qt::CaseInsensitive) == 0) {
            setWidthSeconds(widthChoices[i].seconds);
            return;
        }
    if (text.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        text = text.chopped(1).trimmed();
    bool ok = false;
    double seconds = QLocale().toDouble(text, &ok);
    if (!ok)
        seconds = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(seconds) && seconds > 0)
        setWidthSeconds(seconds);
    else
        showWidth();
}

void HistoryPlot::setAutoscale(bool on)
{
    autoscale = on;
    autoscaleBox->setChecked(on);
    lowBox->setEnabled(!on);
    highBox->setEnabled(!on);
    // Also forgets a vertical drag, so autoscale or the fixed limits take effect at once.
    resetView();
}

void HistoryPlot::setFixedLimits(double low, double high)
{
    // Without the blockers, setting the low box would call this method again with the new low
    // limit and the old high one.
    const QSignalBlocker blockLow(lowBox), blockHigh(highBox);
    lowBox->setValue(low);
    highBox->setValue(high);
    // While autoscale is on the limits are only kept in the boxes, for when it is switched off.
    if (!autoscale)
        resetView();
}

void HistoryPlot::setSeriesShown(PacketHistory::Series series, bool shown)
{
    // Keeps the box in step when the call comes from code; setting an unchanged state emits
    // nothing, so the call through toggled ends there.
    seriesBoxes[series]->setChecked(shown);
    graphs[series]->setVisible(shown);
    if (series == PacketHistory::Pixels)
        customPlot->yAxis2->setVisible(shown);
    throttle.request();
}

// The span the plot shows when it follows the packets: the chosen width ending at the newest
// packet (at the pause, while paused), from 0 while the stream is younger than that.
void HistoryPlot::liveRange(double *from, double *to) const
{
    const double newest = paused ? pausedAt : packets.lastSeconds();
    const double seconds = windowSeconds;
    if (seconds > 0) {
        *to = std::max(newest, seconds);
        *from = *to - seconds;
    } else {
        *from = packets.firstSeconds();
        *to = std::max(newest, *from + 1);
    }
}

void HistoryPlot::resetView()
{
    if (pausedByView)
        setPaused(false);
    setLiveRange();
    // Drawn at once (the throttle keeps it while the plot is out of view).
    throttle.request();
    throttle.flush();
}

void HistoryPlot::setLiveRange()
{
    double from = 0, to = 0;
    liveRange(&from, &to);
    settingView = true;
    yMovedByUser = false;
    customPlot->xAxis->setRange(from, to);
    if (!autoscale)
        customPlot->yAxis->setRange(lowBox->value(), std::max(highBox->value(), lowBox->value() + 0.1));
    settingView = false;
}

// A drag or a zoom of the user's stops the plot where the user put it, until the view is reset.
void HistoryPlot::userMovedView()
{
    // The axes emit rangeChanged for the code's own changes as well, and those must not pause the
    // plot.
    if (settingView)
        return;
    if (!paused) {
        setPaused(true);
        // Has to follow setPaused(), which clears the flag.
        pausedByView = true;
    }
    // Needed also when already paused, because the points are fetched for the visible range only.
    throttle.request();
}

void HistoryPlot::redraw()
{
    settingView = true;
    if (!paused) {
        double from = 0, to = 0;
        liveRange(&from, &to);
        customPlot->xAxis->setRange(from, to);
    }
    const QCPRange x = customPlot->xAxis->range();
    const int columns = std::max(customPlot->axisRect()->width(), 1);
    double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY}; // left axis, pixels axis
    QVector<QPointF> points;
    QVector<QCPGraphData> data;
    for (int s = 0; s < PacketHistory::SeriesCount; ++s) {
        if (!graphs[s]->visible())
            continue;
        const int axis = s == PacketHistory::Pixels ? 1 : 0;
        packets.points(PacketHistory::Series(s), x.lower, x.upper, columns, &points, &low[axis], &high[axis]);
        data.resize(points.size());
        for (qsizetype i = 0; i < points.size(); ++i)
            data[i] = QCPGraphData(points[i].x(), points[i].y());
        graphs[s]->data()->set(data, true);
    }
    // Autoscale fits the visible values; otherwise the user's limits, or where the user dragged.
    if (autoscale && !yMovedByUser && std::isfinite(low[0]))
        customPlot->yAxis->setRange(paddedRange(low[0], high[0]));
    if (std::isfinite(low[1]))
        customPlot->yAxis2->setRange(paddedRange(std::min(low[1], 0.0), high[1]));
    settingView = false;
    if (crosshair->isShown())
        showCursor(false); // the values under a pointer that stayed, on the new drawing
    customPlot->replot();
}

QString HistoryPlot::readout(double seconds) const
{
    QStringList parts{tr("%1 s").arg(QLocale().toString(seconds, 'f', 2))};
    for (int s = 0; s < PacketHistory::SeriesCount; ++s) {
        const auto series = PacketHistory::Series(s);
        if (!graphs[s]->visible())
            continue;
        // A shown series whose kind has no sample for this time is left out of the text.
        if (const PacketHistory::Sample *sample = packets.at(PacketHistory::kindOf(series), seconds))
            parts << tr("%1 %2").arg(seriesName(s), QLocale().toString(sample->values[size_t(PacketHistory::fieldOf(series))]));
    }
    return parts.join(QStringLiteral(", "));
}

void HistoryPlot::showReadout(QMouseEvent *event)
{
    if (!customPlot->axisRect()->rect().contains(event->pos())) {
        hideReadout();
        return;
    }
    crosshair->moveTo(event->pos());
    showCursor();
}

// The read-out and the crosshair's dots for the time under the pointer.
void HistoryPlot::showCursor(bool draw)
{
    const double seconds = customPlot->xAxis->pixelToCoord(crosshair->pointer().x());
    QList<HistoryCursor::Marker> markers;
    for (int s = 0; s < PacketHistory::SeriesCount; ++s) {
        const auto series = PacketHistory::Series(s);
        if (!graphs[s]->visible())
            continue;
        if (const PacketHistory::Sample *sample = packets.at(PacketHistory::kindOf(series), seconds))
            markers.append({sample->seconds, double(sample->values[size_t(PacketHistory::fieldOf(series))]),
                            graphs[s]->valueAxis(), seriesLooks[s].colour});
    }
    crosshair->follow(markers, draw);
    readoutLabel->setText(readout(seconds));
}

void HistoryPlot::hideReadout()
{
    readoutLabel->clear();
    if (crosshair->isShown())
        crosshair->hide();
}

bool HistoryPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == customPlot && event->type() == QEvent::Leave)
        hideReadout();
    return QWidget::eventFilter(watched, event);
}

bool HistoryPlot::exportVisible(const QString &fileName, QString *error)
{
    // One drawing of what the plot holds now (a drawing that waits for the refresh is this one),
    // also when the plot is not in view.
    if (isVisible()) {
        throttle.request();
        throttle.flush();
    } else {
        redraw();
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool written = false;
    const historyexport::Plot shown{customPlot, graphs, crosshair.get()};
    if (suffix == QLatin1String("png"))
        written = historyexport::writePng(fileName, shown);
    else if (suffix == QLatin1String("svg"))
        written = historyexport::writeSvg(fileName, shown, tr("Tracking history"));
    else if (suffix == QLatin1String("csv"))
        written = historyexport::writeCsv(fileName, shown, packets);
    else {
        *error = tr("Choose a file name ending in .png, .svg or .csv.");
        return false;
    }
    if (!written)
        *error = tr("%1 could not be written.").arg(QDir::toNativeSeparators(fileName));
    return written;
}

void HistoryPlot::exportHistory()
{
    QString fileName = askSaveImageFile(this, tr("Export History"), WindowSettings::fileDialogFolder(QDir::homePath()),
                                        tr("PNG Image (*.png);;SVG Image (*.svg);;CSV Table (*.csv)"));
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    QString error;
    if (!exportVisible(fileName, &error))
        QMessageBox::critical(this, tr("Export History Error"), error, QMessageBox::Ok);
}
