#pragma once
// RateMeter: events a second over the last few events (Live View's frames a second), from the
// times the caller gives, so it can be tested without waiting.

#include <QList>

class RateMeter
{
public:
    explicit RateMeter(int window = 5) : span(window) {}
    void reset() { times.clear(); }
    // One event at `milliseconds` (a monotonic clock).
    void add(qint64 milliseconds);
    // Events a second over the events kept; 0 until two have been seen.
    double rate() const;

private:
    int span;
    QList<qint64> times;
};
