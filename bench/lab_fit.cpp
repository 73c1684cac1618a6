// The threshold lab's Fit on the virtual camera's still scene: for each target in view, a
// selection drawn loosely around it (its true pixels' box grown by half its size on every side),
// Fit's time at 160 x 120 and 640 x 480 against its target of one second and against From
// Selection in the same run, and how well each covers the target's true pixels (the overlap,
// both / (both + predicted only + true only), of the predicted mask with them; From Selection at
// its best confidence level of 0 to 99).
//
// Usage: bench_lab_fit [runs]   (offscreen; default 20 runs a target and frame size)

#include "benchstats.h"
#include "thresholdfit.h"
#include "thresholdlab.h"

#include "scene.h"
#include "sensor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The frame the camera sends of its still scene, as the window receives it.
QImage stillFrame(int width, int height)
{
    const sim::Scene scene;
    const sim::Image received = sim::asReceived(sim::captureFrame(scene, sim::SensorSettings(), 0, 0, 0, 0, width, height, true));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = received.pixel(x, y);
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;

    const sim::Scene scene;
    std::vector<uint8_t> labels;
    scene.targets(0, 0, 0, false, false, kTrackingWidth, kTrackingHeight, &labels);
    const QStringList names = sim::Scene::targetNames();

    std::printf("%-12s %-8s %10s %10s %12s %10s %14s\n", "target", "frame", "Fit median", "Fit max",
                "From Sel. med", "Fit overlap", "From Sel. best");
    for (int target = 1; target <= names.size(); ++target) {
        std::vector<uint8_t> truth(labels.size());
        QRect box;
        for (size_t i = 0; i < labels.size(); ++i)
            if ((truth[i] = labels[i] == target))
                box |= QRect(int(i % kTrackingWidth), int(i / kTrackingWidth), 1, 1);
        if (box.isEmpty())
            continue; // out of view
        for (const QSize size : {QSize(160, 120), QSize(640, 480)}) {
            const int scale = size.width() / kTrackingWidth;
            const QRect loose = box.adjusted(-box.width() / 2, -box.height() / 2, box.width() / 2, box.height() / 2)
                                    .intersected(QRect(0, 0, kTrackingWidth, kTrackingHeight));
            const QRect selection(loose.topLeft() * scale, loose.size() * scale);
            ThresholdLab lab;
            lab.setFrame(stillFrame(size.width(), size.height()), ColourSpace::Rgb, selection);

            std::vector<double> fitTimes, fromSelectionTimes;
            double fitOverlap = 0;
            QElapsedTimer timer;
            for (int run = 0; run < runs; ++run) {
                lab.startAt(TrackingRule(), ColourSpace::Rgb);
                timer.start();
                lab.fit();
                fitTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
                fitOverlap = maskOverlap(lab.prediction().mask, truth);
            }
            auto *level = lab.findChild<QSpinBox *>(QStringLiteral("labConfidenceSpinBox"));
            auto *fromSelection = lab.findChild<QPushButton *>(QStringLiteral("labFromSelectionButton"));
            double bestFromSelection = 0;
            int bestLevel = 0;
            for (int p = 0; p <= 99; ++p) {
                level->setValue(p);
                timer.start();
                fromSelection->click();
                fromSelectionTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
                const double overlap = maskOverlap(lab.prediction().mask, truth);
                if (overlap > bestFromSelection) {
                    bestFromSelection = overlap;
                    bestLevel = p;
                }
            }
            std::printf("%-12s %-8s %7.1f ms %7.1f ms %10.2f ms %9.1f %% %7.1f %% (%d %%)\n",
                        qPrintable(names[target - 1]), qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())),
                        benchstats::median(fitTimes), benchstats::percentile(fitTimes, 100),
                        benchstats::median(fromSelectionTimes), 100 * fitOverlap, 100 * bestFromSelection, bestLevel);
        }
    }
    return 0;
}
