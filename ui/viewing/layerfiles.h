#pragma once
// LayerFiles: the picture files of the File menu. Open loads an image file into the frame layer;
// Save Frame and Save Bitmap write a layer at its own size (the bitmap is 80 x 60 however it is
// shown), offering a name that says what the picture is, its size and when it came. The dialogs
// start in the folder of the last file chosen; a failure shows one box.

#include <QObject>

class ImageLayers;
class QGraphicsPixmapItem;
class QWidget;

class LayerFiles : public QObject
{
    Q_OBJECT

public:
    // Boxes and dialogs go over `window`.
    LayerFiles(QWidget *window, ImageLayers *layers, QGraphicsPixmapItem *frameItem, QGraphicsPixmapItem *bitmapItem,
               QObject *parent = nullptr);

    void open();
    void saveFrame();
    void saveBitmap();

signals:
    void frameOpened(); // the frame layer shows an opened file

private:
    QWidget *window;
    ImageLayers *layers;
    QGraphicsPixmapItem *frameItem;
    QGraphicsPixmapItem *bitmapItem;
};
