// The Viewing page against the virtual camera: a frame at the camera's real line pace shows its
// progress in the status bar and builds on screen column by column, and ends as the same picture
// as one fetched without the window; a frame with the ball, its bitmap and Track Selection as a
// user does them. Writes screenshots of the page to the build directory.

#include "frameimage.h"
#include "globals.h"
#include "imagefiles.h"
#include "liveframe.h"
#include "screenshot.h"
#include "simwindow.h"
#include "wrappers.h"

#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QProgressBar>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {
struct Sample {
    bool progressVisible = false;
    QString progressText, timeLeft;
    uint64_t cameraColumns = 0; // the camera's count read right after the picture was copied
    int drawn = 0;
    QImage picture;
};
} // namespace

class LiveFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pacedFrameBuildsOnScreen();
    void ballFrameBitmapAndSelection();

private:
    void connectWindow(const QStringList &simArguments, const QString &pace);
    void screenshot(const QString &name);

    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    std::unique_ptr<SimWindow> virtualCamera;
};

void LiveFrameTest::init()
{
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->resize(1100, 760);
    ui = MainWindowTest::ui(mainWindow.get());
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
}

void LiveFrameTest::cleanup()
{
    mainWindow.reset();
    cameraEnd();
    serialPort.close();
    virtualCamera.reset();
}

