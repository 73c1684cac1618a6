#pragma once
// GainSearch: suggests gains for one axis by a bounded series of step tests. GainPlan chooses the
// gains of each run; StepTest runs it as one of a series, so the camera's state is noted once and
// put back once, and gains to try reach the camera without becoming the user's. Each run is cut
// short once it can no longer beat the best so far, and the series stops when the plan has run
// its course, when the next run would not fit into the time given, at Cancel, or at a failed run
// (a refused command, a pulled cable). However it ends, the camera gets its original gains back
// where the port still allows, and the outcome says whether it did.

#include "gainplan.h"
#include "steptest.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class GainSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultSeconds = 60;

    enum class End { Done, OutOfTime, Cancelled, Failed, NothingToMeasure };
    struct Outcome {
        End end = End::Done;
        int axis = 0;
        PdGains original;      // the gains before the search
        bool restored = false; // the camera is back as it was, the original gains included
        bool found = false;    // a run met the limits: `best` holds it
        StepRun best;
        StepRun baseline; // the run of the original gains, when it ran its course
        int runs = 0;
        double seconds = 0;
    };
    struct Progress {
        int runs = 0;
        double seconds = 0, budgetSeconds = 0;
        bool found = false;
        StepRun best;
    };

    explicit GainSearch(StepTest *test, QObject *parent = nullptr);
    ~GainSearch() override;

    bool isRunning() const { return running; }
    // Searches the axis's gains from step tests `offset` us off the centre, for at most `seconds`;
    // `original` are the gains the camera has now (the first run, the mark to beat).
    void start(int axis, int offset, const PdGains &original, double seconds);
    void cancel();

signals:
    void runningChanged(bool running);
    void progressed(const GainSearch::Progress &progress);
    void finished(const GainSearch::Outcome &outcome);

private:
    void runRecorded(const StepTest::Result &result);
    void runEnded(StepTest::End end);
    void afterRun();
    void startNext();
    void stop(End end);

    StepTest *test;
    std::unique_ptr<GainPlan> plan;
    bool running = false;
    bool cancelRequested = false;
    int offset = 0;
    double budgetSeconds = defaultSeconds;
    QElapsedTimer clock;
    PdGains trying;
    StepTest::End lastEnd = StepTest::End::Failed;
    bool recorded = false;
    StepTest::Result last;
    Outcome outcome;
};
