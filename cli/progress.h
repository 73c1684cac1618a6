#pragma once
// Runs a long camera transfer (sendFrame, filePrint) and, while standard error is a terminal,
// shows a progress bar with the transfer rate drawn from the client's progress counters.

#include <functional>

// bytesPerUnit converts the counters' units (frame columns, file bytes) to bytes for the rate.
// `enabled` false runs the work without a bar (the byte trace owns standard error then).
// `showBytes` adds the bytes done and the total to the bar (file transfers).
int runWithProgress(const std::function<int()> &work, double bytesPerUnit, bool enabled, bool showBytes = false);
