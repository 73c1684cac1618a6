#pragma once
// ImageLayers: the state and logic of the Viewing page's picture. Three layers share one scene:
// the frame at the bottom (one scene unit is one frame pixel, its top-left pixel at 0, 0), the
// 80 x 60 tracking bitmap over it (scaled to the frame when there is one) and the selection
// rectangle on top. Every change of a layer's picture fits the scene rectangle to that layer, and
// the view to it unless the user has zoomed into a picture of the same size (ViewNavigator). The
// window owns the scene and its items; this class changes them and the controls whose enabling
// follows the layers.

#include "trakeye_records.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <atomic>
#include <cstdint>

class LiveFrame;
class ViewNavigator;
class MyQGraphicsScene;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QPainterPath;
class Ui_MainWindow;

class ImageLayers : public QObject
{
    Q_OBJECT

public:
    ImageLayers(Ui_MainWindow *ui, MyQGraphicsScene *scene, QGraphicsPixmapItem *frameItem,
                QGraphicsPixmapItem *bitmapItem, QGraphicsRectItem *selectionItem,
                QPainterPath *lastSelectionArea, QObject *parent = nullptr);
    ~ImageLayers() override;

    // The frame layer's new picture (a camera frame or an opened file): the selection is cleared,
    // rubber-band selection enabled, a shown bitmap rescaled to it and the view fitted to it.
    void showFrame(const QPixmap &frame);
    // A Live View frame: like showFrame(), but a frame of the shown frame's size keeps the
    // selection and the view, so the user can select on a frame that keeps changing.
    void showLiveFrame(const QImage &frame);
    // The bitmap layer's new picture, scaled over the frame when there is one.
    void showBitmap(const QPixmap &bitmap);
    void clearFrame();
    void clearBitmap();
    // Clear Selection: the bitmap goes too.
    void clearSelection();
    // The rubber band's area after a mouse press or release: a changed area becomes the
    // selection, clipped to the frame and snapped outward to whole pixels; an unchanged one (a
    // press, a click) clears the selection.
    void updateSelection();
    // Both layers empty (the control reset), a frame being drawn dropped.
    void reset();
    // Whether a camera is there to take Track Selection's thresholds: without one, a selection
    // enables Clear Selection only.
    void setCameraAvailable(bool available);

    // The selected rectangle in whole frame pixels (empty when nothing of the frame is selected).
    QRect selectedRegion() const;
    // The frame layer as an image (the picture shown, not the one being received).
    QImage frameImage() const { return frame; }
    // When each layer got its present picture (for the names a save offers).
    QDateTime frameTime() const { return frameShown; }
    QDateTime bitmapTime() const { return bitmapShown; }

    // Shows a frame while it arrives: `buffer` of width x height RGB565 values fills column by
    // column and `columns` counts the complete ones of `total`. The view is fitted to the new
    // frame's size meanwhile. finishLiveFrame() ends it; with `keep` false the view returns to what
    // it was, or fits the layers as they are now if a picture was opened or cleared meanwhile.
    void startLiveFrame(const uint16_t *buffer, int width, int height, const std::atomic<uint64_t> *columns,
                        const std::atomic<uint64_t> *total);
    void finishLiveFrame(bool keep);
    LiveFrame *liveFrame() const { return live; }
    ViewNavigator *navigator() const { return navigation; }

    // "x 123, y 45: R 200 G 96 B 40" for the frame pixel at a scene position (the frame being
    // received while it arrives); empty outside the picture or when there is none.
    QString pixelText(const QPointF &scenePosition) const;

    // The see-through overlay of a tracking bitmap: tracked pixels pure blue, the others transparent.
    static QPixmap bitmapOverlay(const Trakeye_image_data_t &bitmap);

signals:
    // The selected rectangle in frame pixels changed (empty: none).
    void selectionChanged(const QRect &region);

private:
    void fitTo(const QRectF &rectangle);
    void scaleBitmapTo(const QSizeF &frameSize);
    void setSelection(const QRect &rectangle, bool enabled);

    Ui_MainWindow *ui;
    MyQGraphicsScene *scene;
    QGraphicsPixmapItem *frameItem;
    QGraphicsPixmapItem *bitmapItem;
    QGraphicsRectItem *selectionItem;
    QPainterPath *lastArea;
    QImage frame; // frameItem's picture as an image, for the pixel read-out and the statistics
    QDateTime frameShown, bitmapShown;
    LiveFrame *live = nullptr;
    ViewNavigator *navigation = nullptr;
    QRectF sceneRectBeforeLive;
    QTransform bitmapTransformBeforeLive;
    bool layersChangedDuringLive = false;
    bool selectionEnabled = false;
    bool cameraAvailable = false;
};
