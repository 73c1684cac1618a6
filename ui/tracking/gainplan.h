#pragma once
// GainPlan: which proportional and derivative gains a gain search tries next, and which run so
// far is best. It starts with the user's gains, as the mark to beat, then a coarse grid over the
// gains' range, then refines around the best with a compass search: the four neighbours at the
// current spacing, moving to a better one, halving the spacing when none is better, until the
// spacing is fine. The score is the settling time; a run that overshoots by more than 10 %, rests
// more than 2 px off the centre, or does not settle is ruled out. A pure class of the series it
// is told, so the search and its tests share it.

#include "stepresponse.h"

#include <QVector>

#include <optional>
#include <set>
#include <utility>

// What a run is worth to a search.
struct GainScore {
    bool admissible = false;
    double settlingSeconds = 0;
    double errorArea = 0; // pixel seconds of error until settled: breaks ties between equal settling times
};

struct GainLimits {
    double overshootPercent = 10;
    double steadyStatePixels = 2;
};

GainScore scoreRun(const StepRun &run, const GainLimits &limits = {});
// Whether `a` is a better run than `b`: admissible where `b` is not, or settling sooner (settling
// times closer than half a frame count as equal, and the smaller error area decides).
bool betterScore(const GainScore &a, const GainScore &b);

class GainPlan
{
public:
    static constexpr int largestGain = 1000;

    explicit GainPlan(const PdGains &start);

    // The next gains to try, never the same twice; none when the plan has run its course.
    std::optional<PdGains> next();
    // The score of the gains next() gave last. True when they are the best so far.
    bool report(const PdGains &gains, const GainScore &score);

    bool hasBest() const { return found; }
    PdGains best() const { return bestGains; }
    GainScore bestScore() const { return bestSoFar; }

private:
    void queueNeighbours();

    QVector<PdGains> queue; // still to try in this round
    std::set<std::pair<int, int>> tried;
    bool refining = false;
    PdGains centre;
    int spacing[2] = {100, 50}; // proportional, derivative
    bool found = false;
    PdGains bestGains;
    GainScore bestSoFar;
};
