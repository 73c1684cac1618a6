// The Viewing page against the pseudo-terminal test camera: Send Frame at every resolution, Send
// Bitmap alone and over a frame, the layers' fitting, clearing and enabling, the opacities, the
// selection by mouse drags, Track Selection and its statistics, the dumps, and opening and saving
// image files. Pictures are checked by their pixels.

#include "cancelclicker.h"
#include "connectedwindow.h"
#include "imagefiles.h"
#include "liveframe.h"
#include "resulttext.h"
#include "trackselection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {
// The test camera's frame: the RGB565 examples along the top row, a pattern everywhere else.
uint16_t patternPixel(int x, int y)
{
    // Values 0 to 5 of row 0 are chosen so that each channel is seen alone at full strength, all
    // together, at half strength and at zero. A mix-up of red and blue, or of the two bytes of a
    // value, changes at least one of these pixels.
    static const uint16_t examples[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0000};
    if (y == 0 && x < 6)
        return examples[x];
    // The sum is kept modulo 65536, so it wraps many times over a large frame: pixel (639, 479)
    // gives 61983 + 493849 = 555832, stored as 31544. A step right adds 97 and a step down adds
    // 1031, so a picture that is shifted, mirrored or turned does not match.
    return uint16_t(x * 97 + y * 1031);
}

// The colour a user must see for an RGB565 value: each channel scaled to 0..255, truncating.
QRgb expectedColour(uint16_t value)
{
    // Five bits of red, six of green and five of blue are taken out in turn. For 0x8410 they are
    // 16, 32 and 16, giving 16 * 255 / 31 = 131 and 32 * 255 / 63 = 129 by integer division.
    // Multiplying before dividing matters, as 16 / 31 alone would already be 0.
    return qRgb((value >> 11) * 255 / 31, ((value >> 5) & 63) * 255 / 63, (value & 31) * 255 / 31);
}

// Builds the whole expected picture from the same two functions that the single-pixel checks use.
// It must stay in Format_RGB32, the format rgb() converts to, since comparing images of different
// formats would fail whatever their colours.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, expectedColour(patternPixel(x, y)));
    return image;
}

// A frame reply: ACK, then `columns` column blocks (of `width` asked for) and, when whole, the prompt.
QByteArray frameReply(int width, int height, int columns = -1)
{
    // The reply is laid out by columns, not rows: after the four bytes of the ACK each column
    // takes 5 + 2 * height + 1 bytes, so 126 for a height of 60. Tests that cut a reply into timed
    // pieces count on these sizes. The prompt follows the last column block however many there
    // are, so a small `columns` plays a camera that finishes too soon.
    QByteArray reply = "ACK\r";
    // A negative `columns` stands for the full width; zero is a real count and gives a reply with
    // no picture data.
    for (int x = 0; x < (columns < 0 ? width : columns); ++x) {
        reply += "DAT: ";
        for (int y = 0; y < height; ++y) {
            const uint16_t value = patternPixel(x, y);
            // The low byte goes first. For 0xF800 the bytes are 00 then F8, and the value holds
            // any byte at all, '\r' and ':' included, so a reader has to go by count inside a
            // column.
            reply += char(value & 0xFF);
            reply += char(value >> 8);
        }
        reply += '\r';
    }
    return reply + ":";
}

// The overlay is 80 x 60 at one bit a pixel, which is 4800 / 8 = 600 bytes. Callers pass just the
// leading bytes they care about and the rest is filled with zero bits, that is, untracked pixels;
// anything past 600 bytes would be cut off.
QByteArray bitmapReply(const QByteArray &bits)
{
    QByteArray padded = bits;
    padded.resize(600, '\0');
    return "ACK\r" + padded + "\r:";
}

// A pixmap's own storage format depends on the platform, so pictures go through one fixed format
// before they are compared or read pixel by pixel.
QImage rgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// The file dialogs, played by the test: the next name to return and what the dialog was asked.
struct FileDialogs {
    // The test sets `name` before it triggers an action; the other fields are written by
    // answerDialog and read afterwards. `asked` tells a dialog that was never opened from one that
    // was opened with empty arguments.
    QString name;
    QString caption, directory, filter;
    int asked = 0;
};
// Held at namespace scope because answerDialog is a plain function with no object to carry its
// state. init() assigns a fresh value, so neither a name nor a count leaks from one test into the
// next.
FileDialogs dialogs;
// Stands in for both the open and the save dialog and returns at once, so no native dialog blocks
// the run. The caption it records is how a test tells which of the two was asked for.
QString answerDialog(QWidget *, const QString &caption, const QString &directory, const QString &filter)
{
    dialogs.caption = caption;
    dialogs.directory = directory;
    dialogs.filter = filter;
    ++dialogs.asked;
    return dialogs.name;
}

// Compared as a whole string with what the dialog was given, for opening and saving alike, so the
// order of the suffixes counts too.
const QString imageFilter = QStringLiteral("Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)");
} // namespace

// Every test function, and every data row, runs between its own init() and cleanup(), with a new
// window, a new camera and a new folder. Nothing may therefore depend on the order of the tests;
// whatever a test needs on the screen it must fetch, open or select itself.
class ImageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendFrame_data();
    void sendFrame();
    void failedFrameLeavesView_data();
    void failedFrameLeavesView();
    void openedWhileFrameFails();
    void cancelledFrameKeepsLastFrame();
    void sendBitmapAlone();
    void bitmapFollowsFrame();
    void clearLayers();
    void opacities();
    void busyRefusal();
    void resizeRefits();
    void dumps_data();
    void dumps();
    void selectionByDrag_data();
    void selectionByDrag();
    void pixelUnderMouse();
    void thresholds_data();
    void thresholds();
    void trackSelection_data();
    void trackSelection();
    void trackSelectionCancelledOrEmpty_data();
    void trackSelectionCancelledOrEmpty();
    void saveAndOpen_data();
    void saveAndOpen();
    void savedBitmapKeepsItsSize();
    void fileDialogAnswers_data();
    void fileDialogAnswers();
    void failedSaveLeavesNoFile();
    void openNotAnImage();

