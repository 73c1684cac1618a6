#include "steptest.h"

#include <QApplication>

#include <algorithm>

namespace {
constexpr int tickMs = 50;

// The tracked region spans the whole 160 x 120 tracking image.
bool spansImage(const Trakeye_tracking_data_t &data)
{
    return data.x1 <= 0 && data.y1 <= 0 && data.x2 >= 2 * trackingCentre[0] - 1 && data.y2 >= 2 * trackingCentre[1] - 1;
}
} // namespace

StepTest::StepTest(StepTestLink *link, QObject *parent) : QObject(parent), link(link)
{
    ticker.setInterval(tickMs);
    connect(&ticker, &QTimer::timeout, this, &StepTest::check);
}

void StepTest::start(int axis, int offset)
{
    if (running || series || !link->prepare(axis))
        return;
    this->axis = axis;
    run(offset, std::nullopt, longestSeconds, QDeadlineTimer(QDeadlineTimer::Forever));
}

bool StepTest::beginSeries(int axis)
{
    if (running || series || !link->prepare(axis))
        return false;
    this->axis = axis;
    series = true;
    return true;
}

void StepTest::runTrial(int offset, const PdGains &gains, double seconds, QDeadlineTimer until)
{
    if (series && !running)
        run(offset, gains, std::min(seconds, longestSeconds), until);
}

bool StepTest::endSeries()
{
    if (!series || running)
        return false;
    series = false;
    return link->restore();
}

void StepTest::run(int offset, const std::optional<PdGains> &trial, double seconds, QDeadlineTimer until)
{
    running = true;
    cancelRequested = false;
    result = Result();
    result.axis = axis;
    limitSeconds = seconds;
    deadline = until;
    emit runningChanged(true);
    // Each step is an action with its own nested wait, in which a Cancel may come.
    const bool started =
        link->park(axis, std::clamp(centrePulse + offset, 750, 2250)) && !cancelRequested
        && link->applyGains(axis, trial, &result.proportional, &result.derivative, &result.reversed)
        && !cancelRequested && link->automaticOn(axis) && !cancelRequested && link->startTracking();
    if (!started || cancelRequested) {
        finish(cancelRequested ? End::Cancelled : End::Failed);
        return;
    }
    firstSeconds = -1;
    packets = fullFramePackets = 0;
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
    if (lostAtEnd)
        return;
    result.samples.append({seconds - firstSeconds, double(trackingError(data, axis))});
    ++packets;
    fullFramePackets += spansImage(data);
}

// Runs from the timer, never from inside the page's packet handler: stopping the stream waits for
// the packet read in flight, which that handler starts.
void StepTest::check()
{
    // A box is open (the stream's own failure, most likely): its read waits in the box's loop, and
    // stopping the stream from here would wait for that read. The run ends once the box is closed.
    if (QApplication::activeModalWidget())
        return;
    if (!link->trackingRuns()) {
        finish(End::Failed); // the stream stopped by itself: a failed read or a pulled cable
        return;
    }
    if (!lostAtEnd && !result.samples.isEmpty()) {
        const double recorded = result.samples.last().seconds;
        const StepFigures figures = stepFigures(result.samples);
        if (recorded > 0 && figures.settled) {
            finish(End::Settled);
            return;
        }
        // Half a second of an error that never moved, or of a target that fills the frame, is
        // enough to tell that this run cannot measure anything.
        if (recorded >= StepCriteria().holdSeconds && (figures.noStep || 2 * fullFramePackets > packets)) {
            finish(End::NothingToMeasure);
            return;
        }
    }
    if (clock.elapsed() >= limitSeconds * 1000 || deadline.hasExpired())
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
    if (!series)
        link->restore();
    result.figures = stepFigures(result.samples);
    result.fillsFrame = 2 * fullFramePackets > packets;
    result.targetLost = lostAtEnd;
    result.cutShort = end == End::TimedOut && (limitSeconds < longestSeconds || deadline.hasExpired());
    if (lostAtEnd)
        result.figures.settled = false;
    if ((end == End::Settled || end == End::TimedOut) && !measuredStep(result))
        end = End::NothingToMeasure;
    result.end = end;
    running = false;
    finishing = false;
    emit runningChanged(false);
    if (end != End::Cancelled && end != End::Failed && !result.samples.isEmpty())
        emit finished(result);
    emit ended(end);
}
