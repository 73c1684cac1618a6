#pragma once
// TuningView: the servo tuning workbench of the Tracking page. Its left plot shows the tracking
// error live, the centroid's distance from the centre of the 160 x 120 tracking image in x (pan)
// and y (tilt), while automatic pan or tilt is on and a tracking stream runs. Its right plot
// overlays the last five step test runs, each labelled with its gains, and the figures of the
// latest run read below it. The Step Test button, its axis and its offset are here too; what a
// run does is StepTest's. Below them, Suggest Gains with its time limit, the search's progress and
// its outcome, with Apply and Save as Preset for the gains it suggests; the search is GainSearch's.

#include "gainsearch.h"
#include "refreshthrottle.h"
#include "stepresponse.h"
#include "trakeye_records.h"

#include <QWidget>

class QComboBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

class TuningView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int keptRuns = 5;
    static constexpr double liveSeconds = 10;

    using Run = StepRun;

    explicit TuningView(QWidget *parent = nullptr);

    // The live error: shown while `on`; fed with every tracking packet (lost ones leave a gap).
    void setLive(bool on);
    bool isLive() const { return live; }
    void addTrackingPacket(double seconds, const Trakeye_tracking_data_t &data);
    void clearLive();
    void flush();

    QPushButton *stepTestButton() const { return stepButton; }
    int stepAxis() const;   // 0 pan, 1 tilt
    int stepOffset() const; // microseconds from the centre, either way
    void setStepRunning(bool running);

    QPushButton *suggestGainsButton() const { return suggestButton; }
    double searchSeconds() const; // the search's time limit, kept in the settings file
    void setSearchRunning(bool running);
    void showSearchProgress(const GainSearch::Progress &progress);
    void showSearchOutcome(const GainSearch::Outcome &outcome);
    void showSuggestionApplied();
    // `applied`: the suggestion has been applied since.
    static QString outcomeText(const GainSearch::Outcome &outcome, bool applied = false);
    static QString gainsText(const PdGains &gains);
    static QString runsText(int runs);

    void addRun(const Run &run); // plotted, the oldest beyond five dropped, its figures shown
    void clearRuns();
    int runCount() const { return int(runs.size()); }
    const Run &run(int index) const { return runs[size_t(index)]; }
    static QString figuresText(const Run &run);
    static QString runName(const Run &run);
    QCustomPlot *errorPlot() const { return livePlot; }
    int liveDrawings() const { return liveThrottle.drawings(); }
    QCustomPlot *runsPlot() const { return stepPlot; }

signals:
    void stepTestClicked();
    void suggestGainsClicked();
    // The suggested gains of the last search, for the axis.
    void applySuggestionClicked(int axis, const PdGains &gains);
    void saveSuggestionClicked(int axis, const PdGains &gains);

private:
    void makeWidgets();
    void makeSearchRow(QLayout *layout);
    void drawLive();
    void showRuns();

    bool live = false;
    QStackedWidget *liveStack = nullptr; // the live plot, or a note on when it shows
    QCustomPlot *livePlot = nullptr;
    QCPGraph *liveGraphs[2] = {};
    RefreshThrottle liveThrottle;
    double newest = 0;

    QCustomPlot *stepPlot = nullptr;
    std::vector<Run> runs;
    QLabel *figuresLabel = nullptr;
    QComboBox *axisBox = nullptr;
    QSpinBox *offsetBox = nullptr;
    QPushButton *stepButton = nullptr;
    QPushButton *clearButton = nullptr;

    bool searching = false;
    QPushButton *suggestButton = nullptr;
    QSpinBox *searchSecondsBox = nullptr;
    QLabel *searchLabel = nullptr;
    QPushButton *applySuggestionButton = nullptr;
    QPushButton *saveSuggestionButton = nullptr;
    int suggestedAxis = 0;
    PdGains suggested;
    GainSearch::Outcome lastOutcome;
};
