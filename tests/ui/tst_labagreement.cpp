// The threshold lab against the virtual camera, through the client library: a frame as received,
// ranges seeded from a selection over the ball, sent to the camera, and the camera's bitmap
// compared with the lab's prediction. On the still scene the tracked pixels overlap fully; on the
// moving scene the two agree on at least 95 % of the bitmap.

#include "frameimage.h"
#include "globals.h"
#include "simprocess.h"
#include "thresholdlab.h"
#include "wrappers.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>
#include <vector>

namespace {

// A square well inside the red ball, wherever it is in the frame (as a user would drag it): a
// third of the ball's width around the middle of its red pixels.
QRect ballSelection(const QImage &frame, bool yCbCr)
{
    QRect red;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            // Red in RGB; a high Cr with a low Cb in YCbCr.
            if (yCbCr ? qRed(p) > 170 && qBlue(p) < 120 : qRed(p) > 130 && qGreen(p) < 90 && qBlue(p) < 90)
                red |= QRect(x, y, 1, 1);
        }
    const int side = std::max(2, red.width() / 3);
    return QRect(red.center() - QPoint(side / 2, side / 2), QSize(side, side));
}

} // namespace

class LabAgreementTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void agreement_data();
    void agreement();

private:
    std::unique_ptr<SimProcess> sim;
};

void LabAgreementTest::cleanup()
{
    SimProcess::disconnectClient();
    sim.reset();
}

void LabAgreementTest::agreement_data()
{
    QTest::addColumn<bool>("still");
    QTest::addColumn<int>("resolution"); // Send Frame's index, both ways
    QTest::addColumn<bool>("yCbCr");
    QTest::addColumn<int>("noiseFilter");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("least"); // per cent: the overlap (still), the bitmap agreeing (moving)
    QTest::newRow("still 160 x 120") << true << 2 << false << 0 << false << 100.0;
    QTest::newRow("still 640 x 480") << true << 0 << false << 0 << false << 100.0;
    QTest::newRow("still 160 x 120, noise filter") << true << 2 << false << 3 << false << 100.0;
    QTest::newRow("still 160 x 120, inverted") << true << 2 << false << 0 << true << 100.0;
    QTest::newRow("still 160 x 120, YCbCr") << true << 2 << true << 0 << false << 100.0;
    QTest::newRow("moving 160 x 120") << false << 2 << false << 0 << false << 95.0;
    QTest::newRow("moving 640 x 480, noise filter") << false << 0 << false << 2 << false << 95.0;
}

void LabAgreementTest::agreement()
{
    QFETCH(bool, still);
    QFETCH(int, resolution);
    QFETCH(bool, yCbCr);
    QFETCH(int, noiseFilter);
    QFETCH(bool, inverted);
    QFETCH(double, least);
    sim = std::make_unique<SimProcess>(still ? QStringList{QStringLiteral("--still")} : QStringList());
    QVERIFY2(sim->started(), sim->output.constData());
    QVERIFY(sim->connectClient());
    QCOMPARE(cameraColorTracking(yCbCr ? 1 : 0), 0);

    const int width = 640 >> resolution, height = 480 >> resolution;
    std::vector<uint16_t> buffer(size_t(width) * size_t(height));
    QCOMPARE(cameraSendFrame(resolution, resolution, buffer.data(), unsigned(width), unsigned(height)), 0);
    const ColourSpace space = yCbCr ? ColourSpace::YCbCr : ColourSpace::Rgb;

    ThresholdLab lab;
    lab.setRule(TrackingRule(), space);
    lab.setFrame(frameToImage(buffer.data(), width, height), space);
    const QRect selection = ballSelection(frameToImage(buffer.data(), width, height), yCbCr);
    QVERIFY2(selection.width() >= 2, "no ball in the frame");
    lab.setSelection(selection);
    lab.findChild<QSpinBox *>(QStringLiteral("labConfidenceSpinBox"))->setValue(75);
    lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"))->click();
    lab.findChild<QSpinBox *>(QStringLiteral("labNoiseFilterSpinBox"))->setValue(noiseFilter);
    lab.findChild<QCheckBox *>(QStringLiteral("labInvertedCheckBox"))->setChecked(inverted);
    const TrackingRule rule = lab.rule();
    QVERIFY2(lab.prediction().pixels > 40, qPrintable(QString::number(lab.prediction().pixels)));

    int minimums[3], maximums[3];
    for (int c = 0; c < 3; ++c) {
        minimums[c] = rule.thresholds[size_t(2 * c)];
        maximums[c] = rule.thresholds[size_t(2 * c + 1)];
    }
    QCOMPARE(cameraSetTrackingParameters(minimums, maximums), 0);
    QCOMPARE(cameraNoiseFilter(noiseFilter), 0);
    QCOMPARE(cameraInvertedFilter(inverted ? 1 : 0), 0);
    Trakeye_image_data_t bitmap = {};
    QCOMPARE(cameraSendBitmap(&bitmap), 0);
    lab.showCameraBitmap(bitmap);
    QVERIFY(lab.agreement().has_value());
    const BitmapAgreement a = *lab.agreement();
    // The still scene is bounded by the overlap of the tracked pixels; the moving one by the share
    // of the whole bitmap, as its ball moves between the frame and the bitmap.
    const double figure = still ? a.overlapPercent() : a.wholeBitmapPercent();
    qInfo("overlap %.1f %%, whole bitmap %.1f %% (both %d, predicted only %d, camera only %d)", a.overlapPercent(),
          a.wholeBitmapPercent(), a.both, a.predictedOnly, a.cameraOnly);
    QVERIFY2(figure >= least, qPrintable(QStringLiteral("%1 %: both %2, predicted only %3, camera only %4")
                                             .arg(figure).arg(a.both).arg(a.predictedOnly).arg(a.cameraOnly)));
    // The ball (or, inverted, the wall) is tracked by the camera; on the still scene by both. (The
    // moving ball may have moved off its place in the frame by the time of the bitmap, on a slow
    // machine: only the share of agreeing pixels is bounded there.)
    QVERIFY(a.both + a.cameraOnly >= 10);
    if (still)
        QVERIFY(a.both >= 10);
}

QTEST_MAIN(LabAgreementTest)
#include "tst_labagreement.moc"
