// The threshold lab on its own, on pictures made here: every change predicts at once, the ranges
// stay in order, From Selection measures as Track Selection does, Pick widens, Fit finds a block
// in a loose selection, a change of colour space converts the ranges, Undo goes back and Copy
// writes the thresholds, the histograms count the selection or the frame, and a camera bitmap is
// compared (by the overlap of the tracked pixels) until the rule changes.

#include "laboverlays.h"
#include "screenshot.h"
#include "thresholdlab.h"
#include "trackselection.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// Grey 640 x 480 with a red block at frame pixels (200..279, 120..199): tracking pixels
// (50..69, 30..49).
QImage picture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    QPainter painter(&image);
    painter.fillRect(QRect(200, 120, 80, 80), QColor(210, 40, 30));
    painter.fillRect(QRect(200, 120, 40, 40), QColor(190, 30, 50)); // a second shade inside
    return image;
}

QSpinBox *box(ThresholdLab &lab, const char *name)
{
    auto *spinBox = lab.findChild<QSpinBox *>(QString::fromLatin1(name));
    if (!spinBox)
        qFatal("no spin box %s", name);
    return spinBox;
}

} // namespace

class ThresholdLabTest : public QObject
{
    Q_OBJECT

private slots:
    void predictsOnEveryChange();
    void rangesStayInOrder();
    void fromSelection_data();
    void fromSelection();
    void pickWidens();
    void fit_data();
    void fit();
    void colourSpaceConverts();
    void undoAndCopy();
    void histograms();
    void frameWithSelection();
    void agreementUntilChange();
    void overlaysFollowFrame();
    void screenshot();
};

void ThresholdLabTest::predictsOnEveryChange()
{
    ThresholdLab lab;
    QCOMPARE(lab.objectName(), QStringLiteral("thresholdLab"));
    lab.setFrame(picture(), ColourSpace::Rgb);
    QCOMPARE(lab.prediction().pixels, 160 * 120); // 0..255 everywhere
    QSignalSpy overlays(&lab, &ThresholdLab::overlaysChanged);
    box(lab, "labFirstMinSpinBox")->setValue(150);
    QCOMPARE(overlays.size(), 1); // at once, not on a later event
    QCOMPARE(lab.prediction().pixels, 20 * 20);
    box(lab, "labSecondMaxSpinBox")->setValue(35); // green 30 in, 40 out: only the second shade
    QCOMPARE(lab.prediction().pixels, 10 * 10);
    lab.findChild<QCheckBox *>(QStringLiteral("labInvertedCheckBox"))->setChecked(true);
    QCOMPARE(lab.prediction().pixels, 160 * 120 - 10 * 10);
    box(lab, "labNoiseFilterSpinBox")->setValue(200); // no run is longer than the row
    QCOMPARE(lab.prediction().pixels, 0);
    box(lab, "labNoiseFilterSpinBox")->setValue(0);
    lab.setTrackingWindow({0, 0, 9, 9});
    QCOMPARE(lab.prediction().pixels, 100);
    QCOMPARE(lab.maskOverlay().pixel(0, 0), ThresholdLab::maskColour());
    QCOMPARE(qAlpha(lab.maskOverlay().pixel(10, 0)), 0);
    QCOMPARE(overlays.size(), 6);
}

void ThresholdLabTest::rangesStayInOrder()
{
    ThresholdLab lab;
    box(lab, "labThirdMaxSpinBox")->setValue(100);
    box(lab, "labThirdMinSpinBox")->setValue(180); // takes the maximum along
    QCOMPARE(lab.rule().thresholds[4], 180);
    QCOMPARE(lab.rule().thresholds[5], 180);
    box(lab, "labThirdMaxSpinBox")->setValue(20); // and back down
    QCOMPARE(lab.rule().thresholds[4], 20);
    QCOMPARE(lab.rule().thresholds[5], 20);
}

void ThresholdLabTest::fromSelection_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("space");
    QTest::newRow("block at 50 %") << QRect(200, 120, 80, 80) << 50 << int(ColourSpace::Rgb);
    QTest::newRow("block and grey at 0 %") << QRect(180, 120, 100, 80) << 0 << int(ColourSpace::Rgb);
    QTest::newRow("block and grey at 96 %") << QRect(180, 120, 100, 80) << 96 << int(ColourSpace::Rgb);
    QTest::newRow("block in YCbCr at 75 %") << QRect(200, 120, 80, 80) << 75 << int(ColourSpace::YCbCr);
}

