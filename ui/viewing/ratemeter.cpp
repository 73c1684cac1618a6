/*
 * Keeps a sliding window of event times and divides the intervals between them by the time they
 * span.
 */
#include "ratemeter.h"

void RateMeter::add(qint64 milliseconds)
{
    times.append(milliseconds);
    // A span of 5 intervals needs 6 times.
    while (times.size() > span + 1)
        times.removeFirst();
}

double RateMeter::rate() const
{
    if (times.size() < 2 || times.last() <= times.first())
        return 0;
    return 1000.0 * double(times.size() - 1) / double(times.last() - times.first());
}
