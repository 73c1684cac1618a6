#pragma once
// StepTest: one step test of a servo axis. It parks the servo at an offset from the centre,
// applies the Options page's gains for the axis (or gains to try, for a search), switches
// automatic tracking on, streams Track Color and records the axis's tracking error until it
// settles, shows there is nothing to measure, or its time runs out; then it stops the stream and
// puts the camera back as the user had it. A Cancel, a failed step or a stream that ends by itself
// (a pulled cable) ends the run early, and the camera is still put back as far as the port allows.
// A series of runs (a gain search) notes the camera's state once, before its first run, and puts
// it back once, after its last.
//
// The camera side goes through StepTestLink, which the Tracking page implements with the Options
// page's slots and its own streams, so every command is an ordinary action (busy lock, one box).
// Packets reach the run through trackingPacket(), from the page's packet loop.

#include "stepresponse.h"
#include "trakeye_records.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class StepTestLink
{
public:
    virtual ~StepTestLink() = default;
    // Whether a run may start (connected, nothing else running); a refusal has told the user why.
    // It also notes what the run is about to change, for restore().
    virtual bool prepare(int axis) = 0;
    // Each step returns false when the run cannot go on (the command failed, or the port is gone).
    virtual bool park(int axis, int pulse) = 0;
    // Applies `trial` to the camera alone (the user's settings stay as they are, and restore()
    // puts them back), or without one the gains the Options page shows; reports what now applies.
    virtual bool applyGains(int axis, const std::optional<PdGains> &trial, int *proportional, int *derivative,
                            bool *reversed) = 0;
    virtual bool automaticOn(int axis) = 0;
    virtual bool startTracking() = 0;
    virtual bool trackingRuns() const = 0;
    virtual void stopTracking() = 0;
    // Puts back what prepare() noted; sends nothing on a port that is gone. False when something
    // could not be put back.
    virtual bool restore() = 0;
};

class StepTest : public QObject
{
    Q_OBJECT
public:
    static constexpr int centrePulse = 1500;
    static constexpr double longestSeconds = 5;

    enum class End { Settled, TimedOut, NothingToMeasure, Cancelled, Failed };
    struct Result : StepRun {
        End end = End::Failed;
    };

    explicit StepTest(StepTestLink *link, QObject *parent = nullptr);

    bool isRunning() const { return running; }
    bool inSeries() const { return series; }
    // Runs a test of the axis (0 pan, 1 tilt) from `offset` microseconds off the centre.
    void start(int axis, int offset);
    void cancel();

    // A series: beginSeries() notes the camera's state (false when refused, as start() would be),
    // each runTrial() runs one test with the given gains for at most `seconds` of recording and
    // stops recording at `deadline` at the latest (its start's commands count), and endSeries()
    // puts the camera back (false when something could not be).
    bool beginSeries(int axis);
    void runTrial(int offset, const PdGains &gains, double seconds,
                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool endSeries();

    // Every tracking packet of the page's stream, with its time in seconds.
    void trackingPacket(double seconds, const Trakeye_tracking_data_t &data);

signals:
    void runningChanged(bool running);
    // A run that recorded its error (settled, timed out, or nothing to measure); cancelled and
    // failed runs give none.
    void finished(const StepTest::Result &result);
    // Every run that started, however it ended, after finished() where that came.
    void ended(StepTest::End end);

private:
    void run(int offset, const std::optional<PdGains> &trial, double seconds, QDeadlineTimer until);
    void check();
    void finish(End end);

    StepTestLink *link;
    bool running = false;
    bool series = false;
    bool recording = false;
    bool cancelRequested = false;
    bool finishing = false;
    int axis = 0;
    double limitSeconds = longestSeconds;
    QDeadlineTimer deadline;
    Result result;
    double firstSeconds = -1;
    int packets = 0, fullFramePackets = 0;
    bool lostAtEnd = false; // the last packet tracked nothing
    QElapsedTimer clock;
    QTimer ticker; // watches the run: its end, the time limit, the stream
};