// The same statistics and levels as Track Selection, on the region's pixels in the lab's space.
void ThresholdLabTest::fromSelection()
{
    QFETCH(QRect, region);
    QFETCH(int, level);
    QFETCH(int, space);
    ThresholdLab lab;
    const QImage image = picture();
    lab.setRule(TrackingRule(), ColourSpace(space));
    lab.setFrame(image, ColourSpace::Rgb);
    auto *button = lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"));
    QVERIFY(!button->isEnabled());
    lab.setSelection(region);
    QVERIFY(button->isEnabled());
    box(lab, "labConfidenceSpinBox")->setValue(level);
    QSignalSpy overlays(&lab, &ThresholdLab::overlaysChanged);
    button->click();
    QCOMPARE(overlays.size(), 1);

    QImage measured = image.copy(region);
    if (ColourSpace(space) == ColourSpace::YCbCr)
        for (int y = 0; y < measured.height(); ++y)
            for (int x = 0; x < measured.width(); ++x) {
                const auto v = pixelChannels(measured.pixel(x, y), ColourSpace::Rgb, ColourSpace::YCbCr);
                measured.setPixel(x, y, qRgb(v[0], v[1], v[2]));
            }
    QCOMPARE(lab.rule().thresholds, trackingThresholds(regionStatistics(measured), level));
}

void ThresholdLabTest::pickWidens()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb);
    TrackingRule rule;
    rule.thresholds = {200, 205, 35, 45, 25, 35};
    lab.setRule(rule, ColourSpace::Rgb);
    auto *pick = lab.findChild<QPushButton *>(QStringLiteral("labPickButton"));
    QSignalSpy picking(&lab, &ThresholdLab::pickingChanged);
    pick->click();
    QVERIFY(lab.picking());
    QCOMPARE(picking.size(), 1);
    lab.pick(QPoint(260, 180)); // (210, 40, 30): red widens up, the others hold it already
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{200, 210, 35, 45, 25, 35}));
    lab.pick(QPoint(210, 130)); // (190, 30, 50)
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{190, 210, 30, 45, 25, 50}));
    lab.pick(QPoint(700, 10)); // outside the frame: nothing
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{190, 210, 30, 45, 25, 50}));
    QCOMPARE(lab.prediction().pixels, 20 * 20);
    lab.stopPicking();
    QVERIFY(!lab.picking());
    QCOMPARE(picking.size(), 2);
    QCOMPARE(picking.last().at(0).toBool(), false);
}

void ThresholdLabTest::fit_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<int>("noiseFilter");
    QTest::addColumn<bool>("found");
    // The block is frame pixels (200..279, 120..199), both shades.
    QTest::newRow("loose around the block") << QRect(160, 80, 160, 160) << 0 << true;
    QTest::newRow("loose, noise filter") << QRect(160, 80, 160, 160) << 3 << true;
    // Cut by the selection, the block goes on outside it: its colours are the background's.
    QTest::newRow("cutting the block") << QRect(230, 150, 100, 100) << 0 << false;
    QTest::newRow("plain wall") << QRect(10, 10, 100, 100) << 0 << false;
}

// Fit covers the object and nothing else, leaves an ordinary state of the ranges (inverted off,
// the noise filter kept) and can be undone; a selection with nothing unlike its surroundings
// changes nothing and says so.
void ThresholdLabTest::fit()
{
    QFETCH(QRect, selection);
    QFETCH(int, noiseFilter);
    QFETCH(bool, found);
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb, selection);
    box(lab, "labNoiseFilterSpinBox")->setValue(noiseFilter);
    lab.findChild<QCheckBox *>(QStringLiteral("labInvertedCheckBox"))->setChecked(true);
    const TrackingRule before = lab.rule();
    auto *fitButton = lab.findChild<QPushButton *>(QStringLiteral("labFitButton"));
    QVERIFY(fitButton->isEnabled());
    fitButton->click();
    auto *fitLabel = lab.findChild<QLabel *>(QStringLiteral("labFitLabel"));
    QVERIFY(!fitLabel->text().isEmpty());
    if (!found) {
        QVERIFY(!lab.lastFit());
        QCOMPARE(lab.rule(), before);
        QVERIFY(!lab.canUndo());
        return;
    }
    QVERIFY(lab.lastFit());
    QVERIFY(!lab.rule().inverted);
    QCOMPARE(lab.rule().noiseFilter, noiseFilter);
    // The object and the tracked pixels: the block, in tracking pixels (50..69, 30..49).
    std::vector<uint8_t> block(size_t(kTrackingWidth * kTrackingHeight), 0);
    for (int y = 30; y < 50; ++y)
        for (int x = 50; x < 70; ++x)
            block[size_t(y * kTrackingWidth + x)] = 1;
    QCOMPARE(lab.lastFit()->object, block);
    QCOMPARE(lab.prediction().mask, block);
    QCOMPARE(lab.lastFit()->overlap, 1.0);
    QVERIFY(lab.canUndo());
    lab.findChild<QPushButton *>(QStringLiteral("labUndoButton"))->click();
    QCOMPARE(lab.rule(), before);
    QVERIFY(lab.lastFit()); // the fit stays known; its label goes
    QVERIFY(fitLabel->isHidden());
}

