// The Viewing page's threshold lab and Live View against the virtual camera, as a user works: a
// frame of the still scene, a selection over the ball, From Selection, Apply to Camera (through
// the Options page, whose controls follow) and the overlap; Fit from a loose selection around
// each of the still scene's targets against the camera's true pixels of it; the lab starting at
// the camera's thresholds and colour space; Live View's cycles, its frames a second, the actions
// that run between its cycles and those that stop it first. Screenshots of the page with the
// lab's mask and diff go to the build directory.

#include "bitmapregion.h"
#include "globals.h"
#include "imagefiles.h"
#include "laboverlays.h"
#include "liveview.h"
#include "screenshot.h"
#include "simwindow.h"
#include "picturereplay.h"
#include "recordingmenu.h"
#include "sessioncapture.h"
#include "settingsprofile.h"
#include "thresholdfit.h"
#include "thresholdlab.h"
#include "wrappers.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

class LabWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applyAgreesOnStillScene();
    void applyOnMovingScene();
    void fitFindsEveryTarget_data();
    void fitFindsEveryTarget();
    void labStartsAtCamera();
    void pickInView();
    void liveViewCycles();
    void liveViewYieldsAndStops();
    void liveViewYieldsAtOnce_data();
    void liveViewYieldsAtOnce();
    void hiddenLabIsNotFed();
    void sessionPicturesReplay();

private:
    void connectWindow(const QStringList &simArguments, const QString &pace = QStringLiteral("off"),
                       bool showLab = true);
    void screenshot(const QString &name);
    QRect selectBall();
    void sendFrame(int resolution);

    std::unique_ptr<SimWindow> virtualCamera;
    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    ViewingPage *page = nullptr;
    ThresholdLab *lab = nullptr;
};

void LabWindowTest::init()
{
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
    page = mainWindow->viewingPage();
    lab = mainWindow->findChild<ThresholdLab *>(QStringLiteral("thresholdLab"));
    QVERIFY(lab);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    // Wide, so the view beside the lab shows the still scene's targets large enough to drag over
    // (the first show sizes the window for the test screen).
    mainWindow->resize(1400, 800);
    QTRY_COMPARE(mainWindow->width(), 1400);
}

void LabWindowTest::cleanup()
{
    mainWindow.reset();
    cameraEnd();
    serialPort.close();
    virtualCamera.reset();
}

void LabWindowTest::connectWindow(const QStringList &simArguments, const QString &pace, bool showLab)
{
    virtualCamera = std::make_unique<SimWindow>();
    const QString failure = virtualCamera->connect(mainWindow.get(), simArguments, pace);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The lab is hidden until its button shows it.
    auto *labButton = mainWindow->findChild<QPushButton *>(QStringLiteral("thresholdLabButton"));
    QVERIFY(labButton && !lab->isVisible());
    if (!showLab)
        return;
    labButton->click();
    QVERIFY(lab->isVisible());
}

void LabWindowTest::screenshot(const QString &name)
{
    QVERIFY(saveScreenshot(mainWindow.get(), name));
}

void LabWindowTest::sendFrame(int resolution)
{
    ui->sfHResComboBox->setCurrentIndex(resolution);
    ui->sfVResComboBox->setCurrentIndex(resolution);
    ModalAnswerer answerer;
    ui->actionSend_Frame->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
}

// A drag over the middle of the ball's red pixels, as a user selects it; the selected rectangle.
QRect LabWindowTest::selectBall()
{
    const QRect ball = SimWindow::ball(frameLayer(mainWindow.get())->pixmap().toImage());
    if (ball.width() < 6)
        return QRect();
    SimWindow::drag(ui->imageView, QRectF(ball).adjusted(ball.width() / 3.0, ball.height() / 3.0, -ball.width() / 3.0,
                                                         -ball.height() / 3.0));
    return selectedRegion(mainWindow.get());
}