private:
    void connectWindow();
    // Runs one Send Frame of `width` x `height` answered with `reply`.
    void fetchFrame(int horizontal, int vertical, const FakeCamera::Reply &reply);
    // Wraps the whole reply as one piece sent without delay. Tests that need something to happen
    // during a transfer pass a list of pieces instead, each with the milliseconds to wait before
    // it.
    void fetchFrame(int horizontal, int vertical, const QByteArray &reply)
    {
        fetchFrame(horizontal, vertical, FakeCamera::Reply{{reply, 0}});
    }
    void fetchBitmap(const QByteArray &bits);
    // Writes a picture to a file and opens it as the frame.
    void openPicture(const QImage &picture);
    QPointF viewPoint(const QPointF &scenePoint) const;
    void drag(const QPoint &from, const QPoint &to);

    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> mainWindow;
    // This pointer and the four below it point into the window and own nothing. They are set by
    // init() and dangle once cleanup() has destroyed the window.
    Ui_MainWindow *ui = nullptr;
    QGraphicsPixmapItem *frameItem = nullptr;
    QGraphicsPixmapItem *bitmapItem = nullptr;
    QGraphicsRectItem *selectionItem = nullptr;
    MyQGraphicsScene *scene = nullptr;
    // Kept as a member because the file it names lies outside `folder` as far as the fixture is
    // concerned and has to be removed by name in cleanup().
    QString link;
    std::unique_ptr<QTemporaryDir> folder;
};

// The askers are replaced once for the whole run; what differs between tests is the state in
// `dialogs`, not the function.
void ImageTest::initTestCase()
{
    setOpenImageFileAsker(answerDialog);
    setSaveImageFileAsker(answerDialog);
}

void ImageTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    dialogs = FileDialogs();
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->resize(1100, 760);
    ui = MainWindowTest::ui(mainWindow.get());
    frameItem = frameLayer(mainWindow.get());
    bitmapItem = bitmapLayer(mainWindow.get());
    selectionItem = selectionLayer(mainWindow.get());
    scene = imageScene(mainWindow.get());
    connectWindow();
}

// Taken down from the user of the connection towards its far end: the window, the camera session,
// the port, and only then the fake camera behind the port. Removing the fake earlier would leave
// the others talking to a terminal that is gone.
void ImageTest::cleanup()
{
    mainWindow.reset();
    cameraEnd();
    serialPort.close();
    fake.reset();
    QFile::remove(link);
    folder.reset();
}

// Connects the way a user does, through the dialog, so the window reaches its connected state by
// its normal path. An empty link means the camera could not be advertised; a failure text that is
// not empty says why the dialog did not connect.
void ImageTest::connectWindow()
{
    fake = std::make_unique<FakeCamera>(QStringLiteral("1.02"));
    link = advertiseCamera(fake->portPath());
    QVERIFY(!link.isEmpty());
    const QString failure = beginThroughDialog(mainWindow.get(), link);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Connecting sends commands of its own. Dropping them here lets the tests compare commands()
    // with a complete list, so that an unexpected extra command fails them too.
    fake->clearWritten();
}

// The arguments are combo box indices, not pixels: index n asks for 640 >> n columns or 480 >> n
// rows, so 2 and 2 mean 160 x 120. The reply is queued before the action is triggered because the
// trigger does not return until the transfer has ended. Timers fire in the meantime, which is what
// the tests of busy and cancelled transfers build on.
void ImageTest::fetchFrame(int horizontal, int vertical, const FakeCamera::Reply &reply)
{
    ui->sfHResComboBox->setCurrentIndex(horizontal);
    ui->sfVResComboBox->setCurrentIndex(vertical);
    fake->queueReply(reply);
    ui->actionSend_Frame->trigger();
}

void ImageTest::fetchBitmap(const QByteArray &bits)
{
    fake->queueReply(bitmapReply(bits));
    ui->actionSend_Bitmap->trigger();
}

// Goes through the Open action rather than setting the pixmap, so the scene, the bitmap's scale
// and the enabling all follow as for a user. PNG keeps the pixels exactly. The file stays in
// `folder`, where tests that count files must allow for it, and `dialogs.name` keeps pointing at
// it until the test sets another.
void ImageTest::openPicture(const QImage &picture)
{
    const QString name = folder->filePath(QStringLiteral("picture-%1x%2.png").arg(picture.width()).arg(picture.height()));
    QVERIFY(picture.save(name));
    dialogs.name = name;
    ui->actionOpen->trigger();
    QCOMPARE(frameItem->pixmap().size(), picture.size());
}

// The view maps a point to whole viewport pixels, so the result is already rounded. Callers aim at
// pixel centres such as (1.5, 0.5), which keeps a small rounding error from landing in the
// neighbouring pixel.
QPointF ImageTest::viewPoint(const QPointF &scenePoint) const
{
    return ui->imageView->mapFromScene(scenePoint);
}

// The events go to the viewport, the widget that receives the mouse in a graphics view. The stop
// halfway gives the rubber band a move to start on and another to finish with. With `from` equal
// to `to` the same sequence amounts to a plain click.
void ImageTest::drag(const QPoint &from, const QPoint &to)
{
    QWidget *viewport = ui->imageView->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Sixteen rows, every width with every height, so shapes such as 640 x 60 and 80 x 480 are covered
// as well as the 4:3 ones. The columns carry the indices; the sizes appear in the row names alone.
void ImageTest::sendFrame_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            QTest::newRow(qPrintable(QStringLiteral("%1 x %2").arg(640 >> i).arg(480 >> j))) << i << j;
}

void ImageTest::sendFrame()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    const int width = 640 >> horizontal, height = 480 >> vertical;
    ModalAnswerer answerer;
    fetchFrame(horizontal, vertical, frameReply(width, height));
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    QCOMPARE(fake->commands(), QStringList{QStringLiteral("SF %1 %2").arg(horizontal).arg(vertical)});
    const QImage picture = rgb(frameItem->pixmap());
    QCOMPARE(picture.size(), QSize(width, height));
    QCOMPARE(picture, patternImage(width, height));
    // The colour conversion's own examples, along the top row.
    QCOMPARE(picture.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(1, 0), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(2, 0), qRgb(0, 255, 0));
    QCOMPARE(picture.pixel(3, 0), qRgb(0, 0, 255));
    QCOMPARE(picture.pixel(4, 0), qRgb(131, 129, 131));
    QCOMPARE(picture.pixel(5, 0), qRgb(0, 0, 0));

    QCOMPARE(scene->sceneRect(), QRectF(0, 0, width, height));
    QVERIFY(ui->actionSave_Frame->isEnabled());
    QVERIFY(ui->actionClear_Frame->isEnabled());
    QVERIFY(ui->sentFrameOpacitySpinBox->isEnabled());
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::RubberBandDrag);
    QVERIFY(!ui->trackSelectionButton->isEnabled());
    // The picture drawn while it arrived is gone; the status bar's progress too.
    QVERIFY(frameItem->childItems().isEmpty());
    QVERIFY(mainWindow.get()->findChild<TransferProgress *>("transferProgress")->isHidden());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

