// The window's shell: construction and destruction, the status bar, the control reset, the two
// connection displays and a lost port's notice, the pages' scrolling, the help and About slots.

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
#include "helpaddress.h"
#include "helpwindow.h"
#include "manualsections.h"
#include "optionspage.h"
#include "pagescrollarea.h"
#include "trackingpage.h"
#include "statusbarfit.h"
#include "transferprogress.h"
#include "windowfit.h"
#include "viewingpage.h"
#include "windowsettings.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The icons live in this static library; their resource must be registered before the form uses it.
static void registerIcons()
{
    Q_INIT_RESOURCE(icons);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    const FontWarmUp fonts; // the system's fonts are read beside the building of the form
    registerIcons();
    useFormStyle();
    DialogTitleFit::install(); // no box's title is cut short
    ui->setupUi(this);
    setFormIcons(this, ui);
    ui->tabWidget->setCurrentIndex(0);
    link = new CameraSession(this);
    commands = new CommandRunner(link, this);
    settings = new CameraSettings(this);
    setUpStatusBar();
    setUpProfilesAndReconnect();

    // The status poll and Live View register with the runner as its background loops.
    optionsPage()->setUp(ui, commands, settings);
    trackingPage()->setUp(ui, commands, settings, packetRateLabel);
    viewingPage()->setUp(ui, commands, settings, pixelLabel, transferProgress, [this] { diskPage()->listDirectory(); });
    ui->StatusBar->insertWidget(2, viewingPage()->liveViewLabel()); // beside "Ready "
    diskPage()->setUp(ui, commands, transferProgress);
    recordings = new RecordingMenu(this, ui->menuFile, trackingPage(), [this](const QString &text) { showNotice(text); });
    recordings->setSessionOpener([this](const QString &path) {
        if (viewingPage()->openSessionPictures(path))
            ui->tabWidget->setCurrentWidget(ui->Viewing);
    });
    scrollPagesOnSmallScreens();
    trackingPage()->addPlotsBelow();
    addKeyboardShortcuts();

    link->setQuietProbe([this] { return isQuiet(); });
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
    // Where the window was last closed, if the program keeps that; else it fits itself on first show.
    fittedToScreen = WindowSettings::restoreGeometry(this);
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

void MainWindow::setUpStatusBar()
{
    new StatusBarFit(ui->StatusBar); // no text in the bar widens the window
    connectionLabel = new QLabel;
    cameraVersionLabel = new QLabel;
    programVersionLabel = new QLabel(tr("TrakeyeGUI Version 1.00 "));
    noticeLabel = new QLabel;
    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, noticeLabel, &QLabel::clear);
    ui->StatusBar->addWidget(connectionLabel);
    ui->StatusBar->addWidget(commands->statusLabel());
    packetRateLabel = new QLabel; // a stream's packet rate, beside "Busy "
    ui->StatusBar->addWidget(packetRateLabel);
    ui->StatusBar->addWidget(noticeLabel);
    transferProgress = new TransferProgress;
    ui->StatusBar->addWidget(transferProgress);
    ui->StatusBar->addWidget(commands->cancelButton());
    pixelLabel = new QLabel;
    // As wide as its longest text, so the status bar does not shift while the mouse moves.
    pixelLabel->setMinimumWidth(pixelLabel->fontMetrics().horizontalAdvance(QStringLiteral("x 639, y 479: R 255 G 255 B 255 ")));
    ui->StatusBar->addWidget(pixelLabel);
    ui->StatusBar->addPermanentWidget(cameraVersionLabel);
    ui->StatusBar->addPermanentWidget(programVersionLabel);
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
    connectionLabel->setToolTip(QString());
    cameraVersionLabel->setText(tr("Trakeye Version 0.00 "));
    showConnectionState(false, keepPictures);
}

