#pragma once
// MyQGraphicsScene: the image view's scene. No item in it is selectable, so Qt never emits
// selectionChanged() by itself; this scene emits it after every mouse press and release, which is
// what drives the window's rubber-band selection logic.

#include <QGraphicsScene>

class MyQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using QGraphicsScene::QGraphicsScene;
    ~MyQGraphicsScene() override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
};
