#pragma once
// ViewingPage: the "Viewing" tab. The image view's scene with its layers (the frame, the tracking
// bitmap, the lab's overlays, Live View's box and centroid, the selection; their logic is
// ImageLayers), Fit and 1:1, the opacities and Track Selection are the page's own. The camera's
// pictures are PictureCapture's, the picture files LayerFiles', Live View's loop LiveView's and
// its toggle LiveViewControl's, the threshold lab's place LabLink's, and a session's pictures
// PictureReplay's; the page's slots are the form's and the File menu's.

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <memory>

class CameraSettings;
class CommandRunner;
class EnableTable;
class ImageLayers;
class LabLink;
class LabOverlays;
class LayerFiles;
class LiveView;
class LiveViewControl;
class MyQGraphicsScene;
class PictureCapture;
class PictureReplay;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QLabel;
class RegionMarker;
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

    // What Live View's marker and the lab's overlays show, read only.
    const RegionMarker *regionMarker() const { return marker.get(); }
    const LabOverlays *labOverlays() const { return overlays.get(); }
    // Shows the frames and bitmaps a session file holds (a box says why not); Live View stops.
    bool openSessionPictures(const QString &path);
    // "Live View" and its frames a second, for the status bar; hidden while Live View is off.
    QLabel *liveViewLabel() const;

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

private:
    void makeScene();
    void makeParts(std::function<void()> cardChanged);
    void makeConnections();
    void setUpNavigation();
    void showPixelUnderMouse(const QPointF &scenePosition);

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    CameraSettings *cameraSettings = nullptr;
    QLabel *pixelLabel = nullptr;
    TransferProgress *transferProgress = nullptr;

    // Bottom to top: the frame, the bitmap, the lab's overlays, the marker, the selection.
    MyQGraphicsScene *scene = nullptr;
    QGraphicsPixmapItem *bitmapLayer = nullptr;
    QGraphicsPixmapItem *frameLayer = nullptr;
    QGraphicsRectItem *selectionLayer = nullptr;
    QPainterPath lastSelectionArea;
    ImageLayers *layers = nullptr;
    std::unique_ptr<LabOverlays> overlays; // their items belong to the scene
    std::unique_ptr<RegionMarker> marker;  // its items belong to the scene

    LiveView *live = nullptr;
    PictureReplay *pictures = nullptr;
    PictureCapture *capture = nullptr;
    LayerFiles *files = nullptr;
    LabLink *labLink = nullptr;
    LiveViewControl *liveControl = nullptr;
    QLabel *selectionSize = nullptr; // in the status bar, beside the pixel read-out
    QWidget *navigationRow = nullptr; // Fit and 1:1
};
