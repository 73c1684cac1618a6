#pragma once
// The Viewing page's tests against the virtual camera: a trakeye-sim child connected the way a
// user connects (Begin, the port dialog, the camera advertised as the virtual camera link), the
// ball found in a frame and selected with a drag.

#include "connectedwindow.h"
#include "simprocess.h"

#include <QFile>
#include <QGraphicsView>

#include <memory>

class SimWindow
{
public:
    ~SimWindow() { QFile::remove(link); }

    // Starts the camera and connects `window` to it; empty when it connected, otherwise why not.
    QString connect(MainWindow *window, const QStringList &simArguments, const QString &pace)
    {
        sim = std::make_unique<SimProcess>(simArguments, pace);
        if (!sim->started())
            return QString::fromLocal8Bit(sim->output);
        link = advertiseCamera(sim->device, QStringLiteral("virtual-camera"));
        if (link.isEmpty())
            return QStringLiteral("cannot advertise the camera");
        return beginThroughDialog(window, link);
    }

    // The frame's red pixels: the ball (empty when there is none).
    static QRect ball(const QImage &frame)
    {
        QRect red;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb pixel = frame.pixel(x, y);
                if (qRed(pixel) > 150 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                    red |= QRect(x, y, 1, 1);
            }
        return red;
    }

    // A drag in the image view from one corner of `area` (scene units) to the other.
    static void drag(QGraphicsView *view, const QRectF &area)
    {
        QWidget *viewport = view->viewport();
        const QPoint from = view->mapFromScene(area.topLeft());
        const QPoint to = view->mapFromScene(area.bottomRight());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    std::unique_ptr<SimProcess> sim;
    QString link;
};
