#include "refreshthrottle.h"

#include <QEvent>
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

// A window that is not shown at all (a test's, a picture's) still draws: only a page or tab the
// user has away from view waits.
bool RefreshThrottle::hiddenInView() const
{
    return widget->window()->isVisible() && !widget->isVisible();
}

bool RefreshThrottle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget && event->type() == QEvent::Show && waitingForShow) {
        waitingForShow = false;
        widget->removeEventFilter(this);
        QTimer::singleShot(0, this, &RefreshThrottle::request); // once the widget has its geometry
    }
    return QObject::eventFilter(watched, event);
}

void RefreshThrottle::draw()
{
    timer.stop();
    if (!pending)
        return;
    if (hiddenInView()) {
        if (!waitingForShow) {
            waitingForShow = true;
            widget->installEventFilter(this);
        }
        return; // still pending: drawn when shown
    }
    pending = false;
    sinceDrawing.start();
    ++drawCount;
    drawing();
}