// Capture 160 x 120, seed from a selection over the ball, apply: the camera's bitmap is the
// prediction, pixel for pixel, and the Options page shows and remembers what was sent.
void LabWindowTest::applyAgreesOnStillScene()
{
    connectWindow({QStringLiteral("--still")});
    sendFrame(2);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(160, 120));
    QCOMPARE(lab->prediction().pixels, 160 * 120); // the lab starts with the full ranges
    const QRect selected = selectBall();
    QVERIFY(selected.width() >= 3);
    auto *fromSelection = lab->findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"));
    QVERIFY(fromSelection->isEnabled());
    fromSelection->click();
    lab->findChild<QSpinBox *>(QStringLiteral("labNoiseFilterSpinBox"))->setValue(1);
    const TrackingRule rule = lab->rule();
    QVERIFY2(lab->prediction().pixels > 20 && lab->prediction().pixels < 2000,
             qPrintable(QString::number(lab->prediction().pixels)));
    // The mask lies over the frame, scaled to it.
    const LabOverlays *overlays = page->labOverlays();
    QVERIFY(overlays->maskItem()->isVisible());
    QCOMPARE(overlays->maskItem()->sceneBoundingRect(), QRectF(0, 0, 160, 120));
    screenshot(QStringLiteral("viewing-lab-mask"));

    ModalAnswerer answerer;
    lab->findChild<QPushButton *>(QStringLiteral("labApplyButton"))->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    const QSpinBox *boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                                ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    const RememberedSettings &last = mainWindow->cameraSettings()->accepted();
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(boxes[i]->value(), rule.thresholds[size_t(i)]);
        QCOMPARE(last.lastTrackingParameters[i], rule.thresholds[size_t(i)]);
    }
    QCOMPARE(ui->noiseFilterSpinBox->value(), 1);
    QCOMPARE(last.lastNoiseFilter, 1);
    QVERIFY(lab->agreement().has_value());
    const BitmapAgreement agreement = *lab->agreement();
    QCOMPARE(agreement.overlapPercent(), 100.0);
    QVERIFY(agreement.both > 5);
    QVERIFY(overlays->diffItem()->isVisible());
    QVERIFY(!overlays->maskItem()->isVisible());
    QVERIFY(lab->findChild<QLabel *>(QStringLiteral("labAgreementLabel"))->text().contains(QStringLiteral("100")));
    // The camera's bitmap layer is the same bitmap.
    QVERIFY(!bitmapLayer(mainWindow.get())->pixmap().isNull());

    // Widened on purpose, the prediction takes in more than the camera tracks until it is applied.
    lab->findChild<QSpinBox *>(QStringLiteral("labSecondMaxSpinBox"))->setValue(255);
    QVERIFY(!lab->agreement().has_value());
    screenshot(QStringLiteral("viewing-lab-widened"));
    lab->findChild<QPushButton *>(QStringLiteral("labApplyButton"))->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(lab->agreement()->overlapPercent(), 100.0);
    QCOMPARE(ui->greenMaxSpinBox->value(), 255);
    screenshot(QStringLiteral("viewing-lab-diff"));
}

void LabWindowTest::applyOnMovingScene()
{
    connectWindow({});
    sendFrame(2);
    QVERIFY(selectBall().width() >= 3);
    lab->findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->click();
    ModalAnswerer answerer;
    lab->findChild<QPushButton *>(QStringLiteral("labApplyButton"))->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(lab->agreement().has_value());
    const BitmapAgreement a = *lab->agreement();
    QVERIFY2(a.wholeBitmapPercent() >= 95.0,
             qPrintable(QStringLiteral("%1 %: both %2, predicted only %3, camera only %4")
                            .arg(a.wholeBitmapPercent()).arg(a.both).arg(a.predictedOnly).arg(a.cameraOnly)));
}

void LabWindowTest::fitFindsEveryTarget_data()
{
    QTest::addColumn<int>("resolution"); // Send Frame's index, both ways
    QTest::newRow("160 x 120") << 2;
    QTest::newRow("640 x 480") << 0;
}

