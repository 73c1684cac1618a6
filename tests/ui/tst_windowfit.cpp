// The window on its screen: its first size on a 1920 x 1080 and a 1366 x 768 screen (the second
// run of this test, TRAKEYE_TEST_SCREEN=1366x768), the statistics plot's height, Record and the
// replay bar in view without scrolling, a status bar whose texts never widen the window, a
// stream from the virtual camera that leaves the Tracking page as it was laid out, and the
// threshold lab beside a picture within the Viewing page's width.

#include "camerasession.h"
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
    QTest::addColumn<bool>("smallest"); // at the window's smallest width, else at its first size
    const QString english = CameraSession::lostNotice(false);
    const QString german = QStringLiteral(
        "Kamera getrennt: Die Schnittstelle ist verschwunden (Kabel gezogen oder Gerät entfernt); "
        "die Kamera wieder anschließen, dann Neu verbinden drücken");
    QTest::newRow("the pulled-cable notice") << english << false;
    QTest::newRow("in German") << german << false;
    QTest::newRow("at the smallest width") << english << true;
    QTest::newRow("in German at the smallest width") << german << true;
}

// A long notice while Live View reads its rate and the mouse is on the picture: the window stays
// as wide as it was and may get as narrow as before; the notice wraps and reads whole, the short
// states beside it keep their full text, and the pixel read-out shows whole or cuts its text and
// shows it whole in its tool tip.
void WindowFitTest::statusBarKeepsItsWidth()
{
    QFETCH(QString, text);
    QFETCH(bool, smallest);
    QCoreApplication::processEvents();
    const int narrowest = window->minimumSizeHint().width();
    if (smallest)
        window->resize(narrowest, window->height());
    QTRY_COMPARE(window->width(), smallest ? narrowest : window->width());
    const int width = window->width();
    statusBarLabel(window.get(), "packetRateLabel")->setText(QStringLiteral("81.6 frames/s"));
    QLabel *pixel = statusBarLabel(window.get(), "pixelLabel");
    pixel->setText(QStringLiteral("x 639, y 479: R 255 G 255 B 255"));
    QLabel *notice = statusBarLabel(window.get(), "noticeLabel");
    notice->setText(text);
    QTRY_VERIFY2(!StatusBarFit::isCut(notice), qPrintable(QStringLiteral("%1 x %2").arg(notice->width()).arg(notice->height())));
    QCOMPARE(window->width(), width);
    QCOMPARE(window->minimumSizeHint().width(), narrowest);
    QVERIFY(window->rect().contains(QRect(notice->mapTo(window.get(), QPoint(0, 0)), notice->size())));
    for (const char *name : {"connectionLabel", "statusLabel", "packetRateLabel", "cameraVersionLabel", "programVersionLabel"}) {
        QLabel *label = statusBarLabel(window.get(), name);
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), name);
    }
    if (StatusBarFit::isCut(pixel))
        QCOMPARE(StatusBarFit::toolTipOf(pixel), pixel->text());
    else
        QVERIFY(!smallest);
    saveScreenshot(window.get(), QStringLiteral("statusbar-notice-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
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
    StreamDisplay *display = window->findChild<StreamDisplay *>();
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
