/*
 * Lets QGraphicsScene handle each press or release first, so that selectionChanged() listeners run
 * after Qt's own processing is done.
 */
#include "myqgraphicsscene.h"

MyQGraphicsScene::~MyQGraphicsScene() = default;

void MyQGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    emit selectionChanged();
}

void MyQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    emit selectionChanged();
}