// Each row gives the camera's reply and the result code whose text the error box must show. Both
// are answered to a request for 160 x 120, as the second row's column size has to fit.
void ImageTest::failedFrameLeavesView_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::newRow("refused") << QByteArray("NCK\r:") << -3;
    // The prompt after 30 of 160 columns: the frame ended early.
    QTest::newRow("ended early") << frameReply(160, 120, 30) << -5;
}

void ImageTest::failedFrameLeavesView()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    fetchFrame(3, 3, frameReply(80, 60));
    fetchBitmap(QByteArray(1, '\x80'));
    selectionItem->setRect(10, 10, 20, 20);
    const QImage before = rgb(frameItem->pixmap());
    const QTransform bitmapTransform = bitmapItem->transform();

    ModalAnswerer answerer;
    fetchFrame(2, 2, reply);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Send Frame Error"));
    QCOMPARE(answerer.boxes()[0].text, trakeyeResultText(code));
    QCOMPARE(rgb(frameItem->pixmap()), before);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 60));
    QCOMPARE(bitmapItem->transform(), bitmapTransform);
    QCOMPARE(selectionItem->rect(), QRectF(10, 10, 20, 20));
    QVERIFY(frameItem->childItems().isEmpty());
    QVERIFY(mainWindow.get()->findChild<TransferProgress *>("transferProgress")->isHidden());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

void ImageTest::openedWhileFrameFails()
{
    // A picture opened while a frame arrives (opening takes no busy lock) is what the view shows
    // when that frame then fails.
    fetchFrame(3, 3, frameReply(80, 60));
    const QString name = folder->filePath(QStringLiteral("opened.png"));
    QVERIFY(patternImage(500, 300).save(name));
    dialogs.name = name;
    const QByteArray partial = frameReply(160, 120, 40);
    // A 120-pixel column takes 5 + 240 + 1 = 246 bytes. The first piece is the ACK and 20 columns,
    // 4924 bytes; the other 20 columns and the prompt come 800 ms later. The Open at 150 ms
    // therefore falls in the pause, and with 40 of 160 columns the frame is bound to fail
    // afterwards.
    FakeCamera::Reply slow{{partial.left(4 + 20 * (5 + 240 + 1)), 0}, {partial.mid(4 + 20 * (5 + 240 + 1)), 800}};
    QTimer::singleShot(150, ui->actionOpen, &QAction::trigger);
    ModalAnswerer answerer;
    fetchFrame(2, 2, slow);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Send Frame Error"));
    QCOMPARE(dialogs.asked, 1);
    // Neither the 80 x 60 frame from before the transfer nor the unfinished 160 x 120 one may come
    // back: restoring a copy saved at the start would overwrite the opened picture.
    QCOMPARE(frameItem->pixmap().size(), QSize(500, 300));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 500, 300));
    QVERIFY(frameItem->childItems().isEmpty());
}

void ImageTest::cancelledFrameKeepsLastFrame()
{
    // A good frame, then one whose columns trickle in (each within the camera's column budget) and
    // that is cancelled: the view shows the good frame again, with no grey columns over it.
    fetchFrame(3, 3, frameReply(80, 60));
    const QImage good = rgb(frameItem->pixmap());
    mainWindow->show(); // Cancel shows only on a visible window
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    const QByteArray reply = frameReply(80, 60);
    const int column = 5 + 2 * 60 + 1;
    FakeCamera::Reply trickle{{reply.left(4 + 20 * column), 0}};
    for (int x = 20; x < 30; ++x)
        trickle.append({reply.mid(4 + x * column, column), 600});
    trickle.append({reply.mid(4 + 30 * column), 0});
    CancelClicker canceller(mainWindow.get());
    ModalAnswerer answerer;
    fetchFrame(3, 3, trickle);
    QVERIFY(canceller.hasClicked());
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    QCOMPARE(statusBarLabel(mainWindow.get(), "noticeLabel")->text(), QStringLiteral("Cancelled"));
    QVERIFY(frameItem->childItems().isEmpty());
    QCOMPARE(rgb(frameItem->pixmap()), good);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 60));
    QVERIFY(ui->actionSave_Frame->isEnabled()); // the last good frame can still be saved
}

void ImageTest::sendBitmapAlone()
{
    // Row 0: 0x81 marks pixels 0 and 7; row 59's last byte 0x01 marks pixel (79, 59).
    QByteArray bits(600, '\0');
    // The highest bit of a byte is the leftmost pixel: 0x81 is 10000001, hence pixels 0 and 7. A
    // row takes 80 / 8 = 10 bytes, so byte 599 is byte 9 of row 59 and covers pixels 72 to 79, the
    // lowest bit being 79.
    bits[0] = '\x81';
    bits[599] = '\x01';
    ModalAnswerer answerer;
    fetchBitmap(bits);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(fake->commands(), QStringList{"SB"});

    const QImage overlay = bitmapItem->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(overlay.size(), QSize(80, 60));
    // Counting over the whole picture catches stray pixels that spot checks would miss; together
    // with the three positions below it fixes the overlay completely.
    int opaque = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (qAlpha(overlay.pixel(x, y)) != 0)
                ++opaque;
    QCOMPARE(opaque, 3);
    for (const QPoint &tracked : {QPoint(0, 0), QPoint(7, 0), QPoint(79, 59)})
        QCOMPARE(overlay.pixel(tracked), qRgba(0, 0, 255, 255));
    // Pixel 1 is the neighbour within the same byte and pixel 8 the first of the next one.
    // Untracked pixels have to be transparent, not black, or the bitmap would hide the frame
    // beneath it.
    QCOMPARE(qAlpha(overlay.pixel(1, 0)), 0);
    QCOMPARE(qAlpha(overlay.pixel(8, 0)), 0);

    QVERIFY(bitmapItem->transform().isIdentity());
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 60));
    QVERIFY(ui->actionSave_Bitmap->isEnabled());
    QVERIFY(ui->actionClear_Bitmap->isEnabled());
    QVERIFY(ui->sentBitmapOpacitySpinBox->isEnabled());
    QVERIFY(!ui->actionSave_Frame->isEnabled());

    // A failed bitmap leaves the overlay as it was.
    fake->queueReply("NCK\r:");
    // The same answerer is still watching and had seen no box so far, so the count of one below
    // belongs to this failure.
    ui->actionSend_Bitmap->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Send Bitmap Error"));
    QCOMPARE(bitmapItem->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), overlay);
}

