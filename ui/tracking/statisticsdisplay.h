#pragma once
// StatisticsDisplay: the statistics plot of the Tracking page. It shows either the colour
// statistics of an S packet as three box plots or a histogram of an H packet as bars, on the
// plottables the window made at start-up; nothing here allocates a plottable or a ticker. A
// histogram's x labels are thinned to every 2nd, 4th, 8th... bin whenever the plot's width or
// range leaves too little room for all of them (histogramlabels.h).

#include "trakeye_records.h"

#include <QFont>
#include <QMetaObject>

class QCPBars;
class QCPStatisticalBox;
class QCustomPlot;

class StatisticsDisplay
{
public:
    // The plot and the plottables the window made on it.
    struct Parts {
        QCustomPlot *plot;
        QCPStatisticalBox *redBox, *greenBox, *blueBox;
        QCPBars *histogramBars;
    };

    explicit StatisticsDisplay(const Parts &parts);
    // Not copied: once it shows a histogram, this one object follows the plot's layouts until it goes.
    StatisticsDisplay(const StatisticsDisplay &) = delete;
    StatisticsDisplay &operator=(const StatisticsDisplay &) = delete;
    ~StatisticsDisplay();

    // A channel's box: the normal distribution's 5 % and 95 % points as whiskers and its 25 % and
    // 75 % points as the box, from the mean and the standard deviation, kept within 0..255.
    struct Box {
        double minimum, lowerQuartile, median, upperQuartile, maximum;
    };
    static Box box(int mean, int median, int deviation);

    // Axis labels, ranges, ticks and grid for the boxes; dragging and zooming off.
    void setUpStatistics();
    void showStatistics(const Trakeye_statistics_data_t &data);

    // The same for a histogram of 2^binsIndex bins: the value axis starts at 0..1/bins.
    void setUpHistogram(int binsIndex);
    // `bins` holds 2^binsIndex values 0..255; `channel` 0, 1 or 2 colours the bars.
    void showHistogram(int channel, int binsIndex, const unsigned char *bins);

private:
    void setUpAxes(const char *xLabel, const char *yLabel, double yMaximum);
    void showTicks(int kind);
    // The labelling step the plot's present width and x range allow for `bins` bins.
    int labelStep(int bins);
    // After each layout of the plot: labels thinned anew when its width or range asks for it.
    void relabelAfterLayout();

    QCustomPlot *plot;
    QCPStatisticalBox *boxes[3];
    QCPBars *bars;
    int ticksShown = -1; // the x ticks now on the ticker: 0 the three boxes, N a histogram of N bins
    int labelsStep = 1;  // a histogram's labelling step now on the ticker
    QMetaObject::Connection relabelling; // to the plot's layouts, made by the object that shows a histogram
    // The widest histogram label along the axis and the room kept on either side of it, measured
    // for this many bins in this tick font and rotation: once, not at each drawing.
    struct LabelWidth {
        int bins = 0;
        QFont font;
        double rotation = 0;
        double widest = 0, gap = 0;
    } labelWidth;
};
