#include "refreshthrottle.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Drawing faster than this shows nothing more on a usual screen, even a faster one.
constexpr double fastestRefreshHz = 60.0;
} // namespace

RefreshThrottle::RefreshThrottle(QWidget *widget, std::function<void()> draw)
    : widget(widget), drawing(std::move(draw))
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &RefreshThrottle::draw);
}

qint64 RefreshThrottle::refreshNanoseconds() const
{
    const QScreen *screen = widget->screen();
    const double hz = std::min(screen && screen->refreshRate() > 1 ? screen->refreshRate() : fastestRefreshHz,
                               fastestRefreshHz);
    return qint64(1e9 / hz);
}

void RefreshThrottle::request()
{
    pending = true;
    if (timer.isActive())
        return; // the drawing at the end of this refresh will show it
    const qint64 wait = sinceDrawing.isValid() ? refreshNanoseconds() - sinceDrawing.nsecsElapsed() : 0;
    if (wait <= 0) {
        draw();
        return;
    }
    timer.start(int((wait + 999999) / 1000000));
}

void RefreshThrottle::flush()
{
    if (pending)
        draw();
}

void RefreshThrottle::draw()
{
    timer.stop();
    if (!pending)
        return;
    pending = false;
    sinceDrawing.start();
    ++drawCount;
    drawing();
}
