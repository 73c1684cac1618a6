#pragma once
// The window's size on its first start, when no size was kept from an earlier run.

#include <QSize>

// The size the window takes on its first show: `wanted` (what its pages ask for), never smaller
// than the form's own size `current` where the screen has room for that, and never beyond the
// screen's available area less the window's frame and title bar. An empty `available` (no
// screen known) sets no bound.
QSize firstWindowSize(QSize current, QSize wanted, QSize available);

// What the window's frame and title bar take beside its contents.
inline constexpr QSize windowFrame(16, 48);
