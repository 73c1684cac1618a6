#pragma once
// MyQGraphicsScene: the image view's scene. No item in it is selectable, so Qt never emits
// selectionChanged() by itself; this scene emits it after every mouse press and release, which is
// what drives the window's rubber-band selection logic. It also reports where the mouse is, so the
// window can show the pixel under it.

#include <QGraphicsScene>

class MyQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using QGraphicsScene::QGraphicsScene;
    ~MyQGraphicsScene() override;

signals:
    void pressed(const QPointF &scenePosition); // before the press's selectionChanged()
    void pointerMoved(const QPointF &scenePosition);
    void pointerLeft();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    bool event(QEvent *event) override;
};
