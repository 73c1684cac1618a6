#pragma once
// HistoryPlot: the Tracking page's plot over time. It keeps every packet it is handed in a
// PacketHistory and plots the chosen series against seconds since the stream started: the
// tracking packets' centroid, pixel count (on the right axis) and confidence, the statistics
// packets' three means.
//
// The plot follows the newest packet over a window of 10 s, 60 s, the whole history or any number
// of seconds typed, drawn at most once a display refresh. Pause (or dragging or zooming the plot)
// stops it moving while packets are still kept, and the button reads Resume; a double-click puts
// the view back (and lets a plot that a drag stopped move again). The y axis fits the visible
// values or keeps the limits the user set. Hovering shows a crosshair (HistoryCursor) and the time
// and the values there, until the mouse leaves; Export writes the visible span as a PNG or SVG
// picture with a legend of the series shown, or as a CSV table.

#include "packethistory.h"
#include "refreshthrottle.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QCPGraph;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class HistoryCursor;

class HistoryPlot : public QWidget
{
    Q_OBJECT
public:
    enum class Width { TenSeconds, SixtySeconds, Everything };

    explicit HistoryPlot(QWidget *parent = nullptr);
    ~HistoryPlot() override;

    // Feeding: a packet with its time in seconds since its stream started. A new stream starts
    // with streamStarted(), which empties the history and starts the clock of streamSeconds().
    void addTrackingPacket(double seconds, const Trakeye_tracking_data_t &data);
    void addStatisticsPacket(double seconds, const Trakeye_statistics_data_t &data);
    void streamStarted();
    double streamSeconds() const;
    void clearHistory();
    void flush(); // draws now what waits for the next refresh

    const PacketHistory &history() const { return packets; }
    QCustomPlot *plot() const { return customPlot; }
    int drawings() const { return throttle.drawings(); }

    void setPaused(bool paused);
    bool isPaused() const { return paused; }
    void setWidth(Width width);
    // Any width in seconds (0: everything), as typed into the width box.
    void setWidthSeconds(double seconds);
    double widthSeconds() const { return windowSeconds; }
    void setAutoscale(bool on);
    void setFixedLimits(double low, double high);
    void setSeriesShown(PacketHistory::Series series, bool shown);
    void resetView();

    // The hover read-out's text for a time on the x axis.
    QString readout(double seconds) const;
    const HistoryCursor &cursor() const { return *crosshair; }
    // Writes the visible span to the file, as its suffix says (png, svg or csv). False, with the
    // reason, when it fails; an earlier file of that name is then left as it was.
    bool exportVisible(const QString &fileName, QString *error);

public slots:
    void exportHistory(); // asks for a file and exports to it

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeControls();
    void makePlot();
    void makeConnections();
    void redraw(); // once a refresh, through the throttle; while out of view only noted
    void liveRange(double *from, double *to) const;
    void setLiveRange(); // the axes at the live view's range, without drawing
    void userMovedView();
    void showReadout(QMouseEvent *event);
    void hideReadout();
    void showCursor(bool draw = true);
    void widthTyped();
    void showWidth();

    PacketHistory packets;
    QElapsedTimer streamClock;
    RefreshThrottle throttle;
    bool paused = false;
    bool pausedByView = false; // by a drag or zoom, not by Pause: a reset lets the plot move again
    double pausedAt = 0; // the newest time when the plot stopped moving
    double windowSeconds = 10; // 0: everything
    bool autoscale = true;
    bool settingView = false;  // the plot's own range changes, not the user's
    bool yMovedByUser = false; // the user dragged or zoomed the y axis: autoscale waits for a reset

    QCustomPlot *customPlot = nullptr;
    QCPGraph *graphs[PacketHistory::SeriesCount] = {};
    QCheckBox *seriesBoxes[PacketHistory::SeriesCount] = {};
    QPushButton *pauseButton = nullptr;
    QComboBox *widthBox = nullptr;
    QCheckBox *autoscaleBox = nullptr;
    QDoubleSpinBox *lowBox = nullptr, *highBox = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *readoutLabel = nullptr;
    std::unique_ptr<HistoryCursor> crosshair;
};
