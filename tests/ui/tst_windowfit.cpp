// The window on its screen: its first size on a 1920 x 1080 and a 1366 x 768 screen (the second
// run of this test, TRAKEYE_TEST_SCREEN=1366x768), the statistics plot's height, Record and the
// replay bar in view without scrolling, a status bar whose texts never widen the window, a
// stream from the virtual camera that leaves the Tracking page as it was laid out, and the
// threshold lab beside a picture within the Viewing page's width.

#include "imagefiles.h"
#include "mainwindowtest.h"
#include "screenshot.h"
#include "simwindow.h"
#include "statusbarfit.h"
#include "windowfit.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QStatusBar>
#include <qcustomplot.h>

class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstSizeFitsTheScreen();
    void recordAndReplayStayInView();
    void statusBarKeepsItsWidth_data();
    void statusBarKeepsItsWidth();
    void streamKeepsThePageLayout_data();
    void streamKeepsThePageLayout();
    void labFitsTheViewingPage_data();
    void labFitsTheViewingPage();

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<SimWindow> camera;
    Ui_MainWindow *ui = nullptr;
};

void WindowFitTest::init()
{
    window = std::make_unique<MainWindow>(); // a first start: no size kept from a run before
    ui = MainWindowTest::ui(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void WindowFitTest::cleanup()
{
    window.reset(); // the window first: it closes the port while the camera still answers
    cameraEnd();
    serialPort.close();
    camera.reset();
}

// On the large screen the window grows until the Tracking page shows whole; on the small one it
// takes the screen's available area and the page scrolls. Either way the statistics plot keeps
// 120 rows of plot.
void WindowFitTest::firstSizeFitsTheScreen()
{
    const QSize available = window->screen()->availableGeometry().size() - windowFrame;
    QVERIFY2(window->width() <= available.width() && window->height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("TrackingScrollArea"));
    QVERIFY(scroller);
    QTRY_VERIFY(scroller->isVisible());
    QCoreApplication::processEvents();
    const bool large = available.height() >= 1000;
    if (large) {
        QVERIFY(!scroller->verticalScrollBar()->isVisible());
        QVERIFY(window->height() < available.height()); // no larger than the page asks
    } else {
        QCOMPARE(window->height(), available.height());
        QVERIFY(scroller->verticalScrollBar()->isVisible());
    }
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());

    QCustomPlot *statistics = ui->colorStatisticsView;
    statistics->replot();
    QVERIFY2(statistics->axisRect()->height() >= 120, qPrintable(QString::number(statistics->axisRect()->height())));
}

// Record and the replay bar are not inside the part of the page that scrolls: they show whole
// with the page scrolled anywhere.
void WindowFitTest::recordAndReplayStayInView()
{
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("TrackingScrollArea"));
    QTRY_VERIFY(scroller->isVisible());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    auto *record = window->findChild<QAbstractButton *>(QStringLiteral("recordButton"));
    auto *replay = window->findChild<QWidget *>(QStringLiteral("replayBar"));
    QVERIFY(record && replay);
    for (QWidget *widget : {static_cast<QWidget *>(record), replay}) {
        QVERIFY2(!scroller->isAncestorOf(widget), qPrintable(widget->objectName()));
        QVERIFY(ui->Tracking->isAncestorOf(widget));
    }
    QTRY_VERIFY(record->isVisible());
    const QRect place(record->mapTo(window.get(), QPoint(0, 0)), record->size());
    QVERIFY(window->rect().contains(place));
}

void WindowFitTest::statusBarKeepsItsWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a long notice") << QStringLiteral("Camera disconnected: the serial port reported an error while reading "
                                                     "the reply to the last command, the device may have been removed");
    QTest::newRow("a longer one, in German") << QStringLiteral(
        "Kamera getrennt: Die serielle Schnittstelle meldete beim Lesen der Antwort auf den letzten Befehl "
        "einen Fehler; das Gerät wurde vielleicht entfernt, oder ein anderes Programm hält die Schnittstelle");
}

// Every label of the status bar gets a long text at once: the window stays as wide as it was and
// may get as narrow as before; each label cuts its text and shows it whole in its tool tip.
void WindowFitTest::statusBarKeepsItsWidth()
{
    QFETCH(QString, text);
    QCoreApplication::processEvents();
    const int width = window->width();
    const int narrowest = window->minimumSizeHint().width();
    const QList<QLabel *> labels = ui->StatusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(labels.size() >= 4);
    int cut = 0;
    for (QLabel *label : labels)
        label->setText(text);
    QCoreApplication::processEvents();
    QCOMPARE(window->width(), width);
    QCOMPARE(window->minimumSizeHint().width(), narrowest);
    for (QLabel *label : labels) {
        if (!label->isVisible() || label->minimumWidth() > 1)
            continue; // a label of fixed width (the pixel read-out) keeps it
        QVERIFY(StatusBarFit::isCut(label));
        QVERIFY(StatusBarFit::toolTipOf(label).startsWith(text));
        ++cut;
    }
    QVERIFY(cut >= 3);
}

