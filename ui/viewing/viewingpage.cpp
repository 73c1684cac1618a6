// The Viewing page: its scene and layers, the parts it is made of and their connections, and the
// slots of the page and of the File menu.

#include "viewingpage.h"

#include "bitmapregion.h"
#include "camerasession.h"
#include "camerasettings.h"
#include "commandrunner.h"
#include "enabletable.h"
#include "imagelayers.h"
#include "lablink.h"
#include "laboverlays.h"
#include "layerfiles.h"
#include "liveview.h"
#include "liveviewcontrol.h"
#include "myqgraphicsscene.h"
#include "picturecapture.h"
#include "picturereplay.h"
#include "thresholdlab.h"
#include "trackselection.h"
#include "ui_mainwindow.h"
#include "viewnavigator.h"

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

// "150 %"
static QString scaleText(double scale)
{
    return ViewingPage::tr("%1 %").arg(QLocale().toString(100 * scale, 'f', 0));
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
    ui = form;
    runner = commandRunner;
    cameraSettings = settings;
    pixelLabel = pixelReadOut;
    transferProgress = progress;
    makeScene();
    setUpNavigation();
    makeParts(std::move(cardChanged));
    makeConnections();
}

void ViewingPage::makeScene()
{
    scene = new MyQGraphicsScene;
    frameLayer = scene->addPixmap(QPixmap());
    bitmapLayer = scene->addPixmap(QPixmap());
    selectionLayer = scene->addRect(QRectF());
    ui->imageView->setScene(scene);
    lastSelectionArea = scene->selectionArea();
    layers = new ImageLayers(ui, scene, frameLayer, bitmapLayer, selectionLayer, &lastSelectionArea, this);
    ui->imageView->viewport()->setMouseTracking(true); // the pixel read-out follows the mouse
    // The view takes the width the controls and the lab leave, down to a 160 x 120 frame's, and
    // asks for no more: its own wish follows the picture's zoom, and would make a narrow window's
    // page scroll sideways once the lab opens. The picture fits itself to the view. (Its stretch
    // makes the layout start it at that minimum, not at the ignored wish.)
    QSizePolicy policy = ui->imageView->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(1);
    ui->imageView->setSizePolicy(policy);
    ui->imageView->setMinimumWidth(160);
    // Each stacks itself under the selection, so the marker lies over the overlays.
    overlays = std::make_unique<LabOverlays>(scene, selectionLayer);
    marker = std::make_unique<RegionMarker>(bitmapLayer, selectionLayer);
}

void ViewingPage::makeParts(std::function<void()> cardChanged)
{
    live = new LiveView(runner, layers, marker.get(), this);
    pictures = new PictureReplay(layers, marker.get(), ui->imageView);
    capture = new PictureCapture(ui, runner, layers, marker.get(), live, pictures, transferProgress,
                                 std::move(cardChanged), this);
    files = new LayerFiles(window(), layers, frameLayer, bitmapLayer, this);
    labLink = new LabLink(ui, this, cameraSettings, layers, scene, frameLayer, overlays.get(), capture);
    liveControl = new LiveViewControl(ui, runner, live, this);
}

void ViewingPage::makeConnections()
{
    connect(scene, &QGraphicsScene::selectionChanged, this, &ViewingPage::changedSelection);
    connect(scene, &MyQGraphicsScene::pointerMoved, this, &ViewingPage::showPixelUnderMouse);
    connect(scene, &MyQGraphicsScene::pointerLeft, pixelLabel, &QLabel::clear);
    connect(runner->session(), &CameraSession::stateChanged, layers,
            [this] { layers->setCameraAvailable(runner->session()->isConnected()); });
    // The lab follows every new frame; a session's pictures give way to the camera's own.
    connect(capture, &PictureCapture::frameCaptured, labLink, &LabLink::showCameraFrame);
    connect(files, &LayerFiles::frameOpened, labLink, [this] { labLink->showFrame(ColourSpace::Rgb); });
    connect(pictures, &PictureReplay::frameShown, labLink, [this] { labLink->showFrame(ColourSpace::Rgb); });
    connect(live, &LiveView::frameReceived, labLink, &LabLink::showCameraFrame);
    connect(live, &LiveView::bitmapReceived, labLink, &LabLink::compareCameraBitmap);
    connect(live, &LiveView::runningChanged, pictures, [this](bool running) {
        if (running)
            pictures->close();
    });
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
    labLink->showFrame(ColourSpace::Rgb);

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
    ThresholdLab *lab = labLink->lab();
    for (QWidget *part : std::initializer_list<QWidget *>{ui->imageView, navigationRow, ui->opacityControl,
                                                          ui->trackingControl, lab})
        table.add(part, T::offline);
    table.add(lab->findChild<QWidget *>(QStringLiteral("labApplyButton")), T::connected);
}

void ViewingPage::fitView()
{
    layers->navigator()->refit();
}

QLabel *ViewingPage::liveViewLabel() const
{
    return liveControl->statusLabel();
}

bool ViewingPage::openSessionPictures(const QString &path)
{
    stopLiveView();
    QString error;
    if (!pictures->open(path, &error)) {
        QMessageBox::warning(window(), tr("Open Recording"),
                             tr("Cannot show the pictures of %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    return true;
}

void ViewingPage::stopLiveView()
{
    live->stopAndWait();
}

void ViewingPage::dumpBitmap()
{
    capture->dumpBitmap();
}

void ViewingPage::dumpFrame()
{
    capture->dumpFrame();
}

void ViewingPage::sendBitmap()
{
    Trakeye_image_data_t bitmap = {};
    capture->sendBitmap(&bitmap);
}

void ViewingPage::sendFrame()
{
    capture->sendFrame();
}

void ViewingPage::open()
{
    files->open();
}

void ViewingPage::clearBitmap()
{
    layers->clearBitmap();
    marker->clear();
}

void ViewingPage::clearFrame()
{
    layers->clearFrame();
    labLink->showFrame(ColourSpace::Rgb);
}

void ViewingPage::saveBitmap()
{
    files->saveBitmap();
}

void ViewingPage::saveFrame()
{
    files->saveFrame();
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
    labLink->setSelection(QRect());
}

void ViewingPage::changedSelection()
{
    if (labLink->picking())
        return; // a click picks a colour; the selection stays
    layers->updateSelection();
    labLink->setSelection(layers->selectedRegion());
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
    // As wide as its widest scale from the start: a scale of another width never moves the view's
    // edge (which would fit the picture to another scale again).
    scaleLabel->setMinimumWidth(scaleLabel->fontMetrics().horizontalAdvance(
        scaleText(ViewNavigator::largestScale)));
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
        scaleLabel->setText(scale > 0 && picture ? scaleText(scale) : QString());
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
