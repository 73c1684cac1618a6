#pragma once
// StepTest: one step test of a servo axis. It parks the servo at an offset from the centre,
// applies the Options page's gains for the axis, switches automatic tracking on, streams Track
// Color and records the axis's tracking error until it settles or 5 s pass; then it stops the
// stream and puts the camera back as the user had it. A Cancel, a failed step or a stream that
// ends by itself (a pulled cable) ends the run early, and the camera is still put back as far as
// the port allows.
//
// The camera side goes through StepTestLink, which the Tracking page implements with the Options
// page's slots and its own streams, so every command is an ordinary action (busy lock, one box).
// Packets reach the run through trackingPacket(), from the page's packet loop.

#include "stepresponse.h"
#include "trakeye_records.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class StepTestLink
{
public:
    virtual ~StepTestLink() = default;
    // Whether a run may start (connected, nothing else running); a refusal has told the user why.
    // It also notes what the run is about to change, for restore().
    virtual bool prepare(int axis) = 0;
    // Each step returns false when the run cannot go on (the command failed, or the port is gone).
    virtual bool park(int axis, int pulse) = 0;
    virtual bool applyGains(int axis, int *proportional, int *derivative, bool *reversed) = 0;
    virtual bool automaticOn(int axis) = 0;
    virtual bool startTracking() = 0;
    virtual bool trackingRuns() const = 0;
    virtual void stopTracking() = 0;
    // Puts back what prepare() noted; sends nothing on a port that is gone.
    virtual void restore() = 0;
};

class StepTest : public QObject
{
    Q_OBJECT
public:
    static constexpr int centrePulse = 1500;
    static constexpr double longestSeconds = 5;

    enum class End { Settled, TimedOut, Cancelled, Failed };
    struct Result : StepRun {
        End end = End::Failed;
    };

    explicit StepTest(StepTestLink *link, QObject *parent = nullptr);

    bool isRunning() const { return running; }
    // Runs a test of the axis (0 pan, 1 tilt) from `offset` microseconds off the centre.
    void start(int axis, int offset);
    void cancel();
    // Every tracking packet of the page's stream, with its time in seconds.
    void trackingPacket(double seconds, const Trakeye_tracking_data_t &data);

signals:
    void runningChanged(bool running);
    // A run that recorded its error (settled or timed out); cancelled and failed runs give none.
    void finished(const StepTest::Result &result);

private:
    void check();
    void finish(End end);

    StepTestLink *link;
    bool running = false;
    bool recording = false;
    bool cancelRequested = false;
    bool finishing = false;
    Result result;
    double firstSeconds = -1;
    bool lostAtEnd = false; // the last packet tracked nothing
    QElapsedTimer clock;
    QTimer ticker; // watches the run: its end, the time limit, the stream
};
