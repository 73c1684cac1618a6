#pragma once
// ViewingPage: the "Viewing" tab. The image view's three layers (frame, tracking bitmap,
// selection; their logic is ImageLayers), the frame that builds column by column while it
// arrives, the image files of the File menu, Track Selection and the dumps to the card.

#include <QFuture>
#include <QPainterPath>
#include <QWidget>

class CommandRunner;
class DiskPage;
class ImageLayers;
class MyQGraphicsScene;
class OptionsPage;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QLabel;
class TransferProgress;
class Ui_MainWindow;

class ViewingPage : public QWidget
{
    Q_OBJECT

public:
    explicit ViewingPage(QWidget *parent = nullptr);
    ~ViewingPage() override;
    // Called once the form is set up. `pixelLabel` and `progress` are the status bar's pixel
    // read-out and transfer progress; Track Selection applies its thresholds through `options`,
    // and a dump relists the card through `disk`.
    void setUp(Ui_MainWindow *form, CommandRunner *commandRunner, OptionsPage *options, DiskPage *disk,
               QLabel *pixelLabel, TransferProgress *progress);

    void resetControls();
    void fitView(); // the image view fitted to its scene

    MyQGraphicsScene *imageScene() const { return scene; }
    QGraphicsPixmapItem *frameItem() const { return frameLayer; }
    QGraphicsPixmapItem *bitmapItem() const { return bitmapLayer; }
    QGraphicsRectItem *selectionItem() const { return selectionLayer; }
    ImageLayers *imageLayers() const { return layers; }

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
    void showPixelUnderMouse(const QPointF &scenePosition);
    void dump(const QString &title, const QFuture<int> &command);

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    OptionsPage *optionsPage = nullptr;
    DiskPage *diskPage = nullptr;
    QLabel *pixelLabel = nullptr;
    TransferProgress *transferProgress = nullptr;

    MyQGraphicsScene *scene = nullptr;
    QGraphicsPixmapItem *bitmapLayer = nullptr;
    QGraphicsPixmapItem *frameLayer = nullptr;
    QGraphicsRectItem *selectionLayer = nullptr;
    QPainterPath lastSelectionArea;
    ImageLayers *layers = nullptr;
};
