#pragma once
// Test access to the window's private state, and the main() of the window's test programs.

#include "camerasession.h"
#include "camerasettings.h"
#include "commandrunner.h"
#include "diskpage.h"
#include "imagelayers.h"
#include "mainwindow.h"
#include "optionspage.h"
#include "resulttext.h"
#include "trackingpage.h"
#include "viewingpage.h"
#include "myqgraphicsscene.h"
#include "runtimefolder.h"
#include "transferprogress.h"
#include "streamdisplay.h"
#include "windowfit.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <qcustomplot.h>

class MainWindowTest
{
public:
    static Ui_MainWindow *ui(MainWindow *window) { return window->ui; }
    static bool statisticsAxesPending(MainWindow *window) { return window->trackingPage()->statisticsAxesPending(); }
    static bool histogramAxesPending(MainWindow *window) { return window->trackingPage()->histogramAxesPending(); }
    // The image view's scene, its three layers, their logic, and the status bar's transfer
    // progress and pixel read-out.
    static MyQGraphicsScene *imageScene(MainWindow *window) { return window->viewingPage()->imageScene(); }
    static QGraphicsPixmapItem *frameItem(MainWindow *window) { return window->viewingPage()->frameItem(); }
    static QGraphicsPixmapItem *bitmapItem(MainWindow *window) { return window->viewingPage()->bitmapItem(); }
    static QGraphicsRectItem *selectionItem(MainWindow *window) { return window->viewingPage()->selectionItem(); }
    static ImageLayers *imageLayers(MainWindow *window) { return window->viewingPage()->imageLayers(); }
    // Streams: the tracking view's picture, the plot's plottables and the stream's drawing.
    static QPixmap trackingPicture(MainWindow *window) { return window->trackingPage()->trackingPicture(); }
    static QCPStatisticalBox *box(MainWindow *window, int channel) { return window->trackingPage()->box(channel); }
    static QCPBars *histogramBars(MainWindow *window) { return window->trackingPage()->histogramBars(); }
    static StreamDisplay *streamDisplay(MainWindow *window) { return window->trackingPage()->streamDisplay(); }
    static int activeStream(MainWindow *window) { return window->trackingPage()->activeStream(); }
    static bool waitForPacketsRead(MainWindow *window, quint64 count, int timeoutMs = 10000)
    {
        return window->trackingPage()->waitForPacketsRead(count, timeoutMs);
    }
};

// A label of the window's status bar by its object name: "connectionLabel", "statusLabel" (Ready
// or Busy), "noticeLabel", "packetRateLabel", "pixelLabel", "cameraVersionLabel",
// "programVersionLabel".
inline QLabel *statusBarLabel(const QWidget *window, const char *name)
{
    return window->findChild<QLabel *>(QLatin1String(name));
}

// Runs `future` the way an action runs its operation: busy lock, wait, ready again.
inline bool runAction(MainWindow *window, const QFuture<int> &future, const QString &title)
{
    CommandRunner *runner = window->runner();
    if (!runner->tryEnterBusy(title))
        return false;
    const bool ok = runner->wait(future, title);
    runner->returnToReady();
    return ok;
}

// Grows the window until no page needs its scroll bars, as on a large desktop screen (for
// screenshots); true once none shows.
inline bool fitAllPages(MainWindow *window)
{
    const auto *fit = window->findChild<WindowFit *>();
    QScrollArea *current = fit->currentScrollArea();
    window->resize(window->size() + fit->roomMissingForPages());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (!current->verticalScrollBar()->isVisible() && !current->horizontalScrollBar()->isVisible())
            return true;
        QTest::qWait(10);
    }
    return false;
}

// Each test program gets a runtime directory of its own, so that the virtual camera links a test
// creates are the only ones the port dialog lists, and a settings folder of its own, so that the
// port it last connected to is its own and never the user's.
#define TRAKEYE_UI_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char *argv[])                                                      \
    {                                                                                     \
        RuntimeFolder runtime;                                                            \
        RuntimeFolderInUse ownFolders(runtime.path());                                    \
        QApplication application(argc, argv);                                             \
        TestClass test;                                                                   \
        return QTest::qExec(&test, argc, argv);                                           \
    }