// The display both connection states share: the status text, the control defaults and the
// plot's background; what may be used follows from the session's state.
void MainWindow::showConnectionState(bool connected, bool keepPictures)
{
    displayConnected = connected;
    connectionLabel->setText(connected ? tr("Connected ") : tr("Disconnected "));
    if (connected)
        reconnectButton->hide();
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
                            saveSettingsAction, loadSettingsAction})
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
            showNotice(QString()); // the camera woke
        else if (previous == State::Connecting)
            showConnected();
        trackingPage()->setAxisBackground(true);
        return;
    case State::Asleep:
        showNotice(tr("Asleep")); // until the next command wakes the camera
        return;
    case State::Lost:
    case State::Cancelled:
        // The background loops stop, the window shows itself disconnected and says why before
        // any box of the action in flight. The last good frame and bitmap stay in view (and can
        // be saved): they are the user's.
        commands->stopBackgroundLoops();
        if (displayConnected && state == State::Lost)
            sessionProfile = optionsPage()->profile(); // for a reconnect, before the controls reset
        if (state == State::Lost) {
            showNotice(CameraSession::lostNotice(reconnectAutomaticallyAction->isChecked()));
            noticeLabel->setToolTip(link->lostReason());
        } else {
            showNotice(tr("Cancelled"), noticeMs);
        }
        if (displayConnected) {
            connectionLabel->setToolTip(QString());
            cameraVersionLabel->setText(tr("Trakeye Version 0.00 "));
            displayConnected = false;
            connectionLabel->setText(tr("Disconnected "));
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

// A notice beside the Ready/Busy label: for `milliseconds`, or until the next one when 0.
void MainWindow::showNotice(const QString &text, int milliseconds)
{
    noticeLabel->setText(text);
    noticeLabel->setToolTip(QString());
    noticeTimer->stop();
    if (milliseconds > 0)
        noticeTimer->start(milliseconds);
}

// Nothing runs that would tell of a failed port itself: no action, no background exchange, no box.
bool MainWindow::isQuiet() const
{
    return !commands->isBusy() && !commands->backgroundExchangeInFlight() && !QApplication::activeModalWidget();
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
    for (QWidget *page : std::initializer_list<QWidget *>{ui->Viewing, ui->Tracking, ui->Options, ui->Disk}) {
        auto *content = new QWidget;
        content->setObjectName(page->objectName() + QStringLiteral("Content"));
        // Below its preferred size a page's grid would overlap its groups: it scrolls instead. The
        // preferred size follows the page (the replay bar, say, shows later), so the content never
        // gets smaller than it. It is asked for when the page is laid out, not here: a page out
        // of view costs nothing before the first paint.
        content->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        auto *scroller = new PageScrollArea;
        scroller->setObjectName(page->objectName() + QStringLiteral("ScrollArea"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(content); // before it has a layout, so that nothing asks for its size yet
        content->setLayout(page->layout()); // takes the layout and its widgets over from the page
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

// How much larger the window must be for every page to show whole: the size each page asks for
// now. Every page lies in the same place; the current one has its geometry already.
QSize MainWindow::roomMissingForPages() const
{
    return roomMissingFor(pageScrollAreas);
}

// What a page asks for to show whole: its scrolling content's preferred size, with what the page
// holds above and below the scroll area (the Tracking page's Record bar and plot tabs).
static QSize pageWants(const QScrollArea *scroller)
{
    QSize wanted = scroller->widget()->sizeHint();
    const auto *box = qobject_cast<const QBoxLayout *>(scroller->parentWidget()->layout());
    for (int i = 0; box && i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        if (item->widget() == scroller || item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        wanted = QSize(std::max(wanted.width(), hint.width()), wanted.height() + box->spacing() + hint.height());
    }
    return wanted;
}

QSize MainWindow::roomMissingFor(const QList<QScrollArea *> &pages) const
{
    const QSize room = ui->tabWidget->currentWidget()->size();
    QSize missing(0, 0);
    for (const QScrollArea *scroller : pages)
        missing = missing.expandedTo(pageWants(scroller) - room);
    return missing;
}

// On first show the window grows, within the screen's available area, until the Tracking page
// and the page in view show whole (the other pages are laid out when first opened).
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (fittedToScreen)
        return;
    fittedToScreen = true;
    QList<QScrollArea *> pages{pageScrollAreas.at(ui->tabWidget->indexOf(ui->Tracking))};
    if (ui->tabWidget->currentWidget() != ui->Tracking)
        pages.append(pageScrollAreas.at(ui->tabWidget->currentIndex()));
    QSize wanted = size() + roomMissingFor(pages);
    const QScreen *display = screen();
    const QSize available = display ? display->availableGeometry().size() : QSize();
    if (!available.isEmpty() && wanted.height() > (available - windowFrame).height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent); // the page scrolls: room for its bar
    resize(firstWindowSize(size(), wanted, available));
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
    };
    for (const auto &entry : shortcuts) {
        entry.action->setShortcut(entry.keys);
        showShortcutInToolTip(entry.action);
    }
    // F1 opens the manual at the section of the page shown; Trakeye Documents at its start.
    auto *pageHelpAction = new QAction(tr("Help for This Page"), this);
    pageHelpAction->setShortcut(QKeySequence::HelpContents);
    connect(pageHelpAction, &QAction::triggered, this, &MainWindow::pageHelp);
    addAction(pageHelpAction);
}

void MainWindow::showShortcutInToolTip(QAction *action)
{
    QString tip = action->iconText();
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    action->setToolTip(tip);
}

// A page of the project's site, below the base address the build was given.
void MainWindow::openHelpPage(const char *path, const char *title, const char *text)
{
    const QUrl url = helpSiteAddress(path);
    if (QDesktopServices::openUrl(url))
        return;
    // The address goes into the details, so that the user can copy it into a browser.
    QMessageBox box(QMessageBox::Critical, tr(title), tr(text), QMessageBox::Ok, this);
    box.setDetailedText(url.toString());
    box.exec();
}

void MainWindow::showManual(const QString &anchor)
{
    if (!helpWindow)
        helpWindow = new HelpWindow(this);
    helpWindow->showSection(anchor);
}

void MainWindow::documentsHelp()
{
    showManual(QString());
}

void MainWindow::pageHelp()
{
    showManual(manual::sectionOfPage(ui->tabWidget->currentWidget()->objectName()));
}

void MainWindow::wikiHelp()
{
    openHelpPage("/wiki/", QT_TR_NOOP("Open Wiki URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye wiki web page"));
}

void MainWindow::forumsHelp()
{
    openHelpPage("/boards/", QT_TR_NOOP("Open Forums URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye forums web page"));
}

void MainWindow::filesHelp()
{
    openHelpPage("/files/", QT_TR_NOOP("Open Files URL Error"),
                 QT_TR_NOOP("Unable to open the URL to the Trakeye files web page"));
}

void MainWindow::aboutTrakeyeGUI()
{
    const QString forums = helpSiteAddress("/boards/").toString();
    QMessageBox::about(
        this, tr("About TrakeyeGUI"),
        tr("<h3>About TrakeyeGUI</h3>"
           "<p>Copyright &copy; the TrakeyeGUI developers. TrakeyeGUI is free software under the GNU General "
           "Public License, version 3 or later, and comes with no warranty.</p>"
           "<p>TrakeyeGUI is built with <a href=\"https://www.qt.io/\">Qt</a>, the GUI toolkit, "
           "<a href=\"https://doc.qt.io/qt-6/qtserialport-index.html\">Qt Serial Port</a>, the serial port "
           "library, and <a href=\"https://www.qcustomplot.com/\">QCustomPlot</a>, the plotting widget.</p>"
           "<p>The icons were drawn for TrakeyeGUI.</p>"
           "<h4>Acknowledgments</h4>"
           "<p>Thanks to the project's sponsors and to its host institution for their support.</p>"
           "<h4>Questions or Comments?</h4>"
           "<p>Ask on the <a href=\"%1\">Trakeye forums</a>.</p>")
            .arg(forums));
}

void MainWindow::aboutQt()
{
    QMessageBox::aboutQt(this, tr("About Qt"));
}
