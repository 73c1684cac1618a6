#include "historycursor.h"

#include <QLocale>
#include <qcustomplot.h>

namespace {
const QColor lineColour(90, 90, 90);
const QColor tagBrush(255, 250, 205);

QCPItemText *makeTag(QCustomPlot *plot, Qt::Alignment alignment)
{
    auto *tag = new QCPItemText(plot);
    tag->position->setType(QCPItemPosition::ptAbsolute);
    tag->setPositionAlignment(alignment);
    tag->setPadding(QMargins(3, 1, 3, 1));
    tag->setPen(QPen(lineColour));
    tag->setBrush(tagBrush);
    return tag;
}
} // namespace

HistoryCursor::HistoryCursor(QCustomPlot *plot) : plot(plot)
{
    const QString name = QStringLiteral("cursor");
    plot->addLayer(name, plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    layer = plot->layer(name);
    layer->setMode(QCPLayer::lmBuffered);
    QCPLayer *previous = plot->currentLayer();
    plot->setCurrentLayer(layer);
    vertical = new QCPItemStraightLine(plot);
    horizontal = new QCPItemStraightLine(plot);
    for (QCPItemStraightLine *line : {vertical, horizontal}) {
        line->setPen(QPen(lineColour, 0, Qt::DashLine));
        line->point1->setType(QCPItemPosition::ptAbsolute);
        line->point2->setType(QCPItemPosition::ptAbsolute);
    }
    // Inside the axis rect, against its axes, clear of the tick labels and the axis labels.
    timeTag = makeTag(plot, Qt::AlignHCenter | Qt::AlignBottom);
    valueTag = makeTag(plot, Qt::AlignLeft | Qt::AlignVCenter);
    pixelsTag = makeTag(plot, Qt::AlignRight | Qt::AlignVCenter);
    plot->setCurrentLayer(previous);
    hideItems(); // the plot draws them hidden the first time it draws: no drawing here
}

void HistoryCursor::moveTo(const QPoint &pointer)
{
    where = pointer;
    shown = true;
}

void HistoryCursor::follow(const QList<Marker> &markers, bool draw)
{
    if (!shown)
        return;
    const QRect area = plot->axisRect()->rect();
    const QLocale locale;
    vertical->point1->setCoords(where.x(), area.top());
    vertical->point2->setCoords(where.x(), area.bottom());
    horizontal->point1->setCoords(area.left(), where.y());
    horizontal->point2->setCoords(area.right(), where.y());
    timeTag->position->setCoords(where.x(), area.bottom() - 1);
    timeTag->setText(QStringLiteral("%1 s").arg(locale.toString(plot->xAxis->pixelToCoord(where.x()), 'f', 2)));
    valueTag->position->setCoords(area.left() + 1, where.y());
    valueTag->setText(locale.toString(plot->yAxis->pixelToCoord(where.y()), 'f', 1));
    pixelsTag->position->setCoords(area.right() - 1, where.y());
    pixelsTag->setText(locale.toString(qRound(plot->yAxis2->pixelToCoord(where.y()))));
    for (QCPAbstractItem *item : std::initializer_list<QCPAbstractItem *>{vertical, horizontal, timeTag, valueTag})
        item->setVisible(true);
    pixelsTag->setVisible(plot->yAxis2->visible());

    QCPLayer *previous = plot->currentLayer();
    plot->setCurrentLayer(layer);
    while (dots.size() < markers.size()) {
        auto *dot = new QCPItemTracer(plot);
        dot->setStyle(QCPItemTracer::tsCircle);
        dot->setSize(7);
        dots << dot;
    }
    plot->setCurrentLayer(previous);
    for (qsizetype i = 0; i < dots.size(); ++i) {
        QCPItemTracer *dot = dots[i];
        dot->setVisible(i < markers.size());
        if (i >= markers.size())
            continue;
        const Marker &marker = markers[i];
        dot->position->setAxes(plot->xAxis, marker.valueAxis);
        dot->position->setCoords(marker.seconds, marker.value);
        dot->setPen(QPen(marker.colour, 1.5));
        dot->setBrush(Qt::white);
    }
    if (draw)
        layer->replot();
}

void HistoryCursor::hide()
{
    hideItems();
    layer->replot();
}

void HistoryCursor::hideItems()
{
    shown = false;
    for (QCPAbstractItem *item : std::initializer_list<QCPAbstractItem *>{vertical, horizontal, timeTag, valueTag, pixelsTag})
        item->setVisible(false);
    for (QCPItemTracer *dot : dots)
        dot->setVisible(false);
}

void HistoryCursor::setInDrawing(bool on)
{
    layer->setVisible(on);
}

QString HistoryCursor::timeText() const
{
    return shown ? timeTag->text() : QString();
}

QString HistoryCursor::valueText() const
{
    return shown ? valueTag->text() : QString();
}

QString HistoryCursor::pixelsText() const
{
    return shown && pixelsTag->visible() ? pixelsTag->text() : QString();
}

QList<QPointF> HistoryCursor::markerPoints() const
{
    QList<QPointF> points;
    for (QCPItemTracer *dot : dots)
        if (dot->visible())
            points << dot->position->pixelPosition();
    return points;
}
