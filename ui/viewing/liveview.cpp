#include "liveview.h"

#include "bitmapregion.h"
#include "commandrunner.h"
#include "frameimage.h"
#include "globals.h"
#include "imagelayers.h"
#include "wrappers.h"

#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

LiveView::LiveView(CommandRunner *commandRunner, ImageLayers *imageLayers, RegionMarker *regionMarker, QObject *parent)
    : QObject(parent), runner(commandRunner), layers(imageLayers), marker(regionMarker)
{
    runner->addBackgroundLoop(this);
    connect(&watcher, &QFutureWatcher<int>::finished, this, &LiveView::stepDone);
    // A step held back by an action starts once the action has returned to ready: queued, so an
    // action of several commands in a row (Track Selection, Apply to Camera) runs them all first.
    connect(
        runner, &CommandRunner::returnedToReady, this,
        [this] {
            if (waitingForReady) {
                waitingForReady = false;
                next();
            }
        },
        Qt::QueuedConnection);
    clock.start();
}

// The worker of a step in flight writes into this object's buffer: the window closes the port
// first, so the step ends at once.
LiveView::~LiveView()
{
    if (inFlight != Step::None)
        future.waitForFinished();
}

void LiveView::setResolution(int horizontal, int vertical)
{
    horizontalIndex = horizontal;
    verticalIndex = vertical;
}

void LiveView::start()
{
    if (running)
        return;
    running = true;
    bitmapNext = false;
    meter.reset();
    meter.add(clock.elapsed()); // the first cycle's rate is known once it ends
    emit runningChanged(true);
    emit rateChanged(0);
    if (inFlight == Step::None) // else the transfer still in flight from before goes on into the loop
        next();
}

void LiveView::stop()
{
    if (!running)
        return;
    running = false;
    waitingForReady = false;
    emit runningChanged(false);
}

void LiveView::stopAndWait()
{
    stop();
    waitForExchange();
}

void LiveView::waitForExchange()
{
    if (inFlight != Step::None)
        CommandRunner::runNestedLoop(stopLoop);
}

// The next step of the cycle, unless an action holds the busy lock: then the step waits for it.
void LiveView::next()
{
    if (!running)
        return;
    if (runner->isBusy()) {
        waitingForReady = true;
        return;
    }
    if (bitmapNext)
        startBitmap();
    else
        startFrame();
}

void LiveView::startFrame()
{
    width = 640 >> horizontalIndex;
    height = 480 >> verticalIndex;
    buffer.assign(size_t(width) * size_t(height), 0);
    inFlight = Step::Frame;
    future = runner->start(cameraSendFrame, horizontalIndex, verticalIndex, buffer.data(), unsigned(width),
                           unsigned(height));
    layers->startLiveFrame(buffer.data(), width, height, &camera.progressDone, &camera.progressTotal);
    watcher.setFuture(future);
}

void LiveView::startBitmap()
{
    inFlight = Step::Bitmap;
    future = runner->start(cameraSendBitmap, &bitmap);
    watcher.setFuture(future);
}

void LiveView::stepDone()
{
    if (inFlight == Step::None || !future.isFinished())
        return; // a watcher replay of a step already handled
    const Step done = inFlight;
    inFlight = Step::None;
    const int result = future.result();
    if (done == Step::Frame)
        layers->finishLiveFrame(result >= 0);
    if (result < 0 && running && runner->isBreakingOff()) {
        // Broken off for the user's action: the cycle starts again once the action has ended.
        bitmapNext = false;
        finish();
        next();
        return;
    }
    if (result < 0) {
        bitmapNext = false;
        const bool wasRunning = running;
        stop();
        finish();
        if (wasRunning && runner->backgroundFailureIsNews(result))
            QMessageBox::critical(qobject_cast<QWidget *>(parent())->window(), tr("Live View Error"),
                                  runner->failureText(result), QMessageBox::Ok);
        return;
    }
    if (done == Step::Frame) {
        layers->showLiveFrame(frameToImage(buffer.data(), width, height));
        emit frameReceived();
    } else {
        layers->showBitmap(ImageLayers::bitmapOverlay(bitmap));
        marker->show(bitmapRegion(bitmap));
        emit bitmapReceived(bitmap);
        meter.add(clock.elapsed());
        emit rateChanged(meter.rate());
    }
    // After a frame the bitmap follows; after the bitmap the next cycle.
    bitmapNext = done == Step::Frame;
    finish();
    next();
}

// Ends the wait of stopAndWait() or waitForExchange() for the step just handled.
void LiveView::finish()
{
    if (stopLoop.isRunning())
        stopLoop.exit(0);
}
