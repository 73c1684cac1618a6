// The window's shell: construction and destruction, the control reset, the enable table, the two
// connection displays and a lost port's notice, and the help and About slots.

#include "mainwindow.h"

#include "camerasession.h"
#include "camerasettings.h"
#include "recordingmenu.h"
#include "commandrunner.h"
#include "dialogtitlefit.h"
#include "diskpage.h"
#include "fontwarmup.h"
#include "formicons.h"
#include "globals.h"
#include "helpmenu.h"
#include "keyboardshortcuts.h"
#include "optionspage.h"
#include "plotsoutofview.h"
#include "reconnectoffer.h"
#include "resulttext.h"
#include "settingsfilemenu.h"
#include "statusbarlabels.h"
#include "trackingpage.h"
#include "viewingpage.h"
#include "windowfit.h"
#include "windowsettings.h"
#include "wrappers.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>

// The icons live in this static library; their resource must be registered before the form uses it.
static void registerIcons()
{
    Q_INIT_RESOURCE(icons);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    // What needs no font comes first, while the font configuration is read.
    registerIcons();
    useFormStyle();
    const FormIcons icons;
    DialogTitleFit::install(); // no box's title is cut short
    const FontWarmUp fonts; // before the form's first text
    ui->setupUi(this);
    icons.apply(this, ui);
    ui->tabWidget->setCurrentIndex(0);
    link = new CameraSession(this);
    commands = new CommandRunner(link, this);
    settings = new CameraSettings(this);
    statusBarLabels = new StatusBarLabels(ui->StatusBar, commands);
    profiles = new SettingsFileMenu(this, ui->menuFile, ui->actionExit, optionsPage(), link, statusBarLabels);
    reconnection = new ReconnectOffer(ui->menuFile, ui->actionExit, ui->StatusBar, link, commands, profiles,
                                      statusBarLabels, [this](const QString &port, const QString &title, bool quiet) {
                                          if (!openPort(title, port, quiet))
                                              return tr("the port cannot be opened");
                                          connectCamera(title, cameraBegin);
                                          return link->isConnected() ? QString() : trakeyeResultText(commands->result());
                                      });

    // The status poll and Live View register with the runner as its background loops.
    TransferProgress *progress = statusBarLabels->transferProgress();
    optionsPage()->setUp(ui, commands, settings);
    trackingPage()->setUp(ui, commands, settings, statusBarLabels->packetRateLabel());
    viewingPage()->setUp(ui, commands, settings, statusBarLabels->pixelLabel(), progress,
                         [this] { diskPage()->listDirectory(); });
    ui->StatusBar->insertWidget(2, viewingPage()->liveViewLabel()); // beside "Ready "
    diskPage()->setUp(ui, commands, progress);
    recordings = new RecordingMenu(this, ui->menuFile, trackingPage(),
                                   [this](const QString &text) { statusBarLabels->showNotice(text); });
    recordings->setSessionOpener([this](const QString &path) {
        if (viewingPage()->openSessionPictures(path))
            ui->tabWidget->setCurrentWidget(ui->Viewing);
    });
    fit = new WindowFit(this, ui->tabWidget, ui->imageView);
    trackingPage()->addPlotsBelow();
    addKeyboardShortcuts(ui);
    help = new HelpMenu(this, ui->tabWidget);

    link->setQuietProbe([this] { return commands->isQuiet(); });
    setUpEnableTable();
    connect(link, &CameraSession::stateChanged, this, &MainWindow::followSession);
    connect(commands, &CommandRunner::busyChanged, this, &MainWindow::applyEnableTable);
    connect(commands, &CommandRunner::returnedToReady, this, [this] {
        if (resetWhenReady) {
            resetWhenReady = false;
            resetControls(true);
        }
    });

    showDisconnected();
    dropDrawingsOutOfView(this); // the plots out of view draw when first shown, not before the first paint
    // Where the window was last closed, if the program keeps that; else it fits itself on first show.
    fit->setSizeRestored(WindowSettings::restoreGeometry(this));
}

MainWindow::~MainWindow()
{
    // Closing the port ends a camera operation in flight at once; then no worker may still use
    // the pages' records, buffers and watchers that are about to be destroyed.
    serialPort.close();
    CommandRunner::waitForAllOperations();
    delete ui->tabWidget; // the pages and their widgets go while the form they use is still there
    delete ui;
}

OptionsPage *MainWindow::optionsPage() const
{
    return ui->Options;
}

TrackingPage *MainWindow::trackingPage() const
{
    return ui->Tracking;
}

ViewingPage *MainWindow::viewingPage() const
{
    return ui->Viewing;
}

DiskPage *MainWindow::diskPage() const
{
    return ui->Disk;
}

void MainWindow::resetControls(bool keepPictures)
{
    viewingPage()->resetControls(keepPictures);
    // A lost port and a reconnect keep the user's work: the pictures, the resolutions, the
    // histogram's bins and the history.
    if (!keepPictures)
        trackingPage()->resetControls();
    optionsPage()->resetControls();
    diskPage()->resetControls();
}

void MainWindow::showDisconnected(bool keepPictures)
{
    statusBarLabels->showDisconnected();
    showConnectionState(false, keepPictures);
}

