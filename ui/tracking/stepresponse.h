#pragma once
// The figures of a step response: how a tracking error that starts away from its goal (0, the
// centre) comes back. A pure function of the recorded series, so a step test and its tests share
// it. The tracking error itself is here too, for the step test and the live error plot alike.

#include "trakeye_records.h"

#include <QVector>

// The centre of the 160 x 120 tracking image, x and y: where the tracking error is 0.
constexpr int trackingCentre[2] = {80, 60};

// The tracking error of a packet on an axis (0 pan: x, 1 tilt: y): its centroid's distance from
// the centre, in pixels.
inline int trackingError(const Trakeye_tracking_data_t &data, int axis)
{
    return (axis == 0 ? data.mx : data.my) - trackingCentre[axis];
}

struct StepSample {
    double seconds; // since the step
    double error;   // pixels
};

struct StepFigures {
    // The error stayed within the tolerance of its final value for the last `holdSeconds` of the
    // run at least, after it had been outside it, and that value is no further from the goal than
    // the start was (a loop that drove the error away and holds it there, at a servo's end stop,
    // did not settle). The other figures are NaN where they have no meaning (a run that did not
    // settle has no settling time; a step smaller than the tolerance has no overshoot or rise).
    bool settled = false;
    // The error never left the tolerance band around its final value: there was no step to
    // measure (the servo did not move the view, or it was parked where the error is nil).
    bool noStep = false;
    double finalError = 0;       // the steady-state error: the mean over the final stretch
    double overshootPercent = 0; // how far the error went past its final value, in % of the step
    double riseSeconds = 0;      // from 10 % to 90 % of the way from the first error to the final one
    double settlingSeconds = 0;  // from the step until the error stays within the tolerance
    // How far from the goal the error still was at the end: the furthest over the final stretch
    // (a run that swings shows its swing), and how long the run recorded.
    double endOffPixels = 0;
    double recordedSeconds = 0;
};

// The proportional and derivative gains of one axis.
struct PdGains {
    int proportional = 0, derivative = 0;
    bool operator==(const PdGains &other) const
    {
        return proportional == other.proportional && derivative == other.derivative;
    }
};

// One step test run of an axis: its gains, the error it recorded and its figures.
struct StepRun {
    int axis = 0; // 0 pan, 1 tilt
    int proportional = 0, derivative = 0;
    bool reversed = false;
    QVector<StepSample> samples;
    StepFigures figures;
    // The tracked region covered the whole image in most packets: its centroid is the image's
    // centre whatever the servo does, so the error says nothing.
    bool fillsFrame = false;
    bool targetLost = false; // the last packet tracked nothing: the target went out of sight
    bool cutShort = false;   // a search stopped it before its 5 s, as it could not beat the best
};

// Whether a run gave an error worth reading: its target did not fill the frame and there was a step.
inline bool measuredStep(const StepRun &run)
{
    return !run.fillsFrame && !run.figures.noStep && !run.samples.isEmpty();
}

struct StepCriteria {
    double tolerance = 2.0;    // pixels around the final value
    double holdSeconds = 0.5;  // how long the error must stay there to count as settled
};

StepFigures stepFigures(const QVector<StepSample> &samples, const StepCriteria &criteria = {});
