/*
 * Each override lets QGraphicsScene handle the event first and emits its signals afterwards, so a
 * slot sees the scene with the event already applied.
 */
#include "myqgraphicsscene.h"

#include <QGraphicsSceneMouseEvent>

MyQGraphicsScene::~MyQGraphicsScene() = default;

void MyQGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    emit pressed(event->scenePos());
    emit selectionChanged();
}

void MyQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    emit selectionChanged();
}

void MyQGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseMoveEvent(event);
    emit pointerMoved(event->scenePos());
}

// The view tells its scene when the mouse leaves it.
bool MyQGraphicsScene::event(QEvent *event)
{
    const bool handled = QGraphicsScene::event(event);
    // The signal is extra: the base class's answer is returned unchanged.
    if (event->type() == QEvent::GraphicsSceneLeave)
        emit pointerLeft();
    return handled;
}