// The display both connection states share: the status text, the control defaults and the
// plot's background; what may be used follows from the session's state.
void MainWindow::showConnectionState(bool connected, bool keepPictures)
{
    displayConnected = connected;
    if (connected) {
        statusBarLabels->showConnected(link->portName());
        reconnection->withdraw();
    }
    applyEnableTable();
    resetControls(keepPictures);
    trackingPage()->setAxisBackground(connected || link->state() == CameraSession::State::Replaying);
}

// What each control may do in each state of the session. A row of "connected" is usable while
// the camera is open or asleep.
void MainWindow::setUpEnableTable()
{
    using T = EnableTable;
    controls.add(ui->actionBegin, T::offline); // refused with a message while a recording plays
    const T::States disconnected = T::of(T::State::Closed) | T::of(T::State::Lost) | T::of(T::State::Cancelled);
    controls.add(ui->actionConnect_Network_Camera, disconnected);
    for (QAction *action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply,
                            ui->actionDump_Frame, ui->actionDump_Bitmap, ui->actionSend_Frame, ui->actionSend_Bitmap,
                            profiles->saveAction(), profiles->loadAction()})
        controls.add(action, T::connected);
    for (QWidget *page : std::initializer_list<QWidget *>{ui->Viewing, ui->Options, ui->Disk})
        controls.add(page, T::connected);
    // The Tracking page shows a replay without a camera.
    controls.add(ui->Tracking, T::connected | T::replaying);
    // Pictures are opened, looked at and worked on without a camera; the history is exported.
    controls.add(ui->actionOpen, T::offline);
    viewingPage()->addEnableRows(controls);
    if (auto *exporting = trackingPage()->findChild<QWidget *>(QStringLiteral("historyExportButton")))
        controls.add(exporting, T::offline);
}

void MainWindow::applyEnableTable()
{
    controls.apply(link->state(), commands->isBusy());
    showBeginOrReset();
}

// Begin reads "Reset" while the camera is connected.
void MainWindow::showBeginOrReset()
{
    const QString beginText = link->isConnected() ? tr("Reset") : tr("Begin");
    ui->actionBegin->setText(beginText);
    ui->actionBegin->setIconText(beginText);
    showShortcutInToolTip(ui->actionBegin);
}

// The session's state drives the window: the enable table always, and the display of the state
// it came to. A replay hides the link beneath it; what happened there shows when it ends.
void MainWindow::followSession(CameraSession::State state, CameraSession::State previous)
{
    using State = CameraSession::State;
    applyEnableTable();
    switch (state) {
    case State::Replaying:
    case State::Connecting:
        trackingPage()->setAxisBackground(true);
        return;
    case State::Open:
        if (previous == State::Asleep)
            statusBarLabels->showNotice(QString()); // the camera woke
        else if (previous == State::Connecting)
            showConnected();
        trackingPage()->setAxisBackground(true);
        return;
    case State::Asleep:
        statusBarLabels->showNotice(tr("Asleep")); // until the next command wakes the camera
        return;
    case State::Lost:
    case State::Cancelled:
        // The background loops stop, the window shows itself disconnected and says why before
        // any box of the action in flight. The last good frame and bitmap stay in view (and can
        // be saved): they are the user's.
        commands->stopBackgroundLoops();
        if (displayConnected && state == State::Lost)
            reconnection->rememberSettings(optionsPage()->profile()); // before the controls reset
        if (state == State::Lost)
            statusBarLabels->showNotice(CameraSession::lostNotice(reconnection->reconnectsByItself()), 0,
                                        link->lostReason());
        else
            statusBarLabels->showNotice(tr("Cancelled"), StatusBarLabels::noticeMs);
        if (displayConnected) {
            statusBarLabels->showDisconnected();
            displayConnected = false;
            trackingPage()->setAxisBackground(false);
            resetControlsWhenReady(true);
        }
        return;
    case State::Closed:
        // End, or a begin that failed; a lost port given up was shown disconnected already.
        if (previous == State::Open || previous == State::Asleep || previous == State::Connecting)
            showDisconnected();
        trackingPage()->setAxisBackground(false);
        return;
    }
}

// The controls reset of a port lost or cancelled under an action waits until that action has
// ended, so that it does not pull the controls from under it.
void MainWindow::resetControlsWhenReady(bool keepPictures)
{
    if (commands->isBusy())
        resetWhenReady = true;
    else
        resetControls(keepPictures);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fit->fitOnFirstShow();
}

// The settings file is written safely (synced to the disk), which can take a second or more on a
// busy disk: the window goes from the screen first, and the geometry is written after.
void MainWindow::closeEvent(QCloseEvent *event)
{
    const QByteArray geometry = saveGeometry();
    QMainWindow::closeEvent(event);
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // the screen sees it go
    WindowSettings::saveGeometry(geometry);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    viewingPage()->fitView();
    trackingPage()->fitView();
}

void MainWindow::documentsHelp()
{
    help->showDocuments();
}

void MainWindow::wikiHelp()
{
    help->openWiki();
}

void MainWindow::forumsHelp()
{
    help->openForums();
}

void MainWindow::filesHelp()
{
    help->openFiles();
}

void MainWindow::aboutTrakeyeGUI()
{
    help->showAbout();
}

void MainWindow::aboutQt()
{
    help->showAboutQt();
}
