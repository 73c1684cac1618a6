#pragma once
// ViewingPage: the "Viewing" tab. The image view's three layers (frame, tracking bitmap,
// selection; their logic is ImageLayers), the frame that builds column by column while it
// arrives, the image files of the File menu, Track Selection and the dumps to the card; Live View
// (LiveView) and the threshold lab (ThresholdLab) with its overlays over the frame
// (viewingpage_lab.cpp).

#include "trackingprediction.h"
#include "trakeye_records.h"

#include <QFuture>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CameraSettings;
class CommandRunner;
class EnableTable;
class ImageLayers;
class LabOverlays;
class LiveView;
class MyQGraphicsScene;
class PictureReplay;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QLabel;
class QPushButton;
class RegionMarker;
class ThresholdLab;
class TransferProgress;
class Ui_MainWindow;

class ViewingPage : public QWidget
{
    Q_OBJECT

public:
    explicit ViewingPage(QWidget *parent = nullptr);
    ~ViewingPage() override;
    // Called once the form is set up. `pixelLabel` and `progress` are the status bar's pixel
    // read-out and transfer progress; Track Selection applies its thresholds through `settings`,
    // and a dump that wrote a new file to the card runs `cardChanged` (the card's listing is out
    // of date).
    void setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *settings, QLabel *pixelLabel,
               TransferProgress *progress, std::function<void()> cardChanged);

    // The control reset; with `keepPictures` the frame and bitmap shown stay (a frame still
    // arriving is dropped).
    void resetControls(bool keepPictures = false);
    // The page's parts that need no camera: the picture and its view, the layers' opacity, the
    // selection, the lab (all but its Apply) and a session's pictures. The rest of the page, a
    // camera's, follows the page's own row.
    void addEnableRows(EnableTable &table);
    void fitView(); // the image view fitted to its scene

    MyQGraphicsScene *imageScene() const { return scene; }
    QGraphicsPixmapItem *frameItem() const { return frameLayer; }
    QGraphicsPixmapItem *bitmapItem() const { return bitmapLayer; }
    QGraphicsRectItem *selectionItem() const { return selectionLayer; }
    ImageLayers *imageLayers() const { return layers; }
    ThresholdLab *thresholdLab() const { return lab; }
    LiveView *liveView() const { return live; }
    RegionMarker *regionMarker() const { return marker.get(); }
    LabOverlays *labOverlays() const { return overlays.get(); }
    PictureReplay *pictureReplay() const { return pictures; }
    // Shows the frames and bitmaps a session file holds (a box says why not); Live View stops.
    bool openSessionPictures(const QString &path);
    // "Live View" and its frames a second, for the status bar; hidden while Live View is off.
    QLabel *liveViewLabel() const { return liveStatus; }

    // Marks Live View off and waits for its exchange in flight.
    void stopLiveView();

public slots:
    void dumpBitmap();
    void dumpFrame();
    void sendBitmap();
    void sendFrame();
    void open();
    void clearBitmap();
    void clearFrame();
    void saveBitmap();
    void saveFrame();
    void sentBitmapOpacity(double opacity);
    void sentFrameOpacity(double opacity);
    void trackSelection();
    void clearSelection();
    void changedSelection();

public:
    // The Live View toggle.
    void toggleLiveView(bool on);
    // The lab's Apply to Camera: its rule through the Options page, then the bitmap to compare.
    void applyLab();

private:
    void setUpNavigation();
    void showPixelUnderMouse(const QPointF &scenePosition);
    void dump(const QString &title, const QFuture<int> &command);
    bool fetchBitmap(Trakeye_image_data_t *bitmap);
    ColourSpace cameraColourSpace() const; // the one the camera tracks in

    // The lab and Live View (viewingpage_lab.cpp)
    void setUpLabAndLiveView();
    void showFrameInLab(ColourSpace space);
    void startLabAtCamera();
    void syncLabWithCamera();
    bool labMatchesCamera() const;
    void showLiveRate(double framesPerSecond);
    void showLiveRunning(bool running);
    void setPicking(bool on);
    void pickAt(const QPointF &scenePosition);

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    CameraSettings *cameraSettings = nullptr;
    QLabel *pixelLabel = nullptr;
    std::function<void()> cardChanged;
    TransferProgress *transferProgress = nullptr;

    MyQGraphicsScene *scene = nullptr;
    QGraphicsPixmapItem *bitmapLayer = nullptr;
    QGraphicsPixmapItem *frameLayer = nullptr;
    QGraphicsRectItem *selectionLayer = nullptr;
    QPainterPath lastSelectionArea;
    ImageLayers *layers = nullptr;

    ThresholdLab *lab = nullptr;
    QPushButton *labButton = nullptr; // shows and hides the lab and its overlays
    ColourSpace labFrameSpace = ColourSpace::Rgb; // what the frame layer's channels carry
    std::unique_ptr<LabOverlays> overlays; // items over the bitmap layer (the scene owns them)
    std::unique_ptr<RegionMarker> marker;  // items over the overlays (the scene owns them)
    LiveView *live = nullptr;
    QPushButton *liveButton = nullptr;
    QLabel *liveRate = nullptr;   // beside the toggle
    QLabel *liveStatus = nullptr; // in the status bar
    QLabel *selectionSize = nullptr; // in the status bar, beside the pixel read-out
    QWidget *navigationRow = nullptr; // Fit and 1:1
    PictureReplay *pictures = nullptr;
};
