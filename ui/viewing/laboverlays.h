#pragma once
// LabOverlays: the threshold lab's two pictures over the frame layer of the Viewing page, as
// children of the frame's item so they sit on the frame and under the camera's bitmap and the
// selection: the predicted mask (160 x 120) and, once the camera's bitmap has been compared, the
// diff (80 x 60) in its place. Each is scaled to the frame, whatever the frame's size.

#include <QImage>

class QGraphicsItem;
class QGraphicsPixmapItem;

class LabOverlays
{
public:
    explicit LabOverlays(QGraphicsItem *frameLayer);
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
