#include "gainplan.h"

#include <algorithm>
#include <cmath>

namespace {
// The coarse grid: the proportional gain over its range, each with no, some and more damping.
constexpr int gridProportional[] = {200, 400, 600, 800, 1000};
constexpr int gridDerivative[] = {0, 100, 200};
// The refinement stops once the proportional spacing would fall below this.
constexpr int finestProportional = 25;
constexpr double equalSeconds = 0.015; // half a frame at 30 frames a second

double errorArea(const QVector<StepSample> &samples, double until)
{
    double area = 0;
    for (int i = 1; i < samples.size() && samples[i - 1].seconds < until; ++i)
        area += (samples[i].seconds - samples[i - 1].seconds)
                * (std::abs(samples[i].error) + std::abs(samples[i - 1].error)) / 2;
    return area;
}
} // namespace

GainScore scoreRun(const StepRun &run, const GainLimits &limits)
{
    GainScore score;
    const StepFigures &f = run.figures;
    // A step smaller than the tolerance has no overshoot to hold against it.
    const double overshoot = std::isnan(f.overshootPercent) ? 0 : f.overshootPercent;
    score.admissible = measuredStep(run) && !run.targetLost && f.settled && overshoot <= limits.overshootPercent
                       && std::abs(f.finalError) <= limits.steadyStatePixels;
    if (score.admissible) {
        score.settlingSeconds = f.settlingSeconds;
        score.errorArea = errorArea(run.samples, f.settlingSeconds);
    }
    return score;
}

bool betterScore(const GainScore &a, const GainScore &b)
{
    if (!a.admissible || !b.admissible)
        return a.admissible && !b.admissible;
    if (std::abs(a.settlingSeconds - b.settlingSeconds) > equalSeconds)
        return a.settlingSeconds < b.settlingSeconds;
    return a.errorArea < b.errorArea;
}

GainPlan::GainPlan(const PdGains &start)
{
    queue.append(start);
    for (int p : gridProportional)
        for (int d : gridDerivative)
            queue.append({p, d});
}

std::optional<PdGains> GainPlan::next()
{
    for (;;) {
        while (!queue.isEmpty()) {
            const PdGains gains = queue.takeFirst();
            if (tried.insert({gains.proportional, gains.derivative}).second)
                return gains;
        }
        if (!found)
            return std::nullopt; // nothing settled: there is nothing to refine around
        if (refining && bestGains == centre) {
            // No neighbour was better: look closer.
            spacing[0] /= 2;
            spacing[1] /= 2;
            if (spacing[0] < finestProportional)
                return std::nullopt;
        }
        refining = true;
        centre = bestGains;
        queueNeighbours();
    }
}

void GainPlan::queueNeighbours()
{
    const auto within = [](int gain) { return std::clamp(gain, 0, largestGain); };
    for (int sign : {1, -1}) {
        queue.append({within(centre.proportional + sign * spacing[0]), centre.derivative});
        queue.append({centre.proportional, within(centre.derivative + sign * spacing[1])});
    }
}

bool GainPlan::report(const PdGains &gains, const GainScore &score)
{
    if (found && !betterScore(score, bestSoFar))
        return false;
    if (!score.admissible)
        return false;
    found = true;
    bestGains = gains;
    bestSoFar = score;
    return true;
}
