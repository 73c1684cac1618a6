#pragma once
// PictureCapture: the camera's pictures on the Viewing page. Send Frame fetches a frame at the
// resolution of Send Frame Control and shows it column by column while it arrives, with the
// columns and the time left in the status bar; Send Bitmap fetches the tracking bitmap into its
// layer; Dump Frame and Dump Bitmap have the camera save them to its card. Each is an action:
// the busy lock, one box on a failure, then ready again.

#include "trakeye_records.h"

#include <QFuture>
#include <QObject>

#include <functional>

class CommandRunner;
class ImageLayers;
class LiveView;
class PictureReplay;
class RegionMarker;
class TransferProgress;
class Ui_MainWindow;

class PictureCapture : public QObject
{
    Q_OBJECT

public:
    // A frame stops Live View and closes a session's pictures first (one frame on the line at a
    // time). A dump that wrote a new file runs `cardChanged` (the card's listing is out of date).
    PictureCapture(Ui_MainWindow *ui, CommandRunner *runner, ImageLayers *layers, RegionMarker *marker, LiveView *live,
                   PictureReplay *pictures, TransferProgress *progress, std::function<void()> cardChanged,
                   QObject *parent = nullptr);

    void sendFrame();
    // True when the bitmap came (into `bitmap`) and is shown; Live View's box and centroid, which
    // belong to another bitmap, go.
    bool sendBitmap(Trakeye_image_data_t *bitmap);
    void dumpFrame();
    void dumpBitmap();

signals:
    void frameCaptured(); // the frame layer shows the camera's new frame

private:
    void dump(const QString &title, const QFuture<int> &command);

    Ui_MainWindow *ui;
    CommandRunner *runner;
    ImageLayers *layers;
    RegionMarker *marker;
    LiveView *live;
    PictureReplay *pictures;
    TransferProgress *progress;
    std::function<void()> cardChanged;
};
