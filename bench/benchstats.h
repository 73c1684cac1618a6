#pragma once
// The figures the benches print from their runs: a monotonic clock in seconds, the median and
// percentiles of a set of timings or rates.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <time.h>

namespace benchstats {

// Seconds on the monotonic clock: the same clock in every process of the machine, so a time a
// child prints can be set against one its parent took.
inline double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The value at `p` per cent of the way from the smallest to the largest (the nearest rank, a
// half rounded up): of 400 values the 99th percentile is the 396th smallest. 0 when there is none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(std::lround(p / 100.0 * double(values.size() - 1))))];
}

// The middle value; of an even count the upper of the two middle ones (the same as the 50th
// percentile above). 0 when there is none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace benchstats