// For each target of the still scene, a selection drawn loosely around it (its true pixels' box
// grown by half its size on every side): Fit's mask overlaps the target's true pixels by at least
// 90 %, better than From Selection at any confidence level, and after Apply the camera's tracked
// pixels overlap the prediction by at least 99 %.
void LabWindowTest::fitFindsEveryTarget()
{
    QFETCH(int, resolution);
    connectWindow({QStringLiteral("--still")});
    sendFrame(resolution);
    const int scale = 4 >> resolution; // frame pixels a tracking pixel
    QTemporaryDir folder;
    const QString truthFile = folder.filePath(QStringLiteral("truth.png"));
    const QString answer = virtualCamera->sim->control("truth " + truthFile.toLocal8Bit());
    const QImage truth(truthFile);
    QVERIFY2(truth.format() == QImage::Format_Indexed8, qPrintable(answer));
    QCOMPARE(truth.size(), QSize(kTrackingWidth, kTrackingHeight));

    auto *fit = lab->findChild<QPushButton *>(QStringLiteral("labFitButton"));
    auto *fromSelection = lab->findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"));
    auto *level = lab->findChild<QSpinBox *>(QStringLiteral("labConfidenceSpinBox"));
    auto *apply = lab->findChild<QPushButton *>(QStringLiteral("labApplyButton"));
    int targets = 0;
    for (int target = 1; target < 8; ++target) {
        std::vector<uint8_t> pixels(size_t(kTrackingWidth * kTrackingHeight), 0);
        QRect box;
        for (int y = 0; y < kTrackingHeight; ++y)
            for (int x = 0; x < kTrackingWidth; ++x)
                if (truth.pixelIndex(x, y) == target) {
                    pixels[size_t(y * kTrackingWidth + x)] = 1;
                    box |= QRect(x, y, 1, 1);
                }
        if (box.isEmpty())
            continue; // not in view
        ++targets;
        const QRect loose = box.adjusted(-box.width() / 2, -box.height() / 2, box.width() / 2, box.height() / 2);
        SimWindow::drag(ui->imageView, QRectF(loose.topLeft() * scale, loose.size() * scale));
        QVERIFY(!selectedRegion(mainWindow.get()).isEmpty());
        fit->click();
        QVERIFY(lab->lastFit());
        const double fitted = maskOverlap(lab->prediction().mask, pixels);
        double bestSeeded = 0;
        for (int p = 0; p <= 99; ++p) {
            level->setValue(p);
            fromSelection->click();
            bestSeeded = std::max(bestSeeded, maskOverlap(lab->prediction().mask, pixels));
        }
        qInfo("target %d: Fit %.1f %%, From Selection at best %.1f %%", target, 100 * fitted, 100 * bestSeeded);
        QVERIFY2(fitted >= 0.9, qPrintable(QString::number(fitted)));
        QVERIFY(fitted > bestSeeded);

        // Fit again (Undo would do too) and apply: the camera tracks what was predicted.
        fit->click();
        ModalAnswerer answerer;
        apply->click();
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
        QVERIFY(lab->agreement());
        QVERIFY2(lab->agreement()->overlapPercent() >= 99.0, qPrintable(QString::number(lab->agreement()->overlapPercent())));
        if (target == 1)
            screenshot(QStringLiteral("viewing-lab-fit"));
    }
    QVERIFY2(targets >= 3, qPrintable(answer)); // the ball and two cards
}

// Shown, the lab starts at the thresholds, filters and colour space the camera holds (none of them
// the defaults here), with nothing to undo; the ranges are converted when the camera's colour
// space changes.
void LabWindowTest::labStartsAtCamera()
{
    connectWindow({QStringLiteral("--still")}, QStringLiteral("off"), false);
    const std::array<int, 6> ball = {130, 255, 0, 90, 0, 90};
    QSpinBox *boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                          ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setValue(ball[size_t(i)]);
    ui->tpApplyPushButton->click();
    QCOMPARE(mainWindow->cameraSettings()->thresholds(), ball);
    ui->noiseFilterSpinBox->setValue(2);
    mainWindow->optionsPage()->noiseFilterApply();
    QCOMPARE(mainWindow->cameraSettings()->accepted().lastNoiseFilter, 2);
    sendFrame(2);
    auto *labButton = mainWindow->findChild<QPushButton *>(QStringLiteral("thresholdLabButton"));
    labButton->click();
    QCOMPARE(lab->rule().thresholds, ball);
    QCOMPARE(lab->rule().noiseFilter, 2);
    QCOMPARE(lab->colourSpace(), ColourSpace::Rgb);
    QVERIFY(!lab->canUndo());
    QVERIFY(lab->prediction().pixels > 20 && lab->prediction().pixels < 2000); // the ball, not the frame
    // Camera and lab in YCbCr: the ball's red becomes a high Cr and a low Cb.
    ModalAnswerer answerer;
    ui->ctCheckBox->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(lab->colourSpace(), ColourSpace::YCbCr);
    QVERIFY(lab->rule().thresholds[0] > 128 && lab->rule().thresholds[5] < 160);
    QVERIFY(lab->canUndo());
    // Hidden and shown again, it starts afresh at the camera (which kept its numbers).
    labButton->click();
    labButton->click();
    QCOMPARE(lab->rule().thresholds, ball);
    QCOMPARE(lab->colourSpace(), ColourSpace::YCbCr);
    QVERIFY(!lab->canUndo());
}

