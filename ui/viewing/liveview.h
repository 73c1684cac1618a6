#pragma once
// LiveView: while its toggle is on, the Viewing page loops: a frame at the resolution of Send
// Frame Control (drawn column by column while it arrives), the tracking bitmap, then the bitmap
// layer with the tracked region's box and centroid over the frame.
//
// It runs in the background as the status poll does: it holds no busy lock, each step starts from
// the end of the one before, and a step starts only while no action holds the busy lock. It
// registers with the runner as a background loop. An action started meanwhile breaks off the frame
// in flight (the runner closes the port under it and joins the camera again) and runs at once; the
// loop starts the cycle again with a fresh frame once the action has ended. The actions that must
// not share the line with it (reset, end, sleep, the streams, Send Frame, unticking) stop it
// instead. The last complete frame stays.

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
    void waitForExchange() override;
    bool exchangeInFlight() const override { return transferInFlight(); }
    // A frame takes up to half a minute; the bitmap a fraction of a second, which is waited for.
    bool yieldsAtOnce() const override { return inFlight == Step::Frame; }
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
