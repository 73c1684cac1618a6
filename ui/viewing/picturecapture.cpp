#include "picturecapture.h"

#include "bitmapregion.h"
#include "commandrunner.h"
#include "frameimage.h"
#include "globals.h"
#include "imagelayers.h"
#include "liveview.h"
#include "picturereplay.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <vector>

PictureCapture::PictureCapture(Ui_MainWindow *ui, CommandRunner *runner, ImageLayers *layers, RegionMarker *marker,
                               LiveView *live, PictureReplay *pictures, TransferProgress *progress,
                               std::function<void()> cardChanged, QObject *parent)
    : QObject(parent), ui(ui), runner(runner), layers(layers), marker(marker), live(live), pictures(pictures),
      progress(progress), cardChanged(std::move(cardChanged))
{
}

// A frame takes up to half a minute on the line: while it arrives the status bar shows the columns
// received and the time left, and the picture builds from left to right over the old one.
void PictureCapture::sendFrame()
{
    const QString title = tr("Send Frame Error");
    if (!runner->tryEnterBusy(title))
        return;
    runner->stopBackgroundLoop(live); // one frame on the line at a time
    pictures->close();
    const int horizontal = ui->sfHResComboBox->currentIndex();
    const int vertical = ui->sfVResComboBox->currentIndex();
    const int width = 640 >> horizontal, height = 480 >> vertical;
    std::vector<uint16_t> buffer(std::size_t(width) * std::size_t(height));

    const QFuture<int> command = runner->start(cameraSendFrame, horizontal, vertical, buffer.data(), unsigned(width),
                                               unsigned(height));
    progress->start(tr("columns"), &camera.progressDone, &camera.progressTotal);
    layers->startLiveFrame(buffer.data(), width, height, &camera.progressDone, &camera.progressTotal);
    // The progress goes as soon as the transfer ends, before any error box.
    const bool ok = runner->wait(command, title, progress);
    layers->finishLiveFrame(ok);
    if (ok) {
        layers->showFrame(QPixmap::fromImage(frameToImage(buffer.data(), width, height)));
        emit frameCaptured();
    }
    runner->returnToReady();
}

bool PictureCapture::sendBitmap(Trakeye_image_data_t *bitmap)
{
    const QString title = tr("Send Bitmap Error");
    if (!runner->tryEnterBusy(title))
        return false;
    const bool ok = runner->wait(runner->start(cameraSendBitmap, bitmap), title);
    if (ok) {
        layers->showBitmap(ImageLayers::bitmapOverlay(*bitmap));
        marker->clear();
    }
    runner->returnToReady();
    return ok;
}

void PictureCapture::dumpFrame()
{
    const QString title = tr("Dump Frame Error");
    if (!runner->tryEnterBusy(title))
        return;
    dump(title, runner->start(cameraDumpFrame, ui->dfHResComboBox->currentIndex(), ui->dfVResComboBox->currentIndex()));
}

void PictureCapture::dumpBitmap()
{
    const QString title = tr("Dump Bitmap Error");
    if (!runner->tryEnterBusy(title))
        return;
    dump(title, runner->start(cameraDumpBitmap));
}

// The camera saves a picture to its card; the card's listing follows only when it did.
void PictureCapture::dump(const QString &title, const QFuture<int> &command)
{
    const bool ok = runner->wait(command, title);
    runner->returnToReady();
    if (ok)
        cardChanged();
}
