// The Viewing page with no camera: File > Open, the layers, the selection, the pixel read-out and
// the lab but its Apply work on an opened picture, as does the history's Export, while every
// control that talks to the camera stays disabled; the image view keeps the picture fitted
// whenever its size changes (the lab opening beside it, the window resized while another page is
// shown), the wheel zooms about the pointer, a middle-button or Space drag pans, Fit and 1:1 set
// the scale, a zoom outlives a new picture of the same size but not one of another size, and the
// selection's size shows beside the pixel read-out.

#include "imagefiles.h"
#include "mainwindowtest.h"
#include "thresholdlab.h"
#include "viewnavigator.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QWheelEvent>

#include <memory>

namespace {

QPixmap picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 120));
    return QPixmap::fromImage(image);
}

void wheel(QWidget *viewport, const QPoint &at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

class ViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refitsOnEverySizeChange();
    void zoomPanAndActualSize();
    void selectionSize();
    void worksWithoutCamera();

private:
    // The scale at which the scene rectangle just fits the view.
    double fittedScale() const;
    QPushButton *button(const char *name) const;

    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    ViewNavigator *navigator = nullptr;
};

void ViewTest::init()
{
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->resize(1100, 700);
    ui = MainWindowTest::ui(mainWindow.get());
    navigator = mainWindow->findChild<ViewNavigator *>();
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    QVERIFY(openPicture(mainWindow.get(), picture(640, 480)));
}

void ViewTest::cleanup()
{
    mainWindow.reset();
}

double ViewTest::fittedScale() const
{
    // fitInView keeps a margin of two pixels a side.
    const QRectF viewport = QRectF(ui->imageView->viewport()->rect()).adjusted(2, 2, -2, -2);
    const QRectF scene = ui->imageView->scene()->sceneRect();
    return std::min(viewport.width() / scene.width(), viewport.height() / scene.height());
}

QPushButton *ViewTest::button(const char *name) const
{
    auto *found = mainWindow->findChild<QPushButton *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

void ViewTest::refitsOnEverySizeChange()
{
    QVERIFY(navigator->isFitted());
    QCOMPARE(navigator->scale(), fittedScale());
    const double alone = navigator->scale();

    // The lab opens beside the view, which gets narrower: the picture shrinks with it.
    button("thresholdLabButton")->click();
    QTRY_VERIFY(navigator->scale() < alone);
    QTRY_COMPARE(navigator->scale(), fittedScale());
    button("thresholdLabButton")->click();
    QTRY_COMPARE(navigator->scale(), alone);

    // Resized while another page is shown: back on the page, the picture fills the larger view.
    ui->tabWidget->setCurrentIndex(1);
    mainWindow->resize(1500, 950);
    QTRY_COMPARE(mainWindow->size(), QSize(1500, 950));
    ui->tabWidget->setCurrentIndex(0);
    QTRY_VERIFY(navigator->scale() > alone);
    QTRY_COMPARE(navigator->scale(), fittedScale());
}

void ViewTest::zoomPanAndActualSize()
{
    QGraphicsView *view = ui->imageView;
    QWidget *viewport = view->viewport();
    const double fitted = navigator->scale();

    // The wheel zooms about the pointer: the scene point under it stays there (far enough in for
    // the picture to be larger than the view both ways).
    const QPoint pointer = viewport->rect().center() + QPoint(40, 10);
    const QPointF under = view->mapToScene(pointer);
    wheel(viewport, pointer, 5);
    QVERIFY(!navigator->isFitted());
    QVERIFY(qAbs(navigator->scale() - fitted * std::pow(1.25, 5)) < 1e-9);
    QVERIFY2((view->mapFromScene(under) - pointer).manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(view->mapFromScene(under).x()).arg(view->mapFromScene(under).y())));

    // A middle-button drag pans by as much as the mouse moved.
    const QPointF before = view->mapToScene(viewport->rect().center());
    const QPoint from = viewport->rect().center();
    QTest::mousePress(viewport, Qt::MiddleButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(30, 20));
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, from + QPoint(30, 20));
    const QPointF moved = before - view->mapToScene(viewport->rect().center());
    QVERIFY2(qAbs(moved.x() * navigator->scale() - 30) <= 1.5 && qAbs(moved.y() * navigator->scale() - 20) <= 1.5,
             qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
    QCOMPARE(view->dragMode(), QGraphicsView::RubberBandDrag); // no selection was made
    QVERIFY(selectedRegion(mainWindow.get()).isEmpty());

    // With Space held, a left drag pans instead of selecting.
    view->setFocus();
    QTest::keyPress(view, Qt::Key_Space);
    const QPointF spaceBefore = view->mapToScene(viewport->rect().center());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(-25, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(-25, 0));
    QTest::keyRelease(view, Qt::Key_Space);
    QVERIFY(qAbs((view->mapToScene(viewport->rect().center()) - spaceBefore).x() * navigator->scale() - 25) <= 1.5);
    QVERIFY(selectedRegion(mainWindow.get()).isEmpty());

    // A new picture of the same size keeps the zoom; 1:1; one of another size fits afresh; Fit.
    const double zoomed = navigator->scale();
    QVERIFY(openPicture(mainWindow.get(), picture(640, 480)));
    QCOMPARE(navigator->scale(), zoomed);
    button("viewActualSizeButton")->click();
    QCOMPARE(navigator->scale(), 1.0);
    QVERIFY(!navigator->isFitted());
    QVERIFY(openPicture(mainWindow.get(), picture(160, 120)));
    QVERIFY(navigator->isFitted());
    QCOMPARE(navigator->scale(), fittedScale());
    wheel(viewport, pointer, -1);
    QVERIFY(navigator->scale() < fittedScale());
    button("viewFitButton")->click();
    QVERIFY(navigator->isFitted());
    QCOMPARE(navigator->scale(), fittedScale());
}

