#include "gainsearch.h"

#include <QTimer>

#include <algorithm>

namespace {
// A run needs at least this much recording time left to be worth starting: a step, and the
// error's half second at rest.
constexpr double shortestRunSeconds = 1.0;
// Kept back from the budget for the commands that end the last run and put the camera back.
constexpr double endSeconds = 1.0;
// A run is cut once it is this much past the hold it would need to beat the best so far.
constexpr double boundMarginSeconds = 0.2;
} // namespace

GainSearch::GainSearch(StepTest *test, QObject *parent) : QObject(parent), test(test)
{
    connect(test, &StepTest::finished, this, &GainSearch::runRecorded);
    connect(test, &StepTest::ended, this, &GainSearch::runEnded);
}

GainSearch::~GainSearch() = default;

void GainSearch::start(int axis, int offset, const PdGains &original, double seconds)
{
    if (running || !test->beginSeries(axis))
        return;
    running = true;
    cancelRequested = false;
    this->offset = offset;
    budgetSeconds = seconds;
    plan = std::make_unique<GainPlan>(original);
    outcome = Outcome();
    outcome.axis = axis;
    outcome.original = original;
    clock.start();
    emit runningChanged(true);
    startNext();
}

void GainSearch::cancel()
{
    if (!running)
        return;
    cancelRequested = true;
    test->cancel(); // a run in progress ends; between runs the next one does not start
}

void GainSearch::runRecorded(const StepTest::Result &result)
{
    if (!running)
        return;
    recorded = true;
    last = result;
}

// The next run starts from the event loop, not from inside the ending run's signal.
void GainSearch::runEnded(StepTest::End end)
{
    if (!running)
        return;
    lastEnd = end;
    QTimer::singleShot(0, this, &GainSearch::afterRun);
}

void GainSearch::afterRun()
{
    ++outcome.runs;
    if (cancelRequested || lastEnd == StepTest::End::Cancelled) {
        stop(End::Cancelled);
        return;
    }
    if (lastEnd == StepTest::End::Failed || !recorded) {
        stop(End::Failed);
        return;
    }
    if (outcome.runs == 1) {
        outcome.baseline = last;
        // The user's own gains showed there is nothing to measure: no other gains will do better.
        if (!measuredStep(last)) {
            stop(End::NothingToMeasure);
            return;
        }
    }
    if (plan->report(trying, scoreRun(last))) {
        outcome.found = true;
        outcome.best = last;
    }
    Progress progress;
    progress.runs = outcome.runs;
    progress.seconds = clock.elapsed() / 1000.0;
    progress.budgetSeconds = budgetSeconds;
    progress.found = outcome.found;
    progress.best = outcome.best;
    emit progressed(progress);
    startNext();
}

void GainSearch::startNext()
{
    const double left = budgetSeconds - endSeconds - clock.elapsed() / 1000.0;
    if (left < shortestRunSeconds) {
        stop(End::OutOfTime);
        return;
    }
    const std::optional<PdGains> gains = plan->next();
    if (!gains) {
        stop(End::Done);
        return;
    }
    double seconds = left;
    if (plan->hasBest()) // slower than the best is no use: stop watching once it cannot beat it
        seconds = std::min(seconds, plan->bestScore().settlingSeconds + StepCriteria().holdSeconds + boundMarginSeconds);
    trying = *gains;
    recorded = false;
    test->runTrial(offset, trying, seconds, QDeadlineTimer(qint64(left * 1000)));
}

void GainSearch::stop(End end)
{
    outcome.end = end;
    outcome.restored = test->endSeries();
    outcome.seconds = clock.elapsed() / 1000.0;
    running = false;
    emit runningChanged(false);
    emit finished(outcome);
}