void ImageTest::bitmapFollowsFrame()
{
    // Alone at its own size, then scaled to each new frame, and back to its size without one.
    fetchBitmap(QByteArray(1, '\x80'));
    // The bitmap's own size is 80 x 60, so the factors are 160 / 80 = 2 and 120 / 60 = 2. It is
    // scaled by the item's transform; its pixels are not touched.
    fetchFrame(2, 2, frameReply(160, 120));
    QCOMPARE(bitmapItem->transform(), QTransform::fromScale(2, 2));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 160, 120));
    QCOMPARE(bitmapItem->sceneBoundingRect(), QRectF(0, 0, 160, 120));

    openPicture(patternImage(500, 300));
    // 500 / 80 = 6.25 across and 300 / 60 = 5 down. The two factors are independent, so the
    // overlay covers the frame exactly even when the shapes differ.
    QCOMPARE(bitmapItem->transform(), QTransform::fromScale(6.25, 5));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 500, 300));

    // A bitmap fetched over a frame is scaled to it at once.
    fetchFrame(1, 1, frameReply(320, 240));
    fetchBitmap(QByteArray(1, '\x01'));
    QCOMPARE(bitmapItem->transform(), QTransform::fromScale(4, 4));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 320, 240));

    // With the frame gone the bitmap is the only picture left, and the scene shrinks to it.
    // clearLayers() shows the other case, where no bitmap remains to set the size.
    ui->actionClear_Frame->trigger();
    QVERIFY(bitmapItem->transform().isIdentity());
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 60));
}

// Clears the layers one at a time and checks after each step both what went and what stayed. The
// order matters: every step starts from the state the last one left, with the 160 x 120 frame
// present until the final one.
void ImageTest::clearLayers()
{
    fetchFrame(2, 2, frameReply(160, 120));
    fetchBitmap(QByteArray(1, '\x80'));
    scene->setSelectionArea(QPainterPath(), QTransform());
    QPainterPath area;
    area.addRect(10, 10, 30, 30);
    // Setting the area and calling changedSelection() takes the place of a drag, with exact scene
    // coordinates and no rounding through viewport pixels.
    scene->setSelectionArea(area, QTransform());
    mainWindow->viewingPage()->changedSelection();
    QCOMPARE(selectionItem->rect(), QRectF(10, 10, 30, 30));
    QVERIFY(ui->trackSelectionButton->isEnabled());
    QVERIFY(ui->clearSelectionButton->isEnabled());

    // Clear Selection takes the bitmap with it; the frame stays.
    ui->clearSelectionButton->click();
    QCOMPARE(selectionItem->rect(), QRectF(0, 0, 0, 0));
    QVERIFY(!ui->trackSelectionButton->isEnabled());
    QVERIFY(!ui->clearSelectionButton->isEnabled());
    // The bitmap shows what was tracked, so it goes when the selection is cleared, and its three
    // controls are disabled with it.
    QVERIFY(bitmapItem->pixmap().isNull());
    QVERIFY(!ui->actionSave_Bitmap->isEnabled());
    QVERIFY(!ui->actionClear_Bitmap->isEnabled());
    QVERIFY(!ui->sentBitmapOpacitySpinBox->isEnabled());
    QVERIFY(!frameItem->pixmap().isNull());

    // Clear Bitmap leaves the scene as it was.
    fetchBitmap(QByteArray(1, '\x80'));
    ui->actionClear_Bitmap->trigger();
    QVERIFY(bitmapItem->pixmap().isNull());
    // The scale outlives the pixmap: 160 / 80 = 2 is still right for the next bitmap as long as
    // the same frame is shown.
    QCOMPARE(bitmapItem->transform(), QTransform::fromScale(2, 2));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 160, 120));

    // Clear Frame with no bitmap: the layer is empty, the scene rectangle stays.
    mainWindow->viewingPage()->changedSelection(); // a press: the area is unchanged, nothing is selected
    ui->actionClear_Frame->trigger();
    QVERIFY(frameItem->pixmap().isNull());
    QVERIFY(!ui->actionSave_Frame->isEnabled());
    QVERIFY(!ui->actionClear_Frame->isEnabled());
    QVERIFY(!ui->sentFrameOpacitySpinBox->isEnabled());
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::NoDrag);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 160, 120));
}

void ImageTest::opacities()
{
    fetchFrame(3, 3, frameReply(80, 60));
    fetchBitmap(QByteArray(1, '\x80'));
    QCOMPARE(frameItem->opacity(), 1.0);
    QCOMPARE(bitmapItem->opacity(), 0.5);
    ui->sentFrameOpacitySpinBox->setValue(0.25);
    ui->sentBitmapOpacitySpinBox->setValue(0.8);
    QCOMPARE(frameItem->opacity(), 0.25);
    QCOMPARE(bitmapItem->opacity(), 0.8);

    // The control reset (End) empties the layers and puts the opacities back.
    ui->sfHResComboBox->setCurrentIndex(2);
    ui->dfVResComboBox->setCurrentIndex(3);
    ui->actionEnd->trigger();
    QCOMPARE(frameItem->opacity(), 1.0);
    QCOMPARE(bitmapItem->opacity(), 0.5);
    QCOMPARE(ui->sentFrameOpacitySpinBox->value(), 1.0);
    QCOMPARE(ui->sentBitmapOpacitySpinBox->value(), 0.5);
    QVERIFY(!ui->sentFrameOpacitySpinBox->isEnabled());
    QVERIFY(!ui->sentBitmapOpacitySpinBox->isEnabled());
    QVERIFY(frameItem->pixmap().isNull());
    QVERIFY(bitmapItem->pixmap().isNull());
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::NoDrag); // no frame to select on
    QCOMPARE(ui->sfHResComboBox->currentIndex(), 0);
    QCOMPARE(ui->dfVResComboBox->currentIndex(), 0);
}