void WindowFitTest::streamKeepsThePageLayout_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::newRow("track color") << "TCStartPushButton" << "TCStopPushButton";
    QTest::newRow("get mean") << "GMStartPushButton" << "GMStopPushButton";
    QTest::newRow("get histogram") << "GHStartPushButton" << "GHStopPushButton";
}

// Once a stream's packets show, the Tracking page's content keeps the size it had before the
// stream and its scroll area shows the scroll bars it showed then (none across).
void WindowFitTest::streamKeepsThePageLayout()
{
    QFETCH(QString, start);
    QFETCH(QString, stop);
    camera = std::make_unique<SimWindow>();
    const QString failure = camera->connect(window.get(), {}, QStringLiteral("real"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("TrackingScrollArea"));
    QVERIFY(scroller);
    QTRY_VERIFY(scroller->isVisible());
    QCoreApplication::sendPostedEvents();
    const QSize windowSize = window->size();
    const QSize content = scroller->widget()->size();
    const bool vertical = scroller->verticalScrollBar()->isVisible();
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());

    auto *startButton = window->findChild<QPushButton *>(start);
    auto *stopButton = window->findChild<QPushButton *>(stop);
    QVERIFY(startButton && stopButton);
    StreamDisplay *display = window->trackingPage()->streamDisplay();
    const quint64 before = display->packetsShown();
    startButton->click();
    QVERIFY(stopButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() - before >= 5, 20000);
    QCoreApplication::sendPostedEvents(); // the layouts the packets asked for
    QCoreApplication::processEvents();
    const QSize screen = window->screen()->size();
    QVERIFY(saveScreenshot(window.get(), QStringLiteral("tracking-streaming-%1x%2-%3")
                                                    .arg(screen.width())
                                                    .arg(screen.height())
                                                    .arg(start)));
    QCOMPARE(scroller->widget()->size(), content);
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    QCOMPARE(scroller->verticalScrollBar()->isVisible(), vertical);
    QCOMPARE(window->size(), windowSize);
    stopButton->click();
    QVERIFY(busyLockFree());
}

void WindowFitTest::labFitsTheViewingPage_data()
{
    QTest::addColumn<int>("width"); // 0: the window's first size
    QTest::newRow("first size") << 0;
    QTest::newRow("on an 800-pixel screen") << 800 - windowFrame.width();
}

// With the threshold lab open beside a 640 x 480 picture, the Viewing page takes no more than the
// window's width: the image view gives way, with room left for a 160-pixel picture.
void WindowFitTest::labFitsTheViewingPage()
{
    QFETCH(int, width);
    const int windowWidth = width ? width : window->width();
    window->resize(windowWidth, window->height());
    QTRY_COMPARE(window->width(), windowWidth);

    QTemporaryDir folder;
    static QString pictureFile;
    pictureFile = folder.filePath(QStringLiteral("picture.png"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(pictureFile));
    setOpenImageFileAsker([](QWidget *, const QString &, const QString &, const QString &) { return pictureFile; });
    const auto noAsker = qScopeGuard([] { setOpenImageFileAsker(nullptr); });
    ui->actionOpen->trigger();
    QCOMPARE(frameLayer(window.get())->pixmap().size(), picture.size());

    auto *labButton = window->findChild<QAbstractButton *>(QStringLiteral("thresholdLabButton"));
    auto *lab = window->findChild<QWidget *>(QStringLiteral("thresholdLab"));
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("ViewingScrollArea"));
    QVERIFY(labButton && lab && scroller);
    labButton->click();
    QTRY_VERIFY(lab->isVisible());
    QCoreApplication::sendPostedEvents(); // the layouts the lab asked for
    QCoreApplication::processEvents();
    const QSize screen = window->screen()->size();
    QVERIFY(saveScreenshot(window.get(), QStringLiteral("viewing-lab-%1x%2-%3")
                                             .arg(screen.width())
                                             .arg(screen.height())
                                             .arg(windowWidth)));
    QCOMPARE(window->width(), windowWidth);
    QVERIFY2(scroller->widget()->width() <= scroller->viewport()->width(),
             qPrintable(QStringLiteral("page %1 wide in a view of %2")
                            .arg(scroller->widget()->width())
                            .arg(scroller->viewport()->width())));
    QVERIFY(!scroller->horizontalScrollBar()->isVisible());
    QVERIFY(ui->imageView->width() >= 160);
    QVERIFY(ui->imageView->geometry().right() < ui->imageControl->geometry().left()); // side by side
}

// The screen is set before the application starts: 1920 x 1080 unless TRAKEYE_TEST_SCREEN names
// another ("1366x768").
int main(int argc, char *argv[])
{
    RuntimeFolder runtime;
    RuntimeFolderInUse ownFolders(runtime.path());
    const QByteArray screen = qEnvironmentVariableIsSet("TRAKEYE_TEST_SCREEN") ? qgetenv("TRAKEYE_TEST_SCREEN")
                                                                               : QByteArray("1920x1080");
    const QList<QByteArray> sides = screen.split('x');
    QFile config(runtime.path() + "/screen.json");
    if (sides.size() != 2 || !config.open(QIODevice::WriteOnly))
        return 2;
    config.write("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " + sides[0] + ", \"height\": "
                 + sides[1] + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication application(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
