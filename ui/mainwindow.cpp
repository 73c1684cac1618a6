// The window's shell: construction and destruction, the statistics plot, the control reset, the
// two connection displays, the help and About slots and the two event overrides.

#include "mainwindow.h"

#include "globals.h"
#include "imagelayers.h"
#include "myqgraphicsscene.h"
#include "settingstable.h"
#include "transferprogress.h"
#include "streamdisplay.h"
#include "windowsettings.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The documentation site of the help pages.
const char documentationHost[] = "https://trakeye.example.org";
} // namespace

// The icons live in this static library; their resource must be registered before the form uses it.
static void registerIcons()
{
    Q_INIT_RESOURCE(icons);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    registerIcons();
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    buildSettingsTable();
    scrollPagesOnSmallScreens();
    addKeyboardShortcuts();

    connect(&statusWatcher, &QFutureWatcher<int>::finished, this, &MainWindow::statusUpdate);
    connect(&packetWatcher, &QFutureWatcher<int>::finished, this, &MainWindow::getTypeDataPacket);
    connect(&commandWatcher, &QFutureWatcher<int>::finished, &commandLoop, &QEventLoop::quit);

    connectionLabel = new QLabel;
    statusLabel = new QLabel(tr("Ready "));
    cameraVersionLabel = new QLabel;
    programVersionLabel = new QLabel(tr("TrakeyeGUI Version 1.00 "));
    setUpCancelAndNotices();
    ui->StatusBar->addWidget(connectionLabel);
    ui->StatusBar->addWidget(statusLabel);
    packetRateLabel = new QLabel; // a stream's packet rate, beside "Busy "
    ui->StatusBar->addWidget(packetRateLabel);
    ui->StatusBar->addWidget(noticeLabel);
    transferProgress = new TransferProgress;
    ui->StatusBar->addWidget(transferProgress);
    ui->StatusBar->addWidget(cancelButton);
    pixelLabel = new QLabel;
    // As wide as its longest text, so the status bar does not shift while the mouse moves.
    pixelLabel->setMinimumWidth(pixelLabel->fontMetrics().horizontalAdvance(QStringLiteral("x 639, y 479: R 255 G 255 B 255 ")));
    ui->StatusBar->addWidget(pixelLabel);
    ui->StatusBar->addPermanentWidget(cameraVersionLabel);
    ui->StatusBar->addPermanentWidget(programVersionLabel);

    // The image view: frame at the bottom, bitmap over it, selection on top.
    imageScene = new MyQGraphicsScene;
    frameItem = imageScene->addPixmap(QPixmap());
    bitmapItem = imageScene->addPixmap(QPixmap());
    selectionItem = imageScene->addRect(QRectF());
    ui->imageView->setScene(imageScene);
    lastSelectionArea = imageScene->selectionArea();
    connect(imageScene, &QGraphicsScene::selectionChanged, this, &MainWindow::changedSelection);
    imageLayers = new ImageLayers(ui, imageScene, frameItem, bitmapItem, selectionItem, &lastSelectionArea, this);
    ui->imageView->viewport()->setMouseTracking(true); // the pixel read-out follows the mouse
    connect(imageScene, &MyQGraphicsScene::pointerMoved, this, &MainWindow::showPixelUnderMouse);
    connect(imageScene, &MyQGraphicsScene::pointerLeft, pixelLabel, &QLabel::clear);

    trackingScene = new QGraphicsScene;
    trackingItem = trackingScene->addPixmap(QPixmap());
    trackingPixmap = QPixmap(160, 120);
    ui->colorTrackingView->setScene(trackingScene);

    // The statistics plot: three boxes for the colour statistics, bars for the histograms.
    QCustomPlot *plot = ui->colorStatisticsView;
    redBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    greenBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    blueBox = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    histogramBars = new QCPBars(plot->xAxis, plot->yAxis);

    plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText));
    plot->xAxis->setTickLabelRotation(-90);
    plot->xAxis->setTickLength(0, 0);
    plot->xAxis->setSubTickLength(0, 0);
    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    plot->yAxis->setTickLabelRotation(0);
    for (QCPAxis *axis : {plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);

    QPen shadowPen(QApplication::palette().brush(QPalette::Current, QPalette::Shadow).color());
    shadowPen.setCosmetic(true);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2})
        axis->setBasePen(shadowPen);
    plot->yAxis->setTickPen(shadowPen);
    plot->yAxis->setSubTickPen(shadowPen);

    const struct {
        QCPStatisticalBox *box;
        Qt::GlobalColor brush, pen;
    } boxes[] = {{redBox, Qt::red, Qt::darkRed}, {greenBox, Qt::green, Qt::darkGreen}, {blueBox, Qt::blue, Qt::darkBlue}};
    for (const auto &b : boxes) {
        b.box->setBrush(QBrush(b.brush, Qt::SolidPattern));
        QPen pen(b.pen);
        pen.setCosmetic(true);
        b.box->setPen(pen);
        b.box->setMedianPen(pen);
        b.box->setWhiskerPen(pen);
        b.box->setWhiskerBarPen(pen);
        b.box->setOutlierStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, pen, QBrush(b.pen), 6));
    }
    streamDisplay = new StreamDisplay(this, {ui->colorTrackingView, trackingScene, trackingItem, &trackingPixmap},
                                      StatisticsDisplay(plot, redBox, greenBox, blueBox, histogramBars),
                                      packetRateLabel);

    showDisconnected();
    // Where the window was last closed, if the program keeps that; else it fits itself on first show.
    fittedToScreen = WindowSettings::restoreGeometry(this);
}

