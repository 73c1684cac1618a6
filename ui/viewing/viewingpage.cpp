// Image view, image files and track selection: the slots of the "Viewing" page and of the File
// menu. The layers' state and logic live in ImageLayers; the statistics of Track Selection in
// trackselection.h.

#include "viewingpage.h"

#include "bitmapregion.h"
#include "camerasession.h"
#include "commandrunner.h"
#include "enabletable.h"
#include "myqgraphicsscene.h"
#include "camerasettings.h"
#include "picturereplay.h"

#include "frameimage.h"
#include "globals.h"
#include "imagefiles.h"
#include "imagelayers.h"
#include "liveview.h"
#include "laboverlays.h"
#include "thresholdlab.h"
#include "trackselection.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "viewnavigator.h"
#include "windowsettings.h"
#include "wrappers.h"

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <vector>

namespace {
const char imageFilter[] = QT_TRANSLATE_NOOP("ViewingPage", "Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)");
}

// The path the image file dialogs start from: the last folder chosen and a file name.
static QString imageDialogPath(const QString &fileName)
{
    return QDir::cleanPath(WindowSettings::fileDialogFolder(QDir::homePath()) + QDir::separator() + fileName);
}

// The name a save offers says what the picture is, its size and when it came, so two saves never
// offer the same name: "frame-160x120-20261226-101500.png".
static QString saveName(const char *what, const QPixmap &layer, const QDateTime &taken)
{
    return QStringLiteral("%1-%2x%3-%4.png")
        .arg(QLatin1String(what))
        .arg(layer.width())
        .arg(layer.height())
        .arg((taken.isValid() ? taken : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

ViewingPage::ViewingPage(QWidget *parent) : QWidget(parent)
{
}

// The overlays' and marker's items belong to the scene, which deletes them.
ViewingPage::~ViewingPage()
{
    overlays.reset();
    marker.reset();
    delete scene;
}

void ViewingPage::setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *settings,
                        QLabel *pixelReadOut, TransferProgress *progress, std::function<void()> cardChanged)
{
    this->cardChanged = std::move(cardChanged);
    ui = form;
    runner = commandRunner;
    cameraSettings = settings;
    pixelLabel = pixelReadOut;
    transferProgress = progress;

    // The image view: frame at the bottom, bitmap over it, selection on top.
    scene = new MyQGraphicsScene;
    frameLayer = scene->addPixmap(QPixmap());
    bitmapLayer = scene->addPixmap(QPixmap());
    selectionLayer = scene->addRect(QRectF());
    ui->imageView->setScene(scene);
    lastSelectionArea = scene->selectionArea();
    layers = new ImageLayers(ui, scene, frameLayer, bitmapLayer, selectionLayer, &lastSelectionArea, this);
    ui->imageView->viewport()->setMouseTracking(true); // the pixel read-out follows the mouse

    connect(scene, &QGraphicsScene::selectionChanged, this, &ViewingPage::changedSelection);
    connect(scene, &MyQGraphicsScene::pointerMoved, this, &ViewingPage::showPixelUnderMouse);
    connect(scene, &MyQGraphicsScene::pointerLeft, pixelLabel, &QLabel::clear);
    setUpNavigation();
    setUpLabAndLiveView();
    connect(runner->session(), &CameraSession::stateChanged, layers,
            [this] { layers->setCameraAvailable(runner->session()->isConnected()); });
}

void ViewingPage::resetControls(bool keepPictures)
{
    pixelLabel->clear();
    if (keepPictures) {
        layers->finishLiveFrame(false);
        return;
    }
    ui->actionSave_Frame->setEnabled(false);
    ui->actionSave_Bitmap->setEnabled(false);
    ui->actionClear_Frame->setEnabled(false);
    ui->actionClear_Bitmap->setEnabled(false);

    layers->reset(); // both layers empty
    marker->clear();
    showFrameInLab(ColourSpace::Rgb);

    for (QComboBox *box : {ui->sfHResComboBox, ui->sfVResComboBox, ui->dfHResComboBox, ui->dfVResComboBox})
        box->setCurrentIndex(0);

    bitmapLayer->setOpacity(0.5);
    frameLayer->setOpacity(1.0);
    ui->sentBitmapOpacitySpinBox->setValue(0.5);
    ui->sentFrameOpacitySpinBox->setValue(1.0);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
    ui->sentFrameOpacitySpinBox->setEnabled(false);

    selectionLayer->setRect(0, 0, 0, 0);
    ui->trackSelectionButton->setEnabled(false);
    ui->clearSelectionButton->setEnabled(false);
    ui->imageView->setDragMode(QGraphicsView::NoDrag);
}

void ViewingPage::addEnableRows(EnableTable &table)
{
    using T = EnableTable;
    for (QWidget *part : std::initializer_list<QWidget *>{ui->imageView, navigationRow, ui->opacityControl,
                                                          ui->trackingControl, lab})
        table.add(part, T::offline);
    table.add(lab->findChild<QWidget *>(QStringLiteral("labApplyButton")), T::connected);
}

void ViewingPage::fitView()
{
    layers->navigator()->refit();
}

void ViewingPage::dumpBitmap()
{
    const QString title = tr("Dump Bitmap Error");
    if (!runner->tryEnterBusy(title))
        return;
    dump(title, runner->start(cameraDumpBitmap));
}

void ViewingPage::dumpFrame()
{
    const QString title = tr("Dump Frame Error");
    if (!runner->tryEnterBusy(title))
        return;
    dump(title, runner->start(cameraDumpFrame, ui->dfHResComboBox->currentIndex(), ui->dfVResComboBox->currentIndex()));
}

// The camera saves a picture to its card; the card's listing follows only when it did.
void ViewingPage::dump(const QString &title, const QFuture<int> &command)
{
    const bool ok = runner->wait(command, title);
    runner->returnToReady();
    if (ok)
        cardChanged();
}

void ViewingPage::sendBitmap()
{
    Trakeye_image_data_t bitmap = {};
    fetchBitmap(&bitmap);
}

// Send Bitmap's action: true when the bitmap came and is shown (Live View's box and centroid,
// which belong to another bitmap, go).
bool ViewingPage::fetchBitmap(Trakeye_image_data_t *bitmap)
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

// A frame takes up to half a minute on the line: while it arrives the status bar shows the columns
// received and the time left, and the picture builds from left to right over the old one.
void ViewingPage::sendFrame()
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
    transferProgress->start(tr("columns"), &camera.progressDone, &camera.progressTotal);
    layers->startLiveFrame(buffer.data(), width, height, &camera.progressDone, &camera.progressTotal);
    // The progress goes as soon as the transfer ends, before any error box.
    const bool ok = runner->wait(command, title, transferProgress);
    layers->finishLiveFrame(ok);
    if (ok) {
        layers->showFrame(QPixmap::fromImage(frameToImage(buffer.data(), width, height)));
        showFrameInLab(cameraColourSpace());
    }
    runner->returnToReady();
}

void ViewingPage::open()
{
    const QString title = tr("Open Image Error");
    const QString fileName = askOpenImageFile(window(), tr("Open Image"), imageDialogPath(tr("untitled.bmp")),
                                                tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(window(), title, tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    QPixmap picture;
    if (!picture.load(fileName)) {
        QMessageBox::critical(window(), title, tr("An unknown error occured"), QMessageBox::Ok);
        return;
    }
    layers->showFrame(picture);
    showFrameInLab(ColourSpace::Rgb);
}

void ViewingPage::clearBitmap()
{
    layers->clearBitmap();
    marker->clear();
}

void ViewingPage::clearFrame()
{
    layers->clearFrame();
    showFrameInLab(ColourSpace::Rgb);
}

// Saves one layer at its own size (the bitmap is 80 x 60 however it is shown).
static void saveLayer(QWidget *window, const QPixmap &layer, const QString &suggestion, const QString &caption,
                      const QString &title)
{
    const QString fileName = askSaveImageFile(window, caption, imageDialogPath(suggestion), ViewingPage::tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(window, title, ViewingPage::tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    if (!writeImageFile(layer.toImage(), fileName))
        QMessageBox::critical(window, title, ViewingPage::tr("An unknown error occured"), QMessageBox::Ok);
}

void ViewingPage::saveBitmap()
{
    saveLayer(window(), bitmapLayer->pixmap(), saveName("bitmap", bitmapLayer->pixmap(), layers->bitmapTime()),
              tr("Save Bitmap"), tr("Save Bitmap Error"));
}

void ViewingPage::saveFrame()
{
    saveLayer(window(), frameLayer->pixmap(), saveName("frame", frameLayer->pixmap(), layers->frameTime()),
              tr("Save Frame"), tr("Save Frame Error"));
}

void ViewingPage::sentBitmapOpacity(double opacity)
{
    bitmapLayer->setOpacity(opacity);
}

void ViewingPage::sentFrameOpacity(double opacity)
{
    frameLayer->setOpacity(opacity);
}

// Thresholds from the selected pixels at a confidence level the user picks, sent to the camera;
// then a fresh bitmap shows what they track.
void ViewingPage::trackSelection()
{
    bool ok = false;
    const double level = QInputDialog::getDouble(window(), tr("Enter the Confidence Level"),
                                                 tr("Confidence Interval Level coefficient"), 50, 0, 99, 0, &ok,
                                                 Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    if (!ok)
        return;
    // A drag wholly outside the picture selects no pixel: there is nothing to measure.
    const QRect region = layers->selectedRegion();
    if (region.isEmpty())
        return;
    const auto thresholds = selectionThresholds(layers->frameImage().copy(region), level);
    if (!thresholds)
        return;
    // The bitmap shows what the new thresholds track: only once the camera has taken them.
    if (cameraSettings->applyThresholds(*thresholds))
        sendBitmap();
}

void ViewingPage::clearSelection()
{
    layers->clearSelection();
    marker->clear();
    if (labButton->isChecked())
        lab->setSelection(QRect());
}

void ViewingPage::changedSelection()
{
    if (lab->picking())
        return; // a click picks a colour; the selection stays
    layers->updateSelection();
    if (labButton->isChecked())
        lab->setSelection(layers->selectedRegion());
}

ColourSpace ViewingPage::cameraColourSpace() const
{
    return cameraSettings->accepted().lastColorTracking ? ColourSpace::YCbCr : ColourSpace::Rgb;
}

// Fit and 1:1 at the foot of the page's controls; the selection's size beside the pixel read-out.
void ViewingPage::setUpNavigation()
{
    auto *row = navigationRow = new QWidget(this);
    row->setObjectName(QStringLiteral("viewNavigationRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *fitButton = new QPushButton(tr("Fit"), row);
    fitButton->setObjectName(QStringLiteral("viewFitButton"));
    fitButton->setToolTip(tr("Fit the picture to the view (the wheel zooms about the pointer; drag with the middle "
                             "button, or hold Space, to pan)"));
    auto *actualSizeButton = new QPushButton(tr("1:1"), row);
    actualSizeButton->setObjectName(QStringLiteral("viewActualSizeButton"));
    actualSizeButton->setToolTip(tr("One frame pixel on one screen pixel"));
    auto *scaleLabel = new QLabel(row);
    scaleLabel->setObjectName(QStringLiteral("viewScaleLabel"));
    rowLayout->addWidget(fitButton);
    rowLayout->addWidget(actualSizeButton);
    rowLayout->addWidget(scaleLabel, 1);
    ui->imageControlLayout->addWidget(row);

    selectionSize = new QLabel;
    selectionSize->setObjectName(QStringLiteral("selectionSizeLabel"));
    ui->StatusBar->addWidget(selectionSize);

    ViewNavigator *navigator = layers->navigator();
    connect(fitButton, &QPushButton::clicked, navigator, &ViewNavigator::fit);
    connect(actualSizeButton, &QPushButton::clicked, navigator, &ViewNavigator::actualSize);
    connect(navigator, &ViewNavigator::scaleChanged, scaleLabel, [this, scaleLabel](double scale) {
        const bool picture = !frameLayer->pixmap().isNull() || !bitmapLayer->pixmap().isNull();
        scaleLabel->setText(scale > 0 && picture ? tr("%1 %").arg(QLocale().toString(100 * scale, 'f', 0)) : QString());
    });
    connect(layers, &ImageLayers::selectionChanged, selectionSize, [this](const QRect &region) {
        selectionSize->setText(region.isEmpty() ? QString()
                                                : tr("Selection %1 x %2 pixels").arg(region.width()).arg(region.height()));
    });
}

void ViewingPage::showPixelUnderMouse(const QPointF &scenePosition)
{
    pixelLabel->setText(layers->pixelText(scenePosition));
}