// With Pick held, a click on the picture widens the ranges to the pixel's colour and leaves the
// selection as it was.
void LabWindowTest::pickInView()
{
    connectWindow({QStringLiteral("--still")});
    sendFrame(2);
    const QRect selected = selectBall();
    QVERIFY(!selected.isEmpty());
    TrackingRule rule;
    rule.thresholds = {100, 100, 100, 100, 100, 100};
    lab->setRule(rule, ColourSpace::Rgb);
    auto *pick = lab->findChild<QPushButton *>(QStringLiteral("labPickButton"));
    pick->click();
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::NoDrag);
    const QPoint pixel(20, 30); // the wall
    const QRgb colour = frameLayer(mainWindow.get())->pixmap().toImage().pixel(pixel);
    const QPoint at = ui->imageView->mapFromScene(QPointF(pixel) + QPointF(0.5, 0.5));
    QTest::mouseClick(ui->imageView->viewport(), Qt::LeftButton, {}, at);
    const std::array<int, 6> t = lab->rule().thresholds;
    const int v[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    for (int c = 0; c < 3; ++c)
        QCOMPARE((QList<int>{t[size_t(2 * c)], t[size_t(2 * c + 1)]}),
                 (QList<int>{std::min(100, v[c]), std::max(100, v[c])}));
    QCOMPARE(selectedRegion(mainWindow.get()), selected);
    pick->click();
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::RubberBandDrag);
    // Hiding the lab releases Pick: a drag selects again.
    pick->click();
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::NoDrag);
    mainWindow->findChild<QPushButton *>(QStringLiteral("thresholdLabButton"))->click();
    QVERIFY(!lab->picking());
    QVERIFY(!pick->isChecked());
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::RubberBandDrag);
}

// A few cycles at 80 x 60: each shows a frame, the bitmap with the region's box and centroid, and
// the frames a second beside the toggle and in the status bar. Unticking ends the loop after the
// transfer in flight, without a box; the last frame stays.
void LabWindowTest::liveViewCycles()
{
    connectWindow({});
    // The ball's thresholds through the Options page, and the same in the lab: each cycle's bitmap
    // is then compared with the lab's prediction on the cycle's frame.
    const std::array<int, 6> ball = {130, 255, 0, 90, 0, 90};
    QSpinBox *boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox,
                          ui->greenMaxSpinBox, ui->blueMinSpinBox, ui->blueMaxSpinBox};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setValue(ball[size_t(i)]);
    ui->tpApplyPushButton->click();
    QCOMPARE(mainWindow->cameraSettings()->thresholds(), ball);
    TrackingRule rule;
    rule.thresholds = ball;
    lab->setRule(rule, ColourSpace::Rgb);
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    auto *button = mainWindow->findChild<QPushButton *>(QStringLiteral("liveViewButton"));
    QVERIFY(button);
    QCOMPARE(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    LiveView *live = page->findChild<LiveView *>();
    QSignalSpy frames(live, &LiveView::frameReceived);
    QSignalSpy bitmaps(live, &LiveView::bitmapReceived);
    // After the page has handled each bitmap: the lab's agreement of that cycle.
    QList<double> agreements;
    connect(live, &LiveView::bitmapReceived, this, [&] {
        agreements << (lab->agreement() ? lab->agreement()->wholeBitmapPercent() : -1.0);
    });
    ModalAnswerer answerer;
    mainWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
    ui->imageView->setFocus();
    QTest::keyClick(ui->imageView, Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(button->isChecked()); // a shortcut clicks its button a moment later
    QVERIFY(live->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(bitmaps.size() >= 4, 20000);
    QVERIFY(frames.size() >= 4);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(80, 60));
    QVERIFY(live->framesPerSecond() > 0);
    auto *rate = mainWindow->findChild<QLabel *>(QStringLiteral("liveViewRateLabel"));
    QVERIFY2(rate->text().endsWith(QStringLiteral("frames/s")), qPrintable(rate->text()));
    QLabel *status = page->liveViewLabel();
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith(QStringLiteral("Live View ")), qPrintable(status->text()));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));

    // The box and the centroid are the last bitmap's region.
    const auto bitmap = bitmaps.last().at(0).value<Trakeye_image_data_t>();
    const BitmapRegion region = bitmapRegion(bitmap);
    QVERIFY(region.pixels > 3); // the ball
    QTRY_VERIFY(page->regionMarker()->isShown());
    QCOMPARE(page->regionMarker()->box(), QRectF(region.box));
    QCOMPARE(page->regionMarker()->centre(), region.centroid);
    // The lab predicted on each cycle's frame and compared with its bitmap.
    QVERIFY(!agreements.isEmpty());
    for (double percent : agreements)
        QVERIFY2(percent >= 95.0, qPrintable(QString::number(percent)));
    screenshot(QStringLiteral("viewing-live-view"));

    button->click(); // untick
    QVERIFY(!live->isRunning());
    QTRY_VERIFY(!live->transferInFlight());
    const int shown = frames.size();
    QVERIFY(operationsEnded());
    QCOMPARE(frames.size(), shown); // no more cycles
    QVERIFY(!frameLayer(mainWindow.get())->pixmap().isNull());
    QVERIFY(status->isHidden());
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
}