MainWindow::~MainWindow()
{
    // Closing the port ends a camera operation in flight at once; then no worker may still use
    // the records, buffers and watchers that are about to be destroyed.
    serialPort.close();
    QThreadPool::globalInstance()->waitForDone();
    if (streamHoldsBusyLock) // a stream was running: nobody else will release its lock
        busyMutex.unlock();
    delete trackingScene;
    delete imageScene;
    delete ui;
}

void MainWindow::resetControls()
{
    QCustomPlot *plot = ui->colorStatisticsView;

    ui->actionSave_Frame->setEnabled(false);
    ui->actionSave_Bitmap->setEnabled(false);
    ui->actionClear_Frame->setEnabled(false);
    ui->actionClear_Bitmap->setEnabled(false);

    imageLayers->reset(); // both layers empty
    pixelLabel->clear();

    for (QComboBox *box : {ui->sfHResComboBox, ui->sfVResComboBox, ui->dfHResComboBox, ui->dfVResComboBox})
        box->setCurrentIndex(0);

    bitmapItem->setOpacity(0.5);
    frameItem->setOpacity(1.0);
    ui->sentBitmapOpacitySpinBox->setValue(0.5);
    ui->sentFrameOpacitySpinBox->setValue(1.0);
    ui->sentBitmapOpacitySpinBox->setEnabled(false);
    ui->sentFrameOpacitySpinBox->setEnabled(false);

    selectionItem->setRect(0, 0, 0, 0);
    ui->trackSelectionButton->setEnabled(false);
    ui->clearSelectionButton->setEnabled(false);
    ui->imageView->setDragMode(QGraphicsView::NoDrag);

    trackingItem->setPixmap(QPixmap());
    ui->TCStopPushButton->setEnabled(false);
    ui->TWStopPushButton->setEnabled(false);
    ui->TWRedRangeSpinBox->setValue(30);
    ui->TWGreenRangeSpinBox->setValue(30);
    ui->TWBlueRangeSpinBox->setValue(30);

    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        label->setNum(0);

    redBox->rescaleAxes(false);
    greenBox->rescaleAxes(false);
    blueBox->rescaleAxes(false);
    histogramBars->rescaleAxes(false);
    redBox->data()->clear();
    greenBox->data()->clear();
    blueBox->data()->clear();
    histogramBars->data()->clear();

    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabel(QString());
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }
    plot->setInteraction(QCP::iRangeDrag, false);
    plot->setInteraction(QCP::iRangeZoom, false);

    ui->GMStopPushButton->setEnabled(false);
    ui->GHStopPushButton->setEnabled(false);
    ui->GHChannelComboBox->setCurrentIndex(0);
    ui->GHBinsComboBox->setCurrentIndex(0);

    for (QLabel *label : {ui->redMeanValue, ui->redMedianValue, ui->redModeValue, ui->redStdevValue,
                          ui->greenMeanValue, ui->greenMedianValue, ui->greenModeValue, ui->greenStdevValue,
                          ui->blueMeanValue, ui->blueMedianValue, ui->blueModeValue, ui->blueStdevValue})
        label->setNum(0);

    histogramChannel = 0;
    histogramBinsIndex = 0;
    statisticsAxesPending = true;
    histogramAxesPending = true;

    // The Options page: the settings table's initial values, the status poll's display cleared.
    resetSettingsPanel(false);
    resetStatusDisplay();

    clearDiskPage();
    for (int column = 0; column < 3; ++column)
        ui->diskView->resizeColumnToContents(column);
}

