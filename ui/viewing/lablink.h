#pragma once
// LabLink: the threshold lab's place on the Viewing page. Its button under Track Selection shows
// the lab beside the page's controls, with its mask and diff over the frame; hidden, the image
// view keeps the page's width and the lab is fed nothing. Shown, it works on the frame layer's
// picture and the selection, knows the camera's tracking window and colour space, and opens at
// the camera's thresholds and filters. Apply to Camera goes through the camera settings, then
// fetches the bitmap to compare. While Pick is held, a click in the view picks the pixel's colour
// instead of starting a selection.

#include "trackingprediction.h"
#include "trakeye_records.h"

#include <QObject>

class CameraSettings;
class ImageLayers;
class LabOverlays;
class MyQGraphicsScene;
class PictureCapture;
class QGraphicsPixmapItem;
class QPointF;
class QPushButton;
class QRect;
class ThresholdLab;
class Ui_MainWindow;

class LabLink : public QObject
{
    Q_OBJECT

public:
    // The lab and its button go into the form's layouts, parented by `page`; `overlays` lie in
    // the image view's `scene`. Apply fetches the camera's bitmap through `capture`.
    LabLink(Ui_MainWindow *ui, QWidget *page, CameraSettings *settings, ImageLayers *layers, MyQGraphicsScene *scene,
            QGraphicsPixmapItem *frameItem, LabOverlays *overlays, PictureCapture *capture);

    ThresholdLab *lab() const { return labPanel; }
    bool isShown() const;
    bool picking() const;

    // The frame layer's picture (or none) is new; `space` is what its channels carry.
    void showFrame(ColourSpace space);
    // A frame from the camera, in the colour space the camera tracks in.
    void showCameraFrame();
    // A bitmap from Live View: compared only while the lab is shown and holds what the camera
    // tracks with.
    void compareCameraBitmap(const Trakeye_image_data_t &bitmap);
    void setSelection(const QRect &region);
    void apply();

private:
    void setShown(bool on);
    ColourSpace cameraColourSpace() const;
    void startAtCamera();
    void syncWithCamera();
    bool matchesCamera() const;
    void setPicking(bool on);
    void pickAt(const QPointF &scenePosition);

    Ui_MainWindow *ui;
    CameraSettings *settings;
    ImageLayers *layers;
    QGraphicsPixmapItem *frameItem;
    PictureCapture *capture;
    ThresholdLab *labPanel = nullptr;
    QPushButton *button = nullptr;
    LabOverlays *labOverlays;
    ColourSpace frameSpace = ColourSpace::Rgb; // what the frame layer's channels carry
};