void ViewTest::selectionSize()
{
    auto *label = mainWindow->findChild<QLabel *>(QStringLiteral("selectionSizeLabel"));
    QVERIFY(label && label->text().isEmpty());
    QGraphicsView *view = ui->imageView;
    const QPoint from = view->mapFromScene(QPointF(100.5, 50.5)), to = view->mapFromScene(QPointF(300.5, 200.5));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    const QRect region = selectedRegion(mainWindow.get());
    QVERIFY(region.width() > 190 && region.height() > 140);
    QCOMPARE(label->text(), QStringLiteral("Selection %1 x %2 pixels").arg(region.width()).arg(region.height()));
    ui->clearSelectionButton->click();
    QVERIFY(label->text().isEmpty());
}

namespace {
QString openedFile;
QString answerOpen(QWidget *, const QString &, const QString &, const QString &)
{
    return openedFile;
}
} // namespace

void ViewTest::worksWithoutCamera()
{
    // A picture with a red block to find, saved and opened as a user does.
    QTemporaryDir folder;
    openedFile = folder.filePath(QStringLiteral("block.png"));
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(qRgb(100, 110, 100));
    for (int y = 100; y < 140; ++y)
        for (int x = 120; x < 180; ++x)
            image.setPixel(x, y, qRgb(210, 40, 30));
    QVERIFY(image.save(openedFile));
    ui->actionClear_Frame->trigger();
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY(ui->actionOpen->isEnabled());
    setOpenImageFileAsker(answerOpen);
    ui->actionOpen->trigger();
    setOpenImageFileAsker(nullptr);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(320, 240));

    // The view, the selection and the pixel read-out.
    QGraphicsView *view = ui->imageView;
    QVERIFY(view->isEnabled() && view->viewport()->isEnabled());
    QVERIFY(button("viewFitButton")->isEnabled() && button("viewActualSizeButton")->isEnabled());
    QTest::mouseMove(view->viewport(), view->mapFromScene(QPointF(150.5, 120.5)));
    QTRY_COMPARE(statusBarLabel(mainWindow.get(), "pixelLabel")->text(), QStringLiteral("x 150, y 120: R 210 G 40 B 30"));
    const QPoint from = view->mapFromScene(QPointF(90.5, 80.5)), to = view->mapFromScene(QPointF(210.5, 160.5));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(!selectedRegion(mainWindow.get()).isEmpty());
    QVERIFY(ui->clearSelectionButton->isEnabled());
    QVERIFY(!ui->trackSelectionButton->isEnabled()); // it sends to the camera
    QVERIFY(ui->sentFrameOpacitySpinBox->isEnabled());

    // The lab, Fit included; only Apply waits for a camera.
    QPushButton *labButton = button("thresholdLabButton");
    QVERIFY(labButton->isEnabled());
    labButton->click();
    auto *lab = mainWindow->findChild<ThresholdLab *>(QStringLiteral("thresholdLab"));
    QVERIFY(lab->isVisible() && lab->isEnabled());
    QPushButton *fit = lab->findChild<QPushButton *>(QStringLiteral("labFitButton"));
    QVERIFY(fit->isEnabled());
    fit->click();
    QCOMPARE(lab->prediction().pixels, 30 * 20); // the block's tracking pixels
    QVERIFY(lab->findChild<QPushButton *>(QStringLiteral("labUndoButton"))->isEnabled());
    QVERIFY(!lab->findChild<QPushButton *>(QStringLiteral("labApplyButton"))->isEnabled());

    // What talks to the camera stays disabled; the history's Export does not.
    for (QAction *action : {ui->actionSend_Frame, ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap,
                            ui->actionEnd, ui->actionSleep_Lightly})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(!button("liveViewButton")->isEnabled());
    QVERIFY(!ui->sfHResComboBox->isEnabled());
    QVERIFY(!ui->dfHResComboBox->isEnabled());
    QVERIFY(!ui->Options->isEnabled());
    QVERIFY(button("historyExportButton")->isEnabled());
    QVERIFY(!ui->TCStartPushButton->isEnabled());
}

TRAKEYE_UI_TEST_MAIN(ViewTest)
#include "tst_mainwindowview.moc"
