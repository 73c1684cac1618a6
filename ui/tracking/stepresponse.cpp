#include "stepresponse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double notApplicable = std::numeric_limits<double>::quiet_NaN();

// The first time the series reaches `level` on its way from `start`, between samples by a
// straight line; NaN if it never does.
double firstCrossing(const QVector<StepSample> &samples, double start, double level)
{
    const double direction = level < start ? -1 : 1;
    for (int i = 0; i < samples.size(); ++i) {
        if ((samples[i].error - level) * direction < 0)
            continue;
        if (i == 0)
            return samples[0].seconds;
        const StepSample &a = samples[i - 1], &b = samples[i];
        return a.seconds + (b.seconds - a.seconds) * (level - a.error) / (b.error - a.error);
    }
    return notApplicable;
}
} // namespace

StepFigures stepFigures(const QVector<StepSample> &samples, const StepCriteria &criteria)
{
    StepFigures figures;
    if (samples.isEmpty()) {
        figures.finalError = figures.overshootPercent = figures.riseSeconds = figures.settlingSeconds = notApplicable;
        figures.endOffPixels = notApplicable;
        return figures;
    }
    const double start = samples.first().seconds, end = samples.last().seconds;
    figures.recordedSeconds = end - start;

    // The final value: the mean over the last hold time (at least the last sample).
    double sum = 0;
    int count = 0;
    for (int i = int(samples.size()) - 1; i >= 0 && (count == 0 || samples[i].seconds >= end - criteria.holdSeconds);
         --i, ++count) {
        sum += samples[i].error;
        figures.endOffPixels = std::max(figures.endOffPixels, std::abs(samples[i].error));
    }
    const double final = sum / count;
    figures.finalError = final;

    // Settled from the sample after the last one outside the tolerance, if that leaves the hold.
    int last = -1;
    for (int i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i].error - final) > criteria.tolerance)
            last = i;
    const double settledAt = last + 1 < samples.size() ? samples[last + 1].seconds : end;
    const bool drivenAway = std::abs(final) > std::abs(samples.first().error) + criteria.tolerance;
    // Nothing came out of the band, and the band is at the goal: the error had nowhere to go. (An
    // error that stays where the park put it, far from the goal, did not settle.)
    figures.noStep = last < 0 && std::abs(final) <= criteria.tolerance;
    figures.settled =
        last >= 0 && last + 1 < samples.size() && end - settledAt >= criteria.holdSeconds && !drivenAway;
    figures.settlingSeconds = figures.settled ? settledAt - start : notApplicable;

    const double first = samples.first().error, step = final - first;
    if (std::abs(step) <= criteria.tolerance || drivenAway) {
        figures.overshootPercent = figures.riseSeconds = notApplicable;
        return figures;
    }
    // Overshoot: the furthest beyond the final value, on the far side from where it started.
    double beyond = 0;
    for (const StepSample &s : samples)
        beyond = std::max(beyond, (s.error - final) / step);
    figures.overshootPercent = 100 * beyond;
    figures.riseSeconds =
        firstCrossing(samples, first, first + 0.9 * step) - firstCrossing(samples, first, first + 0.1 * step);
    return figures;
}
