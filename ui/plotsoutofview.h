#pragma once
// A plot queues a drawing of itself when it is made, and draws itself again on its first resize,
// which every widget gets just before it is first shown. For the plots out of view at the window's
// start (the Tracking page's, the lab's) the queued drawing is work before the first paint that
// nobody sees: it is dropped, and each such plot draws itself when it first comes into view.

class QWidget;

// Drops the queued first drawing of every plot under `window` that is not in view. Call it once
// the window is built, before it is first shown.
void dropDrawingsOutOfView(QWidget *window);
