#pragma once
// BackgroundLoop: camera work that runs between the user's actions, holding no busy lock (the
// status poll, Live View). It runs one exchange at a time, each started from the end of the one
// before, and starts none while an action holds the busy lock. A loop registers itself with the
// runner (CommandRunner::addBackgroundLoop) when it is made; the runner stops every loop for the
// actions that need the line to themselves and when the port is lost, and tells a loop's failure
// to the user at most once (CommandRunner::backgroundFailureIsNews). A loop whose exchange
// yields at once is broken off the way Cancel does, and the camera joined again, so that the
// user's action runs within a second: for every action (CommandRunner::tryEnterBusy), and the
// loop goes on after it unless the action stops it (CommandRunner::stopBackgroundLoop).

class BackgroundLoop
{
public:
    virtual ~BackgroundLoop() = default;
    // Marks the loop off and returns once its exchange in flight, if any, has been handled.
    virtual void stopAndWait() = 0;
    // Returns once the exchange in flight, if any, has been handled, with the loop still on: its
    // next exchange waits until the action that holds the busy lock has ended. Asked while the
    // port is closed to break off an exchange (CommandRunner::isBreakingOff()), of every loop.
    virtual void waitForExchange() = 0;
    // Whether an exchange of the loop is on the line (its failure is the loop's to tell).
    virtual bool exchangeInFlight() const = 0;
    // Whether an exchange of the loop takes so long (a frame) that the user's action breaks it off
    // instead of waiting for it.
    virtual bool yieldsAtOnce() const { return false; }
};