void LiveFrameTest::connectWindow(const QStringList &simArguments, const QString &pace)
{
    virtualCamera = std::make_unique<SimWindow>();
    const QString failure = virtualCamera->connect(mainWindow.get(), simArguments, pace);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void LiveFrameTest::screenshot(const QString &name)
{
    QVERIFY(saveScreenshot(mainWindow.get(), name));
}

void LiveFrameTest::pacedFrameBuildsOnScreen()
{
    // The colour bars of the test pattern: the same picture every time, different across columns.
    connectWindow({}, QStringLiteral("real"));
    QCOMPARE(cameraTestMode(1), 0);

    // 160 x 240: 160 columns of 480 pixel bytes, about 3.4 s at the line's pace.
    ui->sfHResComboBox->setCurrentIndex(2);
    ui->sfVResComboBox->setCurrentIndex(1);
    const int width = 160, height = 240;
    // A complete earlier frame of the same size: the new one builds over it.
    QImage earlier(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            earlier.setPixel(x, y, qRgb(x, 255 - y, 90));
    QVERIFY(openPicture(mainWindow.get(), QPixmap::fromImage(earlier)));

    TransferProgress *progress = mainWindow.get()->findChild<TransferProgress *>("transferProgress");
    const LiveFrame *live = mainWindow->findChild<LiveFrame *>();
    QList<Sample> samples;
    bool halfShot = false;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, [&] {
        Sample sample;
        sample.progressVisible = progress->isVisible();
        sample.progressText = progress->progressBar()->text();
        sample.timeLeft = progress->timeLeftLabel()->text();
        sample.drawn = live->drawnColumns();
        sample.picture = live->image().convertToFormat(QImage::Format_RGB32);
        sample.cameraColumns = camera.progressDone.load();
        samples.append(sample);
        if (!halfShot && sample.drawn >= width / 2) {
            halfShot = true;
            screenshot(QStringLiteral("viewing-frame-half-drawn"));
        }
    });
    sampler.start(50);
    ModalAnswerer answerer;
    ui->actionSend_Frame->trigger();
    sampler.stop();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QVERIFY(progress->isHidden());
    QVERIFY(!live->isRunning());

    const QImage final = frameLayer(mainWindow.get())->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(final.size(), QSize(width, height));

    // The bar counted the columns up while they came, with the time left once the rate was known.
    const QRegularExpression count(QStringLiteral("^(\\d+) of 160 columns$"));
    int last = -1, partial = 0, withTime = 0;
    int visible = 0;
    for (const Sample &sample : samples) {
        if (!sample.progressVisible)
            continue; // the transfer has ended; the window is finishing the picture
        ++visible;
        const QRegularExpressionMatch match = count.match(sample.progressText);
        if (!match.hasMatch())
            continue; // before the camera's first column
        const int columns = match.captured(1).toInt();
        QVERIFY2(columns >= last, qPrintable(sample.progressText));
        last = columns;
        if (!sample.timeLeft.isEmpty()) {
            QVERIFY2(sample.timeLeft.contains(QRegularExpression(QStringLiteral("^about \\d+ s left$"))),
                     qPrintable(sample.timeLeft));
            ++withTime;
        }

        // The picture so far: the camera's columns, as the final picture has them, and the earlier
        // frame where nothing has come yet, never a blank. It never runs ahead of the camera.
        QVERIFY(uint64_t(sample.drawn) <= sample.cameraColumns);
        if (sample.drawn > 0 && sample.drawn < width) {
            ++partial;
            QCOMPARE(sample.picture.copy(0, 0, sample.drawn, height), final.copy(0, 0, sample.drawn, height));
            QCOMPARE(sample.picture.copy(sample.drawn, 0, width - sample.drawn, height),
                     earlier.copy(sample.drawn, 0, width - sample.drawn, height));
        }
    }
    QVERIFY2(visible >= samples.size() - 2, qPrintable(QStringLiteral("%1 of %2").arg(visible).arg(samples.size())));
    QVERIFY2(partial >= 5, qPrintable(QString::number(partial)));
    QVERIFY(withTime >= 3);
    QVERIFY(halfShot);

    // The same frame fetched without the window.
    std::vector<uint16_t> buffer(std::size_t(width) * height);
    QCOMPARE(cameraSendFrame(2, 1, buffer.data(), width, height), 0);
    QCOMPARE(final, frameToImage(buffer.data(), width, height));
}

void LiveFrameTest::ballFrameBitmapAndSelection()
{
    connectWindow({}, QStringLiteral("off"));
    ModalAnswerer answerer;
    ui->actionSend_Frame->trigger();
    ui->actionSend_Bitmap->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    const QImage frame = frameLayer(mainWindow.get())->pixmap().toImage();
    QCOMPARE(frame.size(), QSize(640, 480));
    QCOMPARE(bitmapLayer(mainWindow.get())->transform(), QTransform::fromScale(8, 8));
    screenshot(QStringLiteral("viewing-frame-and-bitmap"));

    // The ball: the red pixels. A drag over its middle selects it.
    const QRect ball = SimWindow::ball(frame);
    QVERIFY2(ball.width() > 20 && ball.height() > 20, "no ball in the picture");
    SimWindow::drag(ui->imageView, QRectF(ball).adjusted(ball.width() / 4.0, ball.height() / 4.0, -ball.width() / 4.0,
                                                         -ball.height() / 4.0));
    const QRectF selected = selectionLayer(mainWindow.get())->rect();
    QVERIFY(selected.width() > 5 && selected.height() > 5);
    QVERIFY(QRectF(ball).contains(selected));
    QVERIFY(ui->trackSelectionButton->isEnabled());
    screenshot(QStringLiteral("viewing-selection"));

    // Track Selection: red thresholds around the ball's red, then a new bitmap of what they track.
    answerer.chooseItem(QStringLiteral("50"));
    ui->trackSelectionButton->click();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    const QString thresholds = QStringLiteral("red %1-%2 green %3-%4 blue %5-%6")
                                   .arg(ui->redMinSpinBox->value()).arg(ui->redMaxSpinBox->value())
                                   .arg(ui->greenMinSpinBox->value()).arg(ui->greenMaxSpinBox->value())
                                   .arg(ui->blueMinSpinBox->value()).arg(ui->blueMaxSpinBox->value());
    qInfo("%s", qPrintable(thresholds));
    QVERIFY2(ui->redMinSpinBox->value() > 100, qPrintable(thresholds));
    QVERIFY2(ui->greenMaxSpinBox->value() < 200, qPrintable(thresholds));
    const QImage bitmap = bitmapLayer(mainWindow.get())->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int tracked = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            tracked += qAlpha(bitmap.pixel(x, y)) != 0;
    QVERIFY(tracked > 0); // the ball's bright red
    screenshot(QStringLiteral("viewing-after-track-selection"));
}

TRAKEYE_UI_TEST_MAIN(LiveFrameTest)
#include "tst_mainwindowliveframe.moc"