// While Live View runs other actions run between its steps without a busy box; Send Frame, the
// streams, the sleep commands and End stop it first.
// A full frame takes about 27 s at the camera's pace: any action of the user's breaks it off and
// runs long before that, and the camera answers afterwards. After a setting (a switch, a value's
// Apply, a settings file of many steps) Live View goes on with a fresh frame; the status poll
// beside it (with the switch) goes on too, its query that met the closed port asked again.
void LabWindowTest::liveViewYieldsAtOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stops");
    QTest::newRow("end") << "end" << true;
    QTest::newRow("untick") << "untick" << true;
    QTest::newRow("send frame") << "send frame" << true;
    QTest::newRow("stream") << "stream" << true;
    QTest::newRow("switch") << "switch" << false;
    QTest::newRow("thresholds") << "thresholds" << false;
    QTest::newRow("load settings") << "load settings" << false;
}

namespace {
QString profileFile;
QString answerProfileFile(QWidget *, const QString &, const QString &, const QString &)
{
    return profileFile;
}
} // namespace

void LabWindowTest::liveViewYieldsAtOnce()
{
    QFETCH(QString, action);
    QFETCH(bool, stops);
    QTemporaryDir folder;
    SettingsProfile negative;
    negative.negative = true;
    negative.thresholds[0] = 77;
    profileFile = folder.filePath(QStringLiteral("negative.json"));
    QString error;
    QVERIFY2(negative.save(profileFile, &error), qPrintable(error));
    setOpenImageFileAsker(answerProfileFile);
    const auto noAsker = qScopeGuard([] { setOpenImageFileAsker(nullptr); });
    connectWindow({}, QStringLiteral("real"), false);
    ui->sfHResComboBox->setCurrentIndex(0);
    ui->sfVResComboBox->setCurrentIndex(0);
    auto *button = mainWindow->findChild<QPushButton *>(QStringLiteral("liveViewButton"));
    LiveView *live = page->findChild<LiveView *>();
    ModalAnswerer answerer;
    if (action == "switch") {
        ui->StatusCGroupBox->setChecked(true);
        mainWindow->optionsPage()->statusEnable();
    }
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(live->transferInFlight() && camera.progressDone.load() > 0, 10000);
    QSignalSpy frames(live, &LiveView::frameReceived);
    QTimer::singleShot(0, mainWindow.get(), [&] {
        if (action == "end") {
            ui->actionEnd->trigger();
        } else if (action == "untick") {
            button->click();
        } else if (action == "send frame") {
            ui->sfHResComboBox->setCurrentIndex(3);
            ui->sfVResComboBox->setCurrentIndex(3);
            ui->actionSend_Frame->trigger();
        } else if (action == "stream") {
            ui->TCStartPushButton->click();
        } else if (action == "switch") {
            ui->ngCheckBox->click();
        } else if (action == "thresholds") {
            ui->redMinSpinBox->setValue(77);
            ui->tpApplyPushButton->click();
        } else {
            mainWindow->findChild<QAction *>(QStringLiteral("actionLoad_Settings"))->trigger();
        }
    });
    const RememberedSettings &accepted = mainWindow->cameraSettings()->accepted();
    const auto done = [&] {
        if (action == "end")
            return statusBarLabel(mainWindow.get(), "connectionLabel")->text() == QStringLiteral("Disconnected ");
        if (action == "untick")
            return !live->transferInFlight() && !mainWindow->runner()->isBusy();
        if (action == "send frame")
            return frameLayer(mainWindow.get())->pixmap().size() == QSize(80, 60);
        if (action == "stream")
            return ui->TCStopPushButton->isEnabled();
        if (mainWindow->runner()->isBusy())
            return false;
        if (action == "switch")
            return ui->ngCheckBox->isChecked();
        if (action == "thresholds")
            return accepted.lastTrackingParameters[0] == 77;
        return accepted.lastTrackingParameters[0] == 77 && ui->ngCheckBox->isChecked();
    };
    QTRY_VERIFY_WITH_TIMEOUT(done(), 10000); // the frame would have taken 27 s
    QCOMPARE(frames.size(), 0); // broken off, not waited for
    QCOMPARE(live->isRunning(), !stops);
    if (!stops) {
        QVERIFY(button->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(live->transferInFlight() && camera.progressDone.load() > 0, 10000); // a new frame
        const QString status = virtualCamera->sim->control();
        QVERIFY2(status.contains(QLatin1String("negative ")
                                 + (action == "thresholds" ? QLatin1String("off") : QLatin1String("on"))),
                 qPrintable(status));
        if (action == "switch")
            QVERIFY(ui->StatusCGroupBox->isChecked());
        button->click(); // untick: the frame in flight is broken off
        QTRY_VERIFY_WITH_TIMEOUT(!live->transferInFlight() && !mainWindow->runner()->isBusy(), 10000);
    }
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    if (action == "stream") {
        ui->TCStopPushButton->click();
        QTRY_VERIFY(!mainWindow->runner()->isBusy());
    }
    if (action != "end") {
        ui->actionSend_Bitmap->trigger(); // the camera answers
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    }
}

void LabWindowTest::liveViewYieldsAndStops()
{
    connectWindow({});
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    auto *button = mainWindow->findChild<QPushButton *>(QStringLiteral("liveViewButton"));
    LiveView *live = page->findChild<LiveView *>();
    QSignalSpy bitmaps(live, &LiveView::bitmapReceived);
    ModalAnswerer answerer;
    auto startLive = [&] {
        button->click();
        QVERIFY(live->isRunning());
        const int before = int(bitmaps.size());
        QTRY_VERIFY_WITH_TIMEOUT(bitmaps.size() > before, 10000);
    };

    // Between cycles: the tracking parameters read back, a bitmap, the status poll's box.
    startLive();
    for (int i = 0; i < 3; ++i) {
        ui->tpRefreshPushButton->click();
        ui->actionSend_Bitmap->trigger();
    }
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(live->isRunning());
    const int before = int(bitmaps.size());
    QTRY_VERIFY_WITH_TIMEOUT(bitmaps.size() > before, 10000); // and it goes on

    // Send Frame stops it first and then sends its own frame.
    ui->sfHResComboBox->setCurrentIndex(2);
    ui->sfVResComboBox->setCurrentIndex(2);
    ui->actionSend_Frame->trigger();
    QVERIFY(!live->isRunning());
    QVERIFY(!button->isChecked());
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(160, 120));

    // A stream stops it first.
    startLive();
    ui->TCStartPushButton->click();
    QVERIFY(!live->isRunning());
    QTRY_VERIFY(ui->TCStopPushButton->isEnabled());
    ui->TCStopPushButton->click();
    QTRY_VERIFY(!mainWindow->runner()->isBusy());

    // Sleep stops it first (the camera wakes on the next byte).
    startLive();
    ui->actionSleep_Lightly->trigger();
    QVERIFY(!live->isRunning());

    // Reset stops it first.
    startLive();
    ui->actionBegin->trigger();
    QVERIFY(!live->isRunning());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Connected "));

    // End stops it first and disconnects.
    startLive();
    ui->actionEnd->trigger();
    QVERIFY(!live->isRunning());
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
}

