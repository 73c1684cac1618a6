#include "viewnavigator.h"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kWheelStep = 1.25; // one notch of the wheel
}

ViewNavigator::ViewNavigator(QGraphicsView *imageView, QObject *parent) : QObject(parent), view(imageView)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

double ViewNavigator::scale() const
{
    return view->transform().m11();
}

void ViewNavigator::fit()
{
    fitted = true;
    // Nothing to fit without a picture: the view keeps its scale and shows none.
    if (!view->scene() || view->scene()->sceneRect().isEmpty()) {
        emit scaleChanged(0);
        return;
    }
    view->fitInView(view->scene()->sceneRect(), Qt::KeepAspectRatio);
    emit scaleChanged(scale());
}

void ViewNavigator::refit()
{
    if (fitted)
        fit();
}

void ViewNavigator::showSceneRect(const QRectF &rectangle)
{
    if (!view->scene())
        return;
    if (rectangle != view->scene()->sceneRect()) {
        view->scene()->setSceneRect(rectangle);
        fit();
        return;
    }
    refit();
}

void ViewNavigator::actualSize()
{
    setScale(1.0, view->viewport()->rect().center());
}

void ViewNavigator::zoomBy(double factor, const QPoint &viewportPosition)
{
    setScale(scale() * factor, viewportPosition);
}

void ViewNavigator::setScale(double newScale, const QPoint &viewportPosition)
{
    newScale = std::clamp(newScale, smallestScale, largestScale);
    fitted = false;
    const QPointF anchor = view->mapToScene(viewportPosition);
    view->setTransform(QTransform::fromScale(newScale, newScale));
    // The anchor's scene point back under the same screen point.
    const QPoint moved = view->mapFromScene(anchor) - viewportPosition;
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + moved.x());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + moved.y());
    emit scaleChanged(scale());
}

void ViewNavigator::panBy(const QPoint &delta)
{
    fitted = false;
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() - delta.x());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - delta.y());
}

bool ViewNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
                spaceHeld = event->type() == QEvent::KeyPress;
                if (!spaceHeld)
                    panning = false;
                view->viewport()->setCursor(spaceHeld ? Qt::OpenHandCursor : Qt::ArrowCursor);
                if (!spaceHeld)
                    view->viewport()->unsetCursor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            spaceHeld = panning = false;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Resize:
        refit();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int notches = wheel->angleDelta().y();
        if (notches == 0)
            return false;
        zoomBy(std::pow(kWheelStep, notches / 120.0), wheel->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton || (mouse->button() == Qt::LeftButton && spaceHeld)) {
            panning = true;
            lastPanPosition = mouse->position().toPoint();
            view->viewport()->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (panning) {
            const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
            panBy(position - lastPanPosition);
            lastPanPosition = position;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (panning) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::MiddleButton || mouse->button() == Qt::LeftButton) {
                panning = false;
                if (spaceHeld)
                    view->viewport()->setCursor(Qt::OpenHandCursor);
                else
                    view->viewport()->unsetCursor();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}