void ImageTest::busyRefusal()
{
    // A frame that takes a while: each action clicked meanwhile is refused under its own title
    // and changes nothing; the frame then arrives as usual.
    // Four pieces of 20 columns, 400 ms apart: within each column's one-second budget.
    const QByteArray whole = frameReply(80, 60);
    const int block = 5 + 60 * 2 + 1;
    FakeCamera::Reply slow{{whole.left(4), 0}};
    for (int piece = 0; piece < 4; ++piece)
        slow.append({whole.mid(4 + piece * 20 * block, piece == 3 ? -1 : 20 * block), 400});
    ui->sfHResComboBox->setCurrentIndex(3);
    ui->sfVResComboBox->setCurrentIndex(3);
    fake->queueReply(slow);
    ModalAnswerer answerer;
    QTimer::singleShot(150, ui->actionSend_Bitmap, &QAction::trigger);
    QTimer::singleShot(200, ui->actionDump_Frame, &QAction::trigger);
    QTimer::singleShot(250, ui->actionSend_Frame, &QAction::trigger);
    ui->actionSend_Frame->trigger();

    QStringList titles;
    for (const ModalAnswerer::Seen &box : answerer.boxes()) {
        titles << box.title;
        QCOMPARE(box.text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    }
    QCOMPARE(titles, (QStringList{"Send Bitmap Error", "Dump Frame Error", "Send Frame Error"}));
    QCOMPARE(fake->commands(), QStringList{"SF 3 3"});
    QCOMPARE(rgb(frameItem->pixmap()), patternImage(80, 60));
    QVERIFY(bitmapItem->pixmap().isNull());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

// The window is shown because the view's final size comes from the layout of a visible window.
void ImageTest::resizeRefits()
{
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    openPicture(patternImage(160, 120));
    // The picture fills the view as far as its shape allows, before and after the window grows.
    const auto fills = [this] {
        const QRect shown = ui->imageView->mapFromScene(QRectF(0, 0, 160, 120)).boundingRect();
        const QSize room = ui->imageView->viewport()->size();
        return QRect(QPoint(-1, -1), room + QSize(2, 2)).contains(shown)
               && (room.width() - shown.width() <= 8 || room.height() - shown.height() <= 8);
    };
    QVERIFY(fills());
    const QSize before = ui->imageView->viewport()->size();
    mainWindow->resize(mainWindow->size() + QSize(300, 200));
    // The new size arrives through the event loop. Waiting for it first keeps the check below from
    // passing on the old size, where the picture already fitted.
    QTRY_VERIFY(ui->imageView->viewport()->size() != before);
    QTRY_VERIFY(fills());
}

// The command names the two Dump Frame indices, 1 across and 2 down, while a bitmap has one size
// and takes none. An empty title marks a row that must succeed.
void ImageTest::dumps_data()
{
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("errorTitle");
    QTest::newRow("frame") << false << QByteArray("ACK\r:") << "DF 1 2" << "";
    QTest::newRow("frame refused") << false << QByteArray("NCK\r:") << "DF 1 2" << "Dump Frame Error";
    QTest::newRow("bitmap") << true << QByteArray("ACK\r:") << "DB" << "";
    QTest::newRow("bitmap refused") << true << QByteArray("NCK\r:") << "DB" << "Dump Bitmap Error";
}

void ImageTest::dumps()
{
    QFETCH(bool, bitmap);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QString, errorTitle);
    ui->dfHResComboBox->setCurrentIndex(1);
    ui->dfVResComboBox->setCurrentIndex(2);
    ui->sfHResComboBox->setCurrentIndex(3);
    fake->queueReply(reply);
    // The card listing that a successful dump refreshes: an empty folder.
    for (int i = 0; i < 4; ++i)
        fake->queueReply(QByteArray("ACK\r:"));
    ModalAnswerer answerer;
    (bitmap ? ui->actionDump_Bitmap : ui->actionDump_Frame)->trigger();
    QVERIFY(fake->waitForCommands(1));
    QCOMPARE(fake->commands().first(), command);
    if (errorTitle.isEmpty()) {
        // Success refreshes the card listing, which asks the camera on its own.
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title));
        QVERIFY(fake->waitForCommands(2));
        QCOMPARE(fake->commands().at(1), QStringLiteral("LS"));
    } else {
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes()[0].title, errorTitle);
        QCOMPARE(fake->commands().size(), 1);
    }
    QVERIFY(frameItem->pixmap().isNull());
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

// The expected rectangle is rounded outwards and then cut to the picture. For "partly outside",
// (100.5, 20.5) to (175, 48) becomes 100 to 160 and 20 to 40, hence 60 x 20. A drag wholly outside
// leaves an empty rectangle but still counts as a selection, so the buttons stay enabled; a click
// is no drag and disables them.
void ImageTest::selectionByDrag_data()
{
    // Points in frame pixels of a 160 x 40 picture, which leaves margins above and below it.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("asDragged"); // the dragged rectangle, to within a pixel
    QTest::addColumn<QRect>("expected"); // otherwise exactly this
    QTest::addColumn<bool>("enabled");
    QTest::newRow("inside") << QPointF(20.5, 8.5) << QPointF(90.5, 30.5) << true << QRect() << true;
    QTest::newRow("inside, dragged up and left") << QPointF(90.5, 30.5) << QPointF(20.5, 8.5) << true << QRect() << true;
    QTest::newRow("partly outside") << QPointF(100.5, 20.5) << QPointF(175, 48) << false << QRect(100, 20, 60, 20)
                                    << true;
    QTest::newRow("wholly outside") << QPointF(10, -6) << QPointF(80, -2) << false << QRect(0, 0, 0, 0) << true;
    QTest::newRow("plain click") << QPointF(50.5, 20.5) << QPointF(50.5, 20.5) << false << QRect(0, 0, 0, 0) << false;
}

