#pragma once
// The window's tests: its form (every widget a user sees, by its name in the form), helpers that
// read what the window shows, and the main() of the window's test programs.

#include "camerasession.h"
#include "camerasettings.h"
#include "commandrunner.h"
#include "diskpage.h"
#include "imagelayers.h"
#include "mainwindow.h"
#include "modalanswerer.h"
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
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <qcustomplot.h>

class MainWindowTest
{
public:
    // The form's widgets, as the user sees them; the window keeps no other state for its tests.
    static Ui_MainWindow *ui(MainWindow *window) { return window->ui; }
};

// A label of the window's status bar by its object name: "connectionLabel", "statusLabel" (Ready
// or Busy), "noticeLabel", "packetRateLabel", "pixelLabel", "cameraVersionLabel",
// "programVersionLabel".
inline QLabel *statusBarLabel(const QWidget *window, const char *name)
{
    return window->findChild<QLabel *>(QLatin1String(name));
}

// The Viewing page's picture as its view shows it: the scene, and its three layers: the frame at
// the bottom, the tracking bitmap over it, the selection on top (the lab's overlays and the region
// marker lie between the bitmap and the selection, and a frame being received is a child of the
// frame layer).
inline MyQGraphicsScene *imageScene(MainWindow *window)
{
    return static_cast<MyQGraphicsScene *>(MainWindowTest::ui(window)->imageView->scene());
}

inline QList<QGraphicsItem *> imageLayerItems(MainWindow *window)
{
    QList<QGraphicsItem *> layers;
    for (QGraphicsItem *item : imageScene(window)->items(Qt::AscendingOrder))
        if (!item->parentItem())
            layers.append(item);
    return layers;
}

inline QGraphicsPixmapItem *frameLayer(MainWindow *window)
{
    return qgraphicsitem_cast<QGraphicsPixmapItem *>(imageLayerItems(window).value(0));
}

inline QGraphicsPixmapItem *bitmapLayer(MainWindow *window)
{
    return qgraphicsitem_cast<QGraphicsPixmapItem *>(imageLayerItems(window).value(1));
}

inline QGraphicsRectItem *selectionLayer(MainWindow *window)
{
    return qgraphicsitem_cast<QGraphicsRectItem *>(imageLayerItems(window).value(imageLayerItems(window).size() - 1));
}

// The selected rectangle in whole frame pixels (empty when nothing is selected).
inline QRect selectedRegion(MainWindow *window)
{
    const QRectF area = selectionLayer(window)->rect();
    return QRect(qRound(area.left()), qRound(area.top()), qRound(area.width()), qRound(area.height()));
}

// Opens `picture` as the user does: File > Open, and the file chosen in the dialog. True when the
// frame layer shows it.
inline bool openPicture(MainWindow *window, const QPixmap &picture)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/picture.png");
    if (!picture.save(path))
        return false;
    ModalAnswerer answerer;
    answerer.chooseFile(path);
    MainWindowTest::ui(window)->actionOpen->trigger();
    return answerer.boxes().isEmpty() && frameLayer(window)->pixmap().toImage() == picture.toImage();
}

// What the Tracking page's live displays show: the tracking view's picture, and on the
// statistics plot the box plots of the red, green and blue channel (0 to 2) and the histogram's
// bars.
inline QPixmap trackingPicture(MainWindow *window)
{
    for (QGraphicsItem *item : MainWindowTest::ui(window)->colorTrackingView->scene()->items())
        if (auto *picture = qgraphicsitem_cast<QGraphicsPixmapItem *>(item))
            return picture->pixmap();
    return QPixmap();
}

inline QCPStatisticalBox *channelBox(MainWindow *window, int channel)
{
    return qobject_cast<QCPStatisticalBox *>(MainWindowTest::ui(window)->colorStatisticsView->plottable(channel));
}

inline QCPBars *histogramBars(MainWindow *window)
{
    return qobject_cast<QCPBars *>(MainWindowTest::ui(window)->colorStatisticsView->plottable(3));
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