// The plot's axis background: the palette's Base colour of the Active group while connected, of
// the Disabled group otherwise.
void MainWindow::setAxisBackground(bool active)
{
    QCustomPlot *plot = ui->colorStatisticsView;
    QPixmap background(plot->size());
    background.fill(QApplication::palette().color(active ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    plot->axisRect()->setBackground(background);
    plot->replot();
}

void MainWindow::showDisconnected()
{
    connectionLabel->setToolTip(QString());
    cameraVersionLabel->setText(tr("Trakeye Version 0.00 "));
    showConnectionState(false);
}

// The display both connection states share: status text, the Begin/Reset action, the camera
// actions and pages, the control defaults and the plot's background.
void MainWindow::showConnectionState(bool connected)
{
    connectionLabel->setText(connected ? tr("Connected ") : tr("Disconnected "));
    ui->actionOpen->setEnabled(connected);
    const QString beginText = connected ? tr("Reset") : tr("Begin");
    ui->actionBegin->setText(beginText);
    ui->actionBegin->setIconText(beginText);
    showShortcutInToolTip(ui->actionBegin);
    for (QAction *action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionDump_Frame,
                            ui->actionDump_Bitmap, ui->actionSend_Frame, ui->actionSend_Bitmap})
        action->setEnabled(connected);
    for (QWidget *page : {ui->Viewing, ui->Tracking, ui->Options, ui->Disk})
        page->setEnabled(connected);
    resetControls();
    setAxisBackground(connected);
}

// With a desktop's usual fonts the pages need more room than the form's 908 x 701, more than some
// laptop screens have. So each page scrolls on its own: its layout, with every widget in it, moves
// onto a content widget inside a scroll area that fills the page. The tab bar, the tool bar and
// the status bar stay in view, and the page objects stay the tab widget's pages.
void MainWindow::scrollPagesOnSmallScreens()
{
    // Moving widgets to a new parent changes the keyboard focus chain: note it and set it again.
    QList<QWidget *> focusChain;
    for (QWidget *widget = ui->imageView; !focusChain.contains(widget); widget = widget->nextInFocusChain())
        focusChain.append(widget);
    for (QWidget *page : {ui->Viewing, ui->Tracking, ui->Options, ui->Disk}) {
        auto *content = new QWidget;
        content->setObjectName(page->objectName() + QStringLiteral("Content"));
        content->setLayout(page->layout()); // takes the layout and its widgets over from the page
        // Below its preferred size a page's grid would overlap its groups: it scrolls instead.
        content->setMinimumSize(content->sizeHint());
        auto *scroller = new QScrollArea;
        scroller->setObjectName(page->objectName() + QStringLiteral("ScrollArea"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(content);
        // Let the tab's own background show through.
        scroller->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(scroller);
        pageScrollAreas.append(scroller);
    }
    for (int i = 0; i + 1 < focusChain.size(); ++i)
        if (focusChain[i]->focusPolicy() != Qt::NoFocus && focusChain[i + 1]->focusPolicy() != Qt::NoFocus)
            setTabOrder(focusChain[i], focusChain[i + 1]);
}

// On first show the window grows to show the largest page whole where the screen has room for
// it, and never beyond the screen's available area.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (fittedToScreen)
        return;
    fittedToScreen = true;
    // Every page lies in the same place; the current one has its geometry already.
    const QSize room = pageScrollAreas.at(ui->tabWidget->currentIndex())->viewport()->size();
    QSize needed(0, 0);
    for (const QScrollArea *scroller : pageScrollAreas)
        needed = needed.expandedTo(scroller->widget()->minimumSize() - room);
    QSize wanted = size() + needed;
    if (const QScreen *display = screen()) {
        // Leave room for the window's frame and title bar.
        const QSize available = display->availableGeometry().size() - QSize(16, 48);
        wanted = wanted.boundedTo(available);
        resize(size().boundedTo(available).expandedTo(wanted));
    } else if (wanted.width() > width() || wanted.height() > height()) {
        resize(wanted.expandedTo(size()));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    WindowSettings::saveGeometry(this);
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->imageView->fitInView(imageScene->sceneRect(), Qt::KeepAspectRatio);
    ui->colorTrackingView->fitInView(trackingScene->sceneRect(), Qt::KeepAspectRatio);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    if (event->matches(QKeySequence::Delete) && ui->diskView->hasFocus() && ui->diskView->currentItem())
        removeEntry();
}

// Keyboard access: the menus open with Alt and their mnemonic, and the frequent actions have
// shortcuts, which the menus show and the tool-tips name.
void MainWindow::addKeyboardShortcuts()
{
    ui->menuFile->setTitle(tr("&File"));
    ui->menuHelp->setTitle(tr("&Help"));
    const struct {
        QAction *action;
        QKeySequence keys;
    } shortcuts[] = {
        {ui->actionBegin, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ui->actionEnd, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {ui->actionSend_Frame, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ui->actionSend_Bitmap, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {ui->actionOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ui->actionExit, QKeySequence(QKeySequence::Quit)},
        {ui->actionTrakeye_Documents, QKeySequence(Qt::Key_F1)},
    };
    for (const auto &entry : shortcuts) {
        entry.action->setShortcut(entry.keys);
        showShortcutInToolTip(entry.action);
    }
}

void MainWindow::showShortcutInToolTip(QAction *action)
{
    QString tip = action->iconText();
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    action->setToolTip(tip);
}

void MainWindow::openHelpPage(const char *path, const char *title, const char *text)
{
    const QUrl url(QString::fromLatin1(documentationHost) + QString::fromLatin1(path));
    if (QDesktopServices::openUrl(url))
        return;
    // The address goes into the details, so that the user can copy it into a browser.
    QMessageBox box(QMessageBox::Critical, tr(title), tr(text), QMessageBox::Ok, this);
    box.setDetailedText(url.toString());
    box.exec();
}

void MainWindow::documentsHelp()
{
    openHelpPage("/projects/trakeye/documents/", QT_TR_NOOP("Open Documents URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye documents web page"));
}

void MainWindow::wikiHelp()
{
    openHelpPage("/projects/trakeye/wiki/", QT_TR_NOOP("Open Wiki URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye wiki web page"));
}

void MainWindow::forumsHelp()
{
    openHelpPage("/projects/trakeye/boards/", QT_TR_NOOP("Open Forums URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye forums web page"));
}

void MainWindow::filesHelp()
{
    openHelpPage("/projects/trakeye/files/", QT_TR_NOOP("Open Files URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye files web page"));
}

void MainWindow::aboutTrakeyeGUI()
{
    const QString host = QString::fromLatin1(documentationHost);
    QMessageBox::about(
        this, tr("About TrakeyeGUI"),
        tr("<h3>About TrakeyeGUI</h3>"
           "<p>Copyright &copy; the TrakeyeGUI developers. All rights reserved.</p>"
           "<p>TrakeyeGUI is built with <a href=\"https://www.qt.io/\">Qt</a>, the GUI toolkit, "
           "<a href=\"https://doc.qt.io/qt-6/qtserialport-index.html\">Qt Serial Port</a>, the serial port "
           "library, and <a href=\"https://www.qcustomplot.com/\">QCustomPlot</a>, the plotting widget.</p>"
           "<p>The icons were drawn for TrakeyeGUI.</p>"
           "<h4>Acknowledgments</h4>"
           "<p>Thanks to the project's sponsors and to its host institution for their support.</p>"
           "<h4>Questions or Comments?</h4>"
           "<p>Ask on the <a href=\"%1/projects/trakeye/boards/\">Trakeye forums</a>.</p>")
            .arg(host));
}

void MainWindow::aboutQt()
{
    QMessageBox::aboutQt(this, tr("About Qt"));
}