// Switching the colour space takes the ranges to the box of their colours in the new space, so
// the same pixels stay tracked, in both directions; each switch is undone on its own.
void ThresholdLabTest::colourSpaceConverts()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb);
    TrackingRule rule;
    rule.thresholds = {185, 215, 25, 45, 25, 55}; // both shades of red, no grey
    lab.setRule(rule, ColourSpace::Rgb);
    QCOMPARE(lab.prediction().pixels, 20 * 20);
    auto *space = lab.findChild<QComboBox *>(QStringLiteral("labColourSpaceComboBox"));
    space->setCurrentIndex(1);
    QCOMPARE(lab.colourSpace(), ColourSpace::YCbCr);
    QCOMPARE(lab.prediction().pixels, 20 * 20);
    const std::array<int, 6> yCbCr = lab.rule().thresholds;
    QVERIFY2(yCbCr[0] > 128 && yCbCr[5] < 128, "red: a high Cr and a low Cb");
    space->setCurrentIndex(0);
    QCOMPARE(lab.prediction().pixels, 20 * 20);
    const std::array<int, 6> back = lab.rule().thresholds;
    for (int i = 0; i < 6; i += 2)
        QVERIFY(back[size_t(i)] <= rule.thresholds[size_t(i)] && back[size_t(i + 1)] >= rule.thresholds[size_t(i + 1)]);
    lab.undo();
    QCOMPARE(lab.colourSpace(), ColourSpace::YCbCr);
    QCOMPARE(lab.rule().thresholds, yCbCr);
    lab.undo();
    QCOMPARE(lab.colourSpace(), ColourSpace::Rgb);
    QCOMPARE(lab.rule().thresholds, rule.thresholds);
    QVERIFY(!lab.canUndo());
}

// Undo steps back through Pick and From Selection one at a time; its button is Ctrl+Z and is
// enabled only with something to undo; a new start forgets the steps. Copy writes the colour
// space and the six numbers in the camera's order.
void ThresholdLabTest::undoAndCopy()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb, QRect(210, 130, 20, 20));
    auto *undo = lab.findChild<QPushButton *>(QStringLiteral("labUndoButton"));
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    TrackingRule rule;
    rule.thresholds = {200, 205, 35, 45, 25, 35};
    lab.startAt(rule, ColourSpace::Rgb);
    QVERIFY(!undo->isEnabled());
    lab.pick(QPoint(260, 180));
    lab.pick(QPoint(210, 130));
    lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->click();
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{190, 190, 30, 30, 50, 50})); // one colour
    QVERIFY(undo->isEnabled());
    lab.findChild<QPushButton *>(QStringLiteral("labCopyButton"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RGB 190 190 30 30 50 50"));
    undo->click();
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{190, 210, 30, 45, 25, 50}));
    undo->click();
    QCOMPARE(lab.rule().thresholds, (std::array<int, 6>{200, 210, 35, 45, 25, 35}));
    undo->click();
    QCOMPARE(lab.rule().thresholds, rule.thresholds);
    QVERIFY(!undo->isEnabled());
    lab.pick(QPoint(260, 180));
    lab.setColourSpace(ColourSpace::YCbCr);
    QVERIFY(QGuiApplication::clipboard()->text() != lab.thresholdText());
    QVERIFY(lab.thresholdText().startsWith(QStringLiteral("YCbCr ")));
    lab.startAt(rule, ColourSpace::Rgb);
    QVERIFY(!undo->isEnabled());
}

void ThresholdLabTest::histograms()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb);
    QCOMPARE(lab.histogram(0)[100], 640 * 480 - 80 * 80); // the whole frame
    QCOMPARE(lab.histogram(0)[210], 80 * 80 - 40 * 40);
    lab.setSelection(QRect(190, 120, 20, 10)); // 10 x 10 grey, 10 x 10 of the second shade
    QCOMPARE(lab.histogram(0)[100], 100);
    QCOMPARE(lab.histogram(0)[190], 100);
    QCOMPARE(lab.histogram(2)[50], 100);
    lab.setRule(TrackingRule(), ColourSpace::YCbCr); // grey is Cr 128, Y 100, Cb 128
    QCOMPARE(lab.histogram(1)[100], 100);
    QCOMPARE(lab.histogram(0)[128], 100);
    lab.setSelection(QRect());
    QCOMPARE(lab.histogram(1)[100], 640 * 480 - 80 * 80);
}

