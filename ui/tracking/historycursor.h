#pragma once
// HistoryCursor: the history plot's crosshair. While the mouse is over the plot's axis rect, two
// lines cross at the pointer, tags on the axes give the time and the values under it (the left
// axis's, and the pixel count's on the right axis while it is shown), and a dot marks each shown
// series' packet at that time. It lives on a layer of its own that is drawn without the rest of
// the plot, so following the mouse costs no redrawing of the lines.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

class QCPAxis;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QCPLayer;
class QCustomPlot;

class HistoryCursor
{
public:
    struct Marker {
        double seconds;
        double value;
        QCPAxis *valueAxis;
        QColor colour;
    };

    explicit HistoryCursor(QCustomPlot *plot);

    // The pointer's place in the plot's pixels, shown by the next follow().
    void moveTo(const QPoint &pointer);
    // Crosses at the pointer with a dot for each marker, also after the plot's axes moved (new
    // packets, another range). Drawn at once unless the whole plot is about to be.
    void follow(const QList<Marker> &markers, bool draw = true);
    void hide();
    bool isShown() const { return shown; }
    QPoint pointer() const { return where; }

    // What the tags and dots show, for the tests.
    QString timeText() const;
    QString valueText() const;
    QString pixelsText() const; // empty while the pixel axis is hidden
    QList<QPointF> markerPoints() const; // in the plot's pixels

    // Takes its items out of a drawing (an export) and back.
    void setInDrawing(bool on);

private:
    void hideItems();

    QCustomPlot *plot;
    QCPLayer *layer;
    QCPItemStraightLine *vertical, *horizontal;
    QCPItemText *timeTag, *valueTag, *pixelsTag;
    QList<QCPItemTracer *> dots; // as many as the last markers, the rest hidden
    bool shown = false;
    QPoint where;
};
