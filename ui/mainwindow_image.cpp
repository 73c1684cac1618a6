// Image view, image files and track selection: the slots of the "Viewing" page and of the File
// menu. The layers' state and logic live in ImageLayers; the statistics of Track Selection in
// trackselection.h.

#include "mainwindow.h"

#include "frameimage.h"
#include "globals.h"
#include "imagefiles.h"
#include "imagelayers.h"
#include "trackselection.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "windowsettings.h"
#include "wrappers.h"

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent>

#include <vector>

namespace {
const char imageFilter[] = QT_TRANSLATE_NOOP("MainWindow", "Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)");
}

// The path the image file dialogs start from.
static QString defaultImagePath()
{
    return QDir::cleanPath(WindowSettings::fileDialogFolder(QDir::homePath()) + QDir::separator()
                           + MainWindow::tr("untitled.bmp"));
}

void MainWindow::dumpBitmap()
{
    const QString title = tr("Dump Bitmap Error");
    if (!tryEnterBusy(title))
        return;
    commandFuture = QtConcurrent::run(cameraDumpBitmap);
    const bool ok = waitForCommand(title);
    returnToReady();
    if (ok)
        listDirectory();
}

void MainWindow::dumpFrame()
{
    const QString title = tr("Dump Frame Error");
    if (!tryEnterBusy(title))
        return;
    commandFuture = QtConcurrent::run(cameraDumpFrame, ui->dfHResComboBox->currentIndex(),
                                      ui->dfVResComboBox->currentIndex());
    const bool ok = waitForCommand(title);
    returnToReady();
    if (ok)
        listDirectory();
}

void MainWindow::sendBitmap()
{
    const QString title = tr("Send Bitmap Error");
    if (!tryEnterBusy(title))
        return;
    Trakeye_image_data_t bitmap = {};
    commandFuture = QtConcurrent::run(cameraSendBitmap, &bitmap);
    if (waitForCommand(title))
        imageLayers->showBitmap(ImageLayers::bitmapOverlay(bitmap));
    returnToReady();
}

// A frame takes up to half a minute on the line: while it arrives the status bar shows the columns
// received and the time left, and the picture builds from left to right over the old one.
void MainWindow::sendFrame()
{
    const QString title = tr("Send Frame Error");
    if (!tryEnterBusy(title))
        return;
    const int horizontal = ui->sfHResComboBox->currentIndex();
    const int vertical = ui->sfVResComboBox->currentIndex();
    const int width = 640 >> horizontal, height = 480 >> vertical;
    std::vector<uint16_t> buffer(std::size_t(width) * std::size_t(height));

    commandFuture = QtConcurrent::run(cameraSendFrame, horizontal, vertical, buffer.data(), unsigned(width),
                                      unsigned(height));
    transferProgress->start(tr("columns"), &camera.progressDone, &camera.progressTotal);
    imageLayers->startLiveFrame(buffer.data(), width, height, &camera.progressDone, &camera.progressTotal);
    // The progress goes as soon as the transfer ends, before any error box; this watcher is
    // attached before the command's, so it hears of the end first.
    QFutureWatcher<int> transfer;
    connect(&transfer, &QFutureWatcher<int>::finished, transferProgress, &TransferProgress::finish);
    transfer.setFuture(commandFuture);

    const bool ok = waitForCommand(title);
    transferProgress->finish();
    imageLayers->finishLiveFrame(ok);
    if (ok)
        imageLayers->showFrame(QPixmap::fromImage(frameToImage(buffer.data(), width, height)));
    returnToReady();
}

void MainWindow::open()
{
    const QString title = tr("Open Image Error");
    const QString fileName = askOpenImageFile(this, tr("Open Image"), defaultImagePath(), tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(this, title, tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    QPixmap picture;
    if (!picture.load(fileName)) {
        QMessageBox::critical(this, title, tr("An unknown error occured"), QMessageBox::Ok);
        return;
    }
    imageLayers->showFrame(picture);
}

void MainWindow::clearBitmap()
{
    imageLayers->clearBitmap();
}

void MainWindow::clearFrame()
{
    imageLayers->clearFrame();
}

// Saves one layer at its own size (the bitmap is 80 x 60 however it is shown).
static void saveLayer(MainWindow *window, const QPixmap &layer, const QString &caption, const QString &title)
{
    const QString fileName = askSaveImageFile(window, caption, defaultImagePath(), MainWindow::tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(window, title, MainWindow::tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    if (!writeImageFile(layer.toImage(), fileName))
        QMessageBox::critical(window, title, MainWindow::tr("An unknown error occured"), QMessageBox::Ok);
}

void MainWindow::saveBitmap()
{
    saveLayer(this, bitmapItem->pixmap(), tr("Save Bitmap"), tr("Save Bitmap Error"));
}

void MainWindow::saveFrame()
{
    saveLayer(this, frameItem->pixmap(), tr("Save Frame"), tr("Save Frame Error"));
}

void MainWindow::sentBitmapOpacity(double opacity)
{
    bitmapItem->setOpacity(opacity);
}

void MainWindow::sentFrameOpacity(double opacity)
{
    frameItem->setOpacity(opacity);
}

// Thresholds from the selected pixels at a confidence level the user picks, sent to the camera;
// then a fresh bitmap shows what they track.
void MainWindow::trackSelection()
{
    bool ok = false;
    const double level = QInputDialog::getDouble(this, tr("Enter the Confidence Level"),
                                                 tr("Confidence Interval Level coefficient"), 50, 0, 99, 0, &ok,
                                                 Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    if (!ok)
        return;
    // A drag wholly outside the picture selects no pixel: there is nothing to measure.
    const QRect region = imageLayers->selectedRegion();
    if (region.isEmpty())
        return;
    const RegionStatistics statistics = regionStatistics(imageLayers->frameImage().copy(region));
    if (statistics.pixels == 0)
        return;
    const std::array<int, 6> thresholds = trackingThresholds(statistics, level);
    QSpinBox *const boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                                ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setValue(thresholds[i]);
    setTrackingParametersApply();
    sendBitmap();
}

void MainWindow::clearSelection()
{
    imageLayers->clearSelection();
}

void MainWindow::changedSelection()
{
    imageLayers->updateSelection();
}

void MainWindow::showPixelUnderMouse(const QPointF &scenePosition)
{
    pixelLabel->setText(imageLayers->pixelText(scenePosition));
}
