#pragma once
// StreamViews: the Tracking page's two live views and how they look. The 160 x 120 tracking view
// (its scene, picture item and pixmap) and the statistics plot with its three boxes and the
// histogram bars, styled once; StreamDisplay draws into them, at most once a display refresh.
// The views' reset and the plot's axis background (active while the page has a camera or a
// replay) are here too.

#include <QPixmap>

class QCPBars;
class QCPStatisticalBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QWidget;
class StreamDisplay;
class Ui_MainWindow;

class StreamViews
{
public:
    // `window` holds the views; `rateLabel` is the status bar's packet rate.
    StreamViews(Ui_MainWindow *form, QWidget *window, QLabel *rateLabel);
    ~StreamViews();
    StreamViews(const StreamViews &) = delete;
    StreamViews &operator=(const StreamViews &) = delete;

    StreamDisplay *display() const { return drawing; }
    // The plot without data, axes or interaction, and the tracking view empty.
    void reset();
    // The plot's axis background: the palette's Base colour, Active or Disabled.
    void setAxisBackground(bool active);
    void fitView(); // the tracking view fitted to its scene
    // After a stream or replay drew the plot, it can be dragged and zoomed.
    void allowPlotInteraction();

private:
    void styleThePlot();

    Ui_MainWindow *ui;
    QGraphicsScene *trackingScene = nullptr;
    QGraphicsPixmapItem *trackingItem = nullptr;
    QPixmap trackingPixmap;
    QCPStatisticalBox *redBox = nullptr; // the plottables belong to the plot
    QCPStatisticalBox *greenBox = nullptr;
    QCPStatisticalBox *blueBox = nullptr;
    QCPBars *bars = nullptr;
    StreamDisplay *drawing = nullptr;
};