// Real mouse events are used here, so the path from the rubber band to the selection is tested and
// not just changedSelection(). The picture is four times as wide as high, so the fit is limited by
// the width.
void ImageTest::selectionByDrag()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, asDragged);
    QFETCH(QRect, expected);
    QFETCH(bool, enabled);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    openPicture(patternImage(160, 40));
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::RubberBandDrag);
    // The fit leaves room above and below the picture for the drag outside it.
    QVERIFY(ui->imageView->mapToScene(QPoint(ui->imageView->viewport()->width() / 2, 2)).y() < -8);

    // A first selection, so a plain click has something to clear.
    drag(viewPoint(QPointF(5.5, 5.5)).toPoint(), viewPoint(QPointF(40.5, 35.5)).toPoint());
    QVERIFY(ui->clearSelectionButton->isEnabled());
    QVERIFY(selectionItem->rect().width() > 30);

    drag(viewPoint(from).toPoint(), viewPoint(to).toPoint());
    const QRectF shown = selectionItem->rect();
    if (asDragged) {
        const QRectF dragged = QRectF(from, to).normalized();
        // Dragging from 20.5 to 90.5 should select from 20 to 91, the floor and the ceiling. One
        // pixel of slack is allowed on each edge, because the ends were rounded to viewport pixels
        // before the view turned them back into scene coordinates.
        QVERIFY2(std::abs(shown.left() - std::floor(dragged.left())) <= 1
                     && std::abs(shown.top() - std::floor(dragged.top())) <= 1
                     && std::abs(shown.right() - std::ceil(dragged.right())) <= 1
                     && std::abs(shown.bottom() - std::ceil(dragged.bottom())) <= 1,
                 qPrintable(QStringLiteral("dragged %1,%2 %3x%4, shown %5,%6 %7x%8")
                                .arg(dragged.left()).arg(dragged.top()).arg(dragged.width()).arg(dragged.height())
                                .arg(shown.left()).arg(shown.top()).arg(shown.width()).arg(shown.height())));
    } else {
        QCOMPARE(shown, QRectF(expected));
    }
    // Whole pixels, always within the picture.
    QCOMPARE(shown, QRectF(shown.toAlignedRect()));
    // The empty rectangle is accepted separately, as QRectF does not count a rectangle without
    // area as contained in another.
    QVERIFY(QRectF(0, 0, 160, 40).contains(shown) || shown == QRectF(0, 0, 0, 0));
    QCOMPARE(ui->trackSelectionButton->isEnabled(), enabled);
    QCOMPARE(ui->clearSelectionButton->isEnabled(), enabled);
}

void ImageTest::pixelUnderMouse()
{
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    fetchFrame(2, 2, frameReply(160, 120));
    QLabel *label = statusBarLabel(mainWindow.get(), "pixelLabel");
    QTest::mouseMove(ui->imageView->viewport(), viewPoint(QPointF(1.5, 0.5)).toPoint());
    QTRY_COMPARE(label->text(), QStringLiteral("x 1, y 0: R 255 G 0 B 0"));
    QTest::mouseMove(ui->imageView->viewport(), viewPoint(QPointF(4.5, 0.5)).toPoint());
    QTRY_COMPARE(label->text(), QStringLiteral("x 4, y 0: R 131 G 129 B 131"));
    const QRgb colour = expectedColour(patternPixel(123, 45));
    QTest::mouseMove(ui->imageView->viewport(), viewPoint(QPointF(123.5, 45.5)).toPoint());
    QTRY_COMPARE(label->text(), QStringLiteral("x 123, y 45: R %1 G %2 B %3")
                                    .arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour)));
    // Off the picture (the fit's margin at the corner of the view) the read-out goes.
    QVERIFY(!QRectF(0, 0, 160, 120).contains(ui->imageView->mapToScene(QPoint(1, 1))));
    QTest::mouseMove(ui->imageView->viewport(), QPoint(1, 1));
    QTRY_VERIFY(label->text().isEmpty());
}

// The expected numbers follow from mean plus and minus deviation / sqrt(1 - level / 100), the
// minimum rounded down, the maximum up, and both kept within 0..255. Red 100 and 110 have mean 105
// and deviation 5. At level 50 the reach is 7.07, giving 97 and 113; at 75 it is 10, giving 95 and
// 115; at 99 it is 50, giving 55 and 155. Level 0 still reaches one full deviation.
void ImageTest::thresholds_data()
{
    // The region's pixels as red, green and blue triples; the level; the six thresholds.
    QTest::addColumn<QList<QRgb>>("pixels");
    QTest::addColumn<double>("level");
    QTest::addColumn<QList<int>>("expected");
    // With a single colour the deviation is 0, so the level makes no difference and each minimum
    // equals its maximum.
    const QList<QRgb> one{qRgb(200, 100, 50), qRgb(200, 100, 50), qRgb(200, 100, 50), qRgb(200, 100, 50)};
    QTest::newRow("one colour, level 0") << one << 0.0 << QList<int>{200, 200, 100, 100, 50, 50};
    QTest::newRow("one colour, level 99") << one << 99.0 << QList<int>{200, 200, 100, 100, 50, 50};
    const QList<QRgb> two{qRgb(100, 60, 30), qRgb(110, 60, 30)};
    QTest::newRow("red 100 and 110, level 0") << two << 0.0 << QList<int>{100, 110, 60, 60, 30, 30};
    QTest::newRow("red 100 and 110, level 50") << two << 50.0 << QList<int>{97, 113, 60, 60, 30, 30};
    QTest::newRow("red 100 and 110, level 75") << two << 75.0 << QList<int>{95, 115, 60, 60, 30, 30};
    QTest::newRow("red 100 and 110, level 99") << two << 99.0 << QList<int>{55, 155, 60, 60, 30, 30};
    QTest::newRow("dark: no minimum below 0") << QList<QRgb>{qRgb(0, 0, 0), qRgb(10, 20, 4)} << 50.0
                                              << QList<int>{0, 13, 0, 25, 0, 5};
    QTest::newRow("bright: no maximum above 255") << QList<QRgb>{qRgb(245, 255, 235), qRgb(255, 235, 255)} << 50.0
                                                  << QList<int>{242, 255, 230, 255, 230, 255};
    // Population deviation: four pixels 0, 0, 0, 40 have mean 10 and deviation sqrt(300), not sqrt(400).
    QTest::newRow("divides by N") << QList<QRgb>{qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(40, 0, 0)}
                                  << 0.0 << QList<int>{0, 28, 0, 0, 0, 0};
}

