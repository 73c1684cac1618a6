#include "steptest.h"

#include <algorithm>

namespace {
constexpr int tickMs = 50;
} // namespace

StepTest::StepTest(StepTestLink *link, QObject *parent) : QObject(parent), link(link)
{
    ticker.setInterval(tickMs);
    connect(&ticker, &QTimer::timeout, this, &StepTest::check);
}

void StepTest::start(int axis, int offset)
{
    if (running || !link->prepare(axis))
        return;
    running = true;
    cancelRequested = false;
    result = Result();
    result.axis = axis;
    emit runningChanged(true);
    // Each step is an action with its own nested wait, in which a Cancel may come.
    const bool started = link->park(axis, std::clamp(centrePulse + offset, 750, 2250)) && !cancelRequested
                         && link->applyGains(axis, &result.proportional, &result.derivative, &result.reversed)
                         && !cancelRequested && link->automaticOn(axis) && !cancelRequested && link->startTracking();
    if (!started || cancelRequested) {
        finish(cancelRequested ? End::Cancelled : End::Failed);
        return;
    }
    firstSeconds = -1;
    lostAtEnd = false;
    recording = true;
    clock.start();
    ticker.start();
}

void StepTest::cancel()
{
    if (!running)
        return;
    cancelRequested = true;
    if (recording)
        finish(End::Cancelled);
}

void StepTest::trackingPacket(double seconds, const Trakeye_tracking_data_t &data)
{
    if (!recording)
        return;
    if (firstSeconds < 0)
        firstSeconds = seconds;
    lostAtEnd = data.pixels == 0;
    if (!lostAtEnd)
        result.samples.append({seconds - firstSeconds, double(trackingError(data, result.axis))});
}

// Runs from the timer, never from inside the page's packet handler: stopping the stream waits for
// the packet read in flight, which that handler starts.
void StepTest::check()
{
    if (!link->trackingRuns()) {
        finish(End::Failed); // the stream stopped by itself: a failed read or a pulled cable
        return;
    }
    const double recorded = result.samples.isEmpty() ? 0 : result.samples.last().seconds;
    if (!lostAtEnd && recorded > 0 && stepFigures(result.samples).settled)
        finish(End::Settled);
    else if (clock.elapsed() >= longestSeconds * 1000)
        finish(End::TimedOut);
}

void StepTest::finish(End end)
{
    if (finishing)
        return;
    finishing = true;
    ticker.stop();
    recording = false;
    if (link->trackingRuns())
        link->stopTracking();
    link->restore();
    result.end = end;
    result.figures = stepFigures(result.samples);
    if (lostAtEnd)
        result.figures.settled = false; // the target went out of sight
    running = false;
    finishing = false;
    emit runningChanged(false);
    if ((end == End::Settled || end == End::TimedOut) && !result.samples.isEmpty())
        emit finished(result);
}
