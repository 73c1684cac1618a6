#pragma once
// LabOverlays: the threshold lab's two pictures over the Viewing page's frame: the predicted mask
// (160 x 120) and, once the camera's bitmap has been compared, the diff (80 x 60) in its place.
// Each is scaled to the frame (whose top-left pixel is at the scene's origin), whatever the
// frame's size. They lie over the camera's bitmap, since the diff shows it too, and under the
// selection.

#include <QImage>

class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsScene;

class LabOverlays
{
public:
    // The items go into `scene`, stacked under `above` (on top when it is null).
    LabOverlays(QGraphicsScene *scene, QGraphicsItem *above);
    ~LabOverlays();
    LabOverlays(const LabOverlays &) = delete;
    LabOverlays &operator=(const LabOverlays &) = delete;

    // The mask and the diff (null: none) over a frame of `frameSize` pixels; the diff hides the mask.
    void show(const QImage &mask, const QImage &diff, const QSizeF &frameSize);
    void setVisible(bool visible);
    void clear();

    QGraphicsPixmapItem *maskItem() const { return mask; }
    QGraphicsPixmapItem *diffItem() const { return diff; }

private:
    QGraphicsPixmapItem *mask;
    QGraphicsPixmapItem *diff;
    bool visible = true;
};