// A frame given with its selection counts the selection; a new frame without one the whole frame.
void ThresholdLabTest::frameWithSelection()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb, QRect(190, 120, 20, 10));
    QCOMPARE(lab.histogram(0)[100], 100);
    QCOMPARE(lab.histogram(0)[190], 100);
    QVERIFY(lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->isEnabled());
    lab.setFrame(picture(), ColourSpace::Rgb);
    QCOMPARE(lab.histogram(0)[100], 640 * 480 - 80 * 80);
    QVERIFY(!lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->isEnabled());
}

void ThresholdLabTest::agreementUntilChange()
{
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb);
    box(lab, "labFirstMinSpinBox")->setValue(150); // bitmap pixels (25..34, 15..24)
    Trakeye_image_data_t camera = lab.prediction().bitmap;
    camera.bitmap[0] = 0x80; // one more at (0, 0)
    QSignalSpy overlays(&lab, &ThresholdLab::overlaysChanged);
    lab.showCameraBitmap(camera);
    QCOMPARE(overlays.size(), 1);
    QVERIFY(lab.agreement().has_value());
    QCOMPARE(lab.agreement()->both, 100);
    QCOMPARE(lab.agreement()->cameraOnly, 1);
    QCOMPARE(lab.agreement()->predictedOnly, 0);
    QVERIFY(lab.findChild<QLabel *>(QStringLiteral("labAgreementLabel"))->text().contains(QStringLiteral("100")));
    const QImage diff = lab.diffOverlay();
    QCOMPARE(diff.pixel(0, 0), DiffColours().cameraOnly);
    QCOMPARE(diff.pixel(30, 20), DiffColours().both);
    box(lab, "labFirstMinSpinBox")->setValue(151);
    QVERIFY(!lab.agreement().has_value());
    QVERIFY(lab.diffOverlay().isNull());
}

void ThresholdLabTest::overlaysFollowFrame()
{
    QGraphicsScene scene;
    auto *frameItem = scene.addPixmap(QPixmap::fromImage(picture()));
    LabOverlays overlays(&scene, nullptr);
    ThresholdLab lab;
    lab.setFrame(picture(), ColourSpace::Rgb);
    overlays.show(lab.maskOverlay(), lab.diffOverlay(), frameItem->boundingRect().size());
    QCOMPARE(overlays.maskItem()->sceneBoundingRect(), QRectF(0, 0, 640, 480));
    QVERIFY(overlays.maskItem()->isVisible());
    QVERIFY(!overlays.diffItem()->isVisible());
    lab.showCameraBitmap(lab.prediction().bitmap);
    overlays.show(lab.maskOverlay(), lab.diffOverlay(), QSizeF(320, 240));
    QCOMPARE(overlays.diffItem()->sceneBoundingRect(), QRectF(0, 0, 320, 240));
    QVERIFY(!overlays.maskItem()->isVisible());
    QVERIFY(overlays.diffItem()->isVisible());
}

// The lab beside a view of the frame with the mask, then with a diff against a camera bitmap that
// has one column more on the left and one less on the right, for a look by eye.
void ThresholdLabTest::screenshot()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QGraphicsScene scene;
    auto *view = new QGraphicsView(&scene, &window);
    view->setMinimumSize(660, 500);
    auto *frameItem = scene.addPixmap(QPixmap::fromImage(picture()));
    LabOverlays overlays(&scene, nullptr);
    auto *lab = new ThresholdLab(&window);
    layout->addWidget(view, 1);
    layout->addWidget(lab);
    connect(lab, &ThresholdLab::overlaysChanged, lab, [&] {
        overlays.show(lab->maskOverlay(), lab->diffOverlay(), frameItem->boundingRect().size());
    });
    lab->setFrame(picture(), ColourSpace::Rgb);
    lab->setSelection(QRect(205, 165, 60, 30));
    lab->findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->click();
    window.resize(1100, 620);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(saveScreenshot(&window, QStringLiteral("thresholdlab_mask")));
    Trakeye_image_data_t camera = {};
    for (int y = 0; y < 60; ++y)
        for (int x = 1; x < 80; ++x)
            if (bitmapBit(lab->prediction().bitmap, y, x))
                setBitmapBit(camera, y, x - 1);
    lab->showCameraBitmap(camera);
    QVERIFY(lab->agreement()->predictedOnly > 0 && lab->agreement()->cameraOnly > 0);
    QVERIFY(saveScreenshot(&window, QStringLiteral("thresholdlab_diff")));
}

QTEST_MAIN(ThresholdLabTest)
#include "tst_thresholdlab.moc"