// While hidden the lab gets neither frames nor selections (no prediction, no overlays); shown, it
// has the frame and the selection at once; hidden again, a new frame passes it by.
void LabWindowTest::hiddenLabIsNotFed()
{
    connectWindow({QStringLiteral("--still")}, QStringLiteral("off"), false);
    auto *labButton = mainWindow->findChild<QPushButton *>(QStringLiteral("thresholdLabButton"));
    QSignalSpy overlaysChanged(lab, &ThresholdLab::overlaysChanged);
    sendFrame(2);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(160, 120));
    const QRect selected = selectBall();
    QVERIFY(selected.width() >= 3);
    QCOMPARE(overlaysChanged.size(), 0);
    QCOMPARE(lab->prediction().pixels, 0);

    labButton->click();
    QVERIFY(lab->isVisible());
    QCOMPARE(lab->prediction().pixels, 160 * 120); // the full ranges over the frame
    QVERIFY(lab->findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->isEnabled());
    int counted = 0;
    for (int count : lab->histogram(0))
        counted += count;
    QCOMPARE(counted, selected.width() * selected.height()); // the selection's pixels

    labButton->click();
    QVERIFY(!lab->isVisible());
    overlaysChanged.clear();
    sendFrame(3);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(80, 60));
    QCOMPARE(overlaysChanged.size(), 0);
}

