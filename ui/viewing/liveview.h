#pragma once
// LiveView: while its toggle is on, the Viewing page loops: a frame at the resolution of Send
// Frame Control (drawn column by column while it arrives), the tracking bitmap, then the bitmap
// layer with the tracked region's box and centroid over the frame.
//
// It runs in the background as the status poll does: it holds no busy lock, each step starts from
// the end of the one before, and a step starts only while no action holds the busy lock. An action
// started meanwhile waits (on the camera's lock) for the transfer in flight and runs before the
// next step; the actions that must not share the line with it (reset, end, sleep, the streams,
// Send Frame) stop it first with stopAndWait(), through the runner, with which it registers as a
// background loop. Unticking ends it after the transfer in flight, with no box; the last frame
// stays.

#include "backgroundloop.h"
#include "ratemeter.h"
#include "trakeye_records.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <vector>

class CommandRunner;
class ImageLayers;
class RegionMarker;

class LiveView : public QObject, public BackgroundLoop
{
    Q_OBJECT

public:
    LiveView(CommandRunner *runner, ImageLayers *layers, RegionMarker *marker, QObject *parent = nullptr);
    ~LiveView() override;

    bool isRunning() const { return running; }
    bool transferInFlight() const { return inFlight != Step::None; }
    double framesPerSecond() const { return meter.rate(); }

    // Starts the loop (its first step waits while an action holds the busy lock).
    void start();
    // Ends the loop after the transfer in flight, at once.
    void stop();
    // Ends the loop and waits until the transfer in flight has been handled.
    void stopAndWait() override;
    bool exchangeInFlight() const override { return transferInFlight(); }
    bool yieldsAtOnce() const override { return true; } // a frame takes up to half a minute
    // The Send Frame Control indices for the next frame: 640 >> horizontal by 480 >> vertical.
    void setResolution(int horizontal, int vertical);

signals:
    void frameReceived(); // the frame layer shows the cycle's frame
    void bitmapReceived(const Trakeye_image_data_t &bitmap);
    void rateChanged(double framesPerSecond);
    void runningChanged(bool running);

private:
    enum class Step { None, Frame, Bitmap };
    void next();
    void startFrame();
    void startBitmap();
    void stepDone();
    void finish();

    CommandRunner *runner;
    ImageLayers *layers;
    RegionMarker *marker;
    bool running = false;
    bool waitingForReady = false;
    Step inFlight = Step::None;
    bool bitmapNext = false; // the cycle's frame is in: its bitmap comes next
    int horizontalIndex = 3, verticalIndex = 3;
    int width = 0, height = 0;
    std::vector<uint16_t> buffer;
    Trakeye_image_data_t bitmap = {};
    QFuture<int> future;
    QFutureWatcher<int> watcher;
    QEventLoop stopLoop;
    RateMeter meter;
    QElapsedTimer clock;
};