void ImageTest::thresholds()
{
    QFETCH(QList<QRgb>, pixels);
    QFETCH(double, level);
    QFETCH(QList<int>, expected);
    // Only the set of pixel values matters for the statistics, not their places, so one row is
    // enough.
    QImage region(pixels.size(), 1, QImage::Format_RGB32);
    for (int x = 0; x < pixels.size(); ++x)
        region.setPixel(x, 0, pixels[x]);
    const RegionStatistics statistics = regionStatistics(region);
    QCOMPARE(statistics.pixels, qsizetype(pixels.size()));
    // The six values come as minimum and maximum of red, then green, then blue, the order in which
    // the ST command sends them too.
    const std::array<int, 6> thresholds = trackingThresholds(statistics, level);
    QCOMPARE(QList<int>(thresholds.begin(), thresholds.end()), expected);
}

// The selection in both rows leads to the same thresholds; only the camera's answer differs. When
// it refuses, the boxes return to the full 0 to 255 they held before.
void ImageTest::trackSelection_data()
{
    // How the camera answers the thresholds; the apply failing puts the spin boxes back, and the
    // action stops there: no bitmap is fetched for thresholds the camera does not hold.
    QTest::addColumn<QByteArray>("applyReply");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QStringList>("boxTitles");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("applied") << QByteArray("ACK\r:") << QList<int>{97, 113, 60, 60, 30, 30} << QStringList()
                             << QStringList{"ST 97 113 60 60 30 30", "SB"};
    QTest::newRow("apply refused") << QByteArray("NCK\r:") << QList<int>{0, 255, 0, 255, 0, 255}
                                   << QStringList{"Tracking Parameters Apply Error"}
                                   << QStringList{"ST 97 113 60 60 30 30"};
}

void ImageTest::trackSelection()
{
    QFETCH(QByteArray, applyReply);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, boxTitles);
    QFETCH(QStringList, commands);
    // A 40 x 30 picture; the selected 20 x 10 pixels are red 100 on the left and red 110 on the right.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 0));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            picture.setPixel(x, y, x < 20 ? qRgb(100, 60, 30) : qRgb(110, 60, 30));
    openPicture(picture);
    QPainterPath area;
    area.addRect(10, 10, 20, 10);
    scene->setSelectionArea(area, QTransform());
    mainWindow->viewingPage()->changedSelection();
    QCOMPARE(selectionItem->rect(), QRectF(10, 10, 20, 10));

    QByteArray bits(600, '\0');
    bits[0] = '\x80';
    fake->queueReply(applyReply);
    fake->queueReply(bitmapReply(bits));
    ModalAnswerer answerer;
    answerer.chooseItem(QStringLiteral("50"));
    ui->trackSelectionButton->click();

    const QList<ModalAnswerer::Seen> seen = answerer.seen();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen[0].kind, QStringLiteral("input"));
    QCOMPARE(seen[0].title, QStringLiteral("Enter the Confidence Level"));
    QCOMPARE(seen[0].text, QStringLiteral("Confidence Interval Level coefficient"));
    QVERIFY(seen[0].flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(seen[0].flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!seen[0].flags.testFlag(Qt::WindowCloseButtonHint));
    QStringList titles;
    for (const ModalAnswerer::Seen &box : answerer.boxes())
        titles << box.title;
    QCOMPARE(titles, boxTitles);

    // The thresholds go to the camera; then the new bitmap is fetched and laid over the frame.
    QCOMPARE(fake->commands(), commands);
    const QList<int> values{ui->redMinSpinBox->value(),   ui->redMaxSpinBox->value(),  ui->greenMinSpinBox->value(),
                            ui->greenMaxSpinBox->value(), ui->blueMinSpinBox->value(), ui->blueMaxSpinBox->value()};
    QCOMPARE(values, shown);
    QCOMPARE(bitmapItem->pixmap().isNull(), commands.size() == 1);
    if (commands.size() == 2)
        QCOMPARE(bitmapItem->transform(), QTransform::fromScale(0.5, 0.5));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

// Two ways to stop after the level dialog. In the second, the area from -30 to -20 misses the
// picture entirely; it still enables the button, so the action has to cope with a region without
// pixels, for which no mean exists.
void ImageTest::trackSelectionCancelledOrEmpty_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QRectF>("dragged");
    QTest::newRow("cancelled") << false << QRectF(2, 2, 10, 10);
    QTest::newRow("no pixel selected") << true << QRectF(-30, -30, 10, 10);
}

void ImageTest::trackSelectionCancelledOrEmpty()
{
    QFETCH(bool, answer);
    QFETCH(QRectF, dragged);
    openPicture(patternImage(80, 60));
    QPainterPath area;
    area.addRect(dragged);
    scene->setSelectionArea(area, QTransform());
    mainWindow->viewingPage()->changedSelection();
    QVERIFY(ui->trackSelectionButton->isEnabled());

    ModalAnswerer answerer;
    if (answer)
        answerer.chooseItem(QStringLiteral("50"));
    ui->trackSelectionButton->click();
    QCOMPARE(answerer.seen().size(), 1); // the level dialog and nothing else
    QCOMPARE(ui->redMinSpinBox->value(), 0);
    QCOMPARE(ui->redMaxSpinBox->value(), 255);
    QCOMPARE(ui->blueMaxSpinBox->value(), 255);
    QVERIFY(lineSettled(*fake));
    QVERIFY(fake->commands().isEmpty());
    QVERIFY(bitmapItem->pixmap().isNull());
}

// Both formats keep every pixel, which the exact comparisons in the test require; a lossy one such
// as JPEG would not pass.
void ImageTest::saveAndOpen_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << "png";
    QTest::newRow("bmp") << "bmp";
}

void ImageTest::saveAndOpen()
{
    QFETCH(QString, suffix);
    fetchFrame(2, 2, frameReply(160, 120));
    const QImage fetched = rgb(frameItem->pixmap());
    dialogs.name = folder->filePath("frame." + suffix);
    ModalAnswerer answerer;
    ui->actionSave_Frame->trigger();
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(dialogs.caption, QStringLiteral("Save Frame"));
    QCOMPARE(QImage(dialogs.name).convertToFormat(QImage::Format_RGB32), fetched);
    QCOMPARE(QImageReader(dialogs.name).format(), suffix.toLatin1());
    // The folder holds the saved file and nothing else, so no temporary file remains after a
    // successful save.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"frame." + suffix});

    // The layer is emptied first, so the picture compared below can only come from the file. The
    // dialog answers with the name that was just saved.
    ui->actionClear_Frame->trigger();
    ui->actionOpen->trigger();
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(dialogs.caption, QStringLiteral("Open Image"));
    QCOMPARE(rgb(frameItem->pixmap()), fetched);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 160, 120));
    QVERIFY(ui->actionSave_Frame->isEnabled());
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::RubberBandDrag);
}