// Live View recorded with Record Session, then the session opened as a recording with the camera
// gone: its frames and bitmaps show again on the Viewing page, cycle by cycle, the box and cross
// with them, and the lab predicts on a replayed frame as on a live one.
void LabWindowTest::sessionPicturesReplay()
{
    connectWindow({QStringLiteral("--still")});
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("live.session"));
    RecordingMenu *menu = mainWindow->recordingMenu();
    menu->setSessionFile(session);
    menu->recordSessionAction()->setChecked(true);
    QVERIFY(menu->sessionCapture()->isRecording());
    LiveView *live = page->findChild<LiveView *>();
    QSignalSpy bitmaps(live, &LiveView::bitmapReceived);
    auto *liveButton = mainWindow->findChild<QPushButton *>(QStringLiteral("liveViewButton"));
    liveButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(bitmaps.size() >= 3, 20000);
    liveButton->click();
    QTRY_VERIFY(!live->transferInFlight());
    menu->recordSessionAction()->setChecked(false);
    const QImage lastLive = frameLayer(mainWindow.get())->pixmap().toImage();

    // The pictures replay with no camera.
    ModalAnswerer answerer;
    ui->actionEnd->trigger();
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    ui->actionClear_Frame->trigger();
    menu->openRecordingFile(session);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    PictureReplay *replay = page->findChild<PictureReplay *>();
    QVERIFY(replay->isActive());
    QVERIFY(replay->isVisible());
    QCOMPARE(ui->tabWidget->currentWidget(), ui->Viewing);
    QVERIFY2(replay->count() >= 3, qPrintable(QString::number(replay->count())));
    QCOMPARE(replay->position(), 0);
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().size(), QSize(80, 60));
    replay->findChild<QPushButton *>(QStringLiteral("picturesNextButton"))->click();
    QCOMPARE(replay->position(), 1);
    // The still scene: every replayed frame is the live one.
    QCOMPARE(frameLayer(mainWindow.get())->pixmap().toImage(), lastLive);
    QVERIFY(!bitmapLayer(mainWindow.get())->pixmap().isNull());
    // The lab on the replayed frame.
    lab->setRule(TrackingRule(), ColourSpace::Rgb);
    QCOMPARE(lab->prediction().pixels, 160 * 120);
    QVERIFY(lab->findChild<QPushButton *>(QStringLiteral("labPickButton"))->isEnabled());
    screenshot(QStringLiteral("viewing-session-pictures"));
    auto *play = replay->findChild<QPushButton *>(QStringLiteral("picturesPlayButton"));
    play->click();
    QTRY_VERIFY_WITH_TIMEOUT(!replay->isPlaying(), 20000);
    QCOMPARE(replay->position(), replay->count() - 1);
    replay->findChild<QPushButton *>(QStringLiteral("picturesCloseButton"))->click();
    QVERIFY(!replay->isActive());
    QVERIFY(replay->isHidden());
}

TRAKEYE_UI_TEST_MAIN(LabWindowTest)
#include "tst_mainwindowlab.moc"
