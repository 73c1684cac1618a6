// How long the threshold lab takes from a changed range to the predicted mask drawn over the
// frame: the prediction, the mask overlay and a synchronous repaint of the window (the image view,
// the histograms and labels), for a 640 x 480 and a 160 x 120 frame. The target is one display
// refresh (16.7 ms at 60 Hz).
//
// Usage: bench_lab_redraw [changes]   (offscreen; default 400 changes per frame size)

#include "benchstats.h"
#include "laboverlays.h"
#include "thresholdlab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A frame with some structure: a gradient wall and a red disc, as a camera frame might hold.
QImage frame(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(120 + x * 60 / width, 110 + y * 50 / height, 90 + (x + y) % 23));
    QPainter painter(&image);
    painter.setBrush(QColor(215, 45, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.55, height * 0.6), width * 0.1, width * 0.1);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;

    std::printf("%-10s %12s %12s %12s %12s\n", "frame", "lab median", "lab 99th", "drawn median", "drawn 99th");
    for (const QSize size : {QSize(640, 480), QSize(160, 120)}) {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QGraphicsScene scene;
        auto *view = new QGraphicsView(&scene, &window);
        const QImage picture = frame(size.width(), size.height());
        auto *frameItem = scene.addPixmap(QPixmap::fromImage(picture));
        LabOverlays overlays(&scene, nullptr);
        auto *lab = new ThresholdLab(&window);
        layout->addWidget(view, 1);
        layout->addWidget(lab);
        QObject::connect(lab, &ThresholdLab::overlaysChanged, lab, [&] {
            overlays.show(lab->maskOverlay(), lab->diffOverlay(), frameItem->boundingRect().size());
        });
        window.resize(1200, 700);
        window.show();
        QApplication::processEvents();
        view->fitInView(frameItem, Qt::KeepAspectRatio);
        lab->setFrame(picture, ColourSpace::Rgb);
        auto *redMin = lab->findChild<QSpinBox *>(QStringLiteral("labFirstMinSpinBox"));

        std::vector<double> labTimes, drawnTimes;
        QElapsedTimer timer;
        for (int i = 0; i < changes; ++i) {
            timer.start();
            redMin->setValue(140 + i % 40); // the prediction and the overlay, as a user's change runs
            const double lab_ms = double(timer.nsecsElapsed()) / 1e6;
            window.repaint(); // the next paint of the window (view, histograms, labels), done now
            labTimes.push_back(lab_ms);
            drawnTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%4d x %-3d %9.3f ms %9.3f ms %9.3f ms %9.3f ms\n", size.width(), size.height(),
                    benchstats::percentile(labTimes, 50), benchstats::percentile(labTimes, 99),
                    benchstats::percentile(drawnTimes, 50), benchstats::percentile(drawnTimes, 99));
    }
    return 0;
}
