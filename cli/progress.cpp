/*
 * Runs a blocking job on a second thread while the calling thread polls the camera's shared
 * counters and redraws a bar about every 100 ms. Without a terminal, or when disabled, the job
 * runs directly on the calling thread.
 */
#include "progress.h"

#include "console.h"
#include "globals.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <chrono>
#include <future>

namespace {

QByteArray sizeText(double bytes)
{
    if (bytes >= 1024.0 * 1024 * 1024)
        return QByteArray::number(bytes / (1024.0 * 1024 * 1024), 'f', 1) + " GiB";
    if (bytes >= 1024 * 1024)
        return QByteArray::number(bytes / (1024 * 1024), 'f', 1) + " MiB";
    if (bytes >= 1024)
        return QByteArray::number(bytes / 1024, 'f', 1) + " KiB";
    return QByteArray::number(bytes, 'f', 0) + " B";
}

QByteArray rateText(double bytesPerSecond)
{
    return sizeText(bytesPerSecond) + "/s";
}

// With 120 of 480 done the fraction is 0.25: 7 of 30 cells (7.5 cut down) and 25%.
QByteArray bar(uint64_t done, uint64_t total, double bytesPerSecond, bool showBytes)
{
    constexpr int width = 30;
    const double fraction = total ? double(done) / double(total) : 0.0;
    const int filled = int(fraction * width);
    return '[' + QByteArray(filled, '#') + QByteArray(width - filled, ' ') + "] "
        + QByteArray::number(int(fraction * 100)).rightJustified(3) + "%  "
        + (showBytes ? sizeText(double(done)) + " of " + sizeText(double(total)) + "  " : QByteArray())
        + rateText(bytesPerSecond);
}

} // namespace

int runWithProgress(const std::function<int()> &work, double bytesPerUnit, bool enabled, bool showBytes)
{
    if (!enabled || !console::errorIsTerminal())
        return work();

    // The async policy is essential: a deferred task would never become ready in the loop below.
    std::future<int> result = std::async(std::launch::async, work);
    QElapsedTimer clock;
    clock.start();
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const uint64_t done = camera.progressDone.load();
        const uint64_t total = camera.progressTotal.load();
        // Until a total is known there is nothing to scale the bar to.
        if (total == 0)
            continue;
        // At least 1 ms, to avoid dividing by zero.
        const double seconds = qMax<qint64>(clock.elapsed(), 1) / 1000.0;
        console::progress(bar(done, total, double(done) * bytesPerUnit / seconds, showBytes));
    }
    // Precedes get(), which rethrows an exception from the job.
    console::clearProgress();
    return result.get();
}