// The overlay is drawn eight times enlarged over this frame (640 / 80), but the file must hold the
// 80 x 60 original at full opacity, with its transparent pixels kept. PNG is used because it
// stores alpha.
void ImageTest::savedBitmapKeepsItsSize()
{
    openPicture(patternImage(640, 480));
    QByteArray bits(600, '\0');
    bits[0] = '\x80';
    fetchBitmap(bits);
    QCOMPARE(bitmapItem->transform(), QTransform::fromScale(8, 8));
    dialogs.name = folder->filePath("bitmap.png");
    ModalAnswerer answerer;
    ui->actionSave_Bitmap->trigger();
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(dialogs.caption, QStringLiteral("Save Bitmap"));
    const QImage saved = QImage(dialogs.name).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(saved.size(), QSize(80, 60));
    QCOMPARE(saved.pixel(0, 0), qRgba(0, 0, 255, 255));
    QCOMPARE(qAlpha(saved.pixel(1, 0)), 0);
}

// Each of the three actions is tried with a cancelled dialog and with an empty name. Cancelling
// ends quietly; an empty name is an error reported under the action's own title, which the
// cancelled rows carry without using it.
void ImageTest::fileDialogAnswers_data()
{
    QTest::addColumn<QString>("action"); // open, frame, bitmap
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("title");
    for (const char *action : {"open", "frame", "bitmap"}) {
        const QString title = QString::fromLatin1(action) == "open" ? "Open Image Error"
                              : QString::fromLatin1(action) == "frame" ? "Save Frame Error" : "Save Bitmap Error";
        QTest::newRow(qPrintable(QStringLiteral("%1 cancelled").arg(action))) << action << true << title;
        QTest::newRow(qPrintable(QStringLiteral("%1 empty name").arg(action))) << action << false << title;
    }
}

void ImageTest::fileDialogAnswers()
{
    QFETCH(QString, action);
    QFETCH(bool, cancel);
    QFETCH(QString, title);
    // The offered name holds whole seconds, so the time in it can lie up to a second before the
    // real one; the margin at both ends absorbs this. `end` is read before the action is triggered
    // because the name tells when the picture came, not when it was saved.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    openPicture(patternImage(160, 120));
    fetchBitmap(QByteArray(1, '\x80'));
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);
    const QImage before = rgb(frameItem->pixmap());
    dialogs.name = cancel ? QString() : QStringLiteral("");
    ModalAnswerer answerer;
    (action == "open" ? ui->actionOpen : action == "frame" ? ui->actionSave_Frame : ui->actionSave_Bitmap)->trigger();
    // Open offers the folder; a save names what it saves, its size and when it came.
    const QFileInfo offered(dialogs.directory);
    QCOMPARE(offered.path(), QDir::homePath());
    if (action == "open") {
        QCOMPARE(offered.fileName(), QStringLiteral("untitled.bmp"));
    } else {
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("^(frame|bitmap)-(\\d+x\\d+)-(\\d{8}-\\d{6})\\.png$"))
                                                 .match(offered.fileName());
        QVERIFY2(name.hasMatch(), qPrintable(offered.fileName()));
        QCOMPARE(name.captured(1), action);
        // The size is that of the stored picture: the bitmap stays 80x60 although it is shown
        // stretched over a frame of 160x120.
        QCOMPARE(name.captured(2), QLatin1String(action == "frame" ? "160x120" : "80x60"));
        const QDateTime taken = QDateTime::fromString(name.captured(3), QStringLiteral("yyyyMMdd-HHmmss"));
        QVERIFY2(taken >= start && taken <= end, qPrintable(name.captured(3)));
    }
    QCOMPARE(dialogs.filter, imageFilter);
    if (cancel) {
        QVERIFY(answerer.boxes().isEmpty());
    } else {
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes()[0].title, title);
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("Invalid filename"));
        QCOMPARE(answerer.boxes()[0].buttons, int(QMessageBox::Ok));
    }
    QCOMPARE(rgb(frameItem->pixmap()), before);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files).size(), 1); // the opened picture only
}

// Tries four names that cannot be saved to and compares the complete folder listing after each, so
// that even a half-written file would be noticed.
void ImageTest::failedSaveLeavesNoFile()
{
    fetchFrame(3, 3, frameReply(80, 60));
    // An ordinary file used as if it were a folder makes the save fail for every user, which
    // taking away write permission would not do for an administrator.
    QFile blocker(folder->filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile earlier(folder->filePath("earlier.xyz"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier file of that name");
    earlier.close();

    // A folder that cannot be written, a format no writer knows, no suffix at all: the box, no
    // new file and no temporary one left behind, and the earlier file untouched.
    for (const QString &name : {folder->filePath("not-a-folder/frame.png"), folder->filePath("missing/frame.png"),
                                earlier.fileName(), folder->filePath("frame")}) {
        dialogs.name = name;
        // A new answerer for each name starts with an empty list, so exactly one box is expected
        // every time.
        ModalAnswerer answerer;
        ui->actionSave_Frame->trigger();
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Save Frame Error"));
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("An unknown error occured"));
        // Hidden entries are listed too, as temporary files often have names starting with a dot.
        // The default sorting by name puts "earlier.xyz" first.
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"earlier.xyz", "not-a-folder"}));
    }
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier file of that name"));
}

void ImageTest::openNotAnImage()
{
    fetchFrame(3, 3, frameReply(80, 60));
    const QImage before = rgb(frameItem->pixmap());
    QFile text(folder->filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("these are notes, not a picture\n");
    text.close();
    for (const QString &name : {text.fileName(), folder->filePath("missing.png")}) {
        dialogs.name = name;
        ModalAnswerer answerer;
        ui->actionOpen->trigger();
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes()[0].title, QStringLiteral("Open Image Error"));
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("An unknown error occured"));
        QCOMPARE(rgb(frameItem->pixmap()), before);
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 60));
    }
}

TRAKEYE_UI_TEST_MAIN(ImageTest)
#include "tst_mainwindowimage.moc"
