#pragma once
// The benches that run the real window against the virtual camera (stream_gui, live_view): the
// event loop run as the program runs it, and the window connected the way a user connects it,
// through Begin and the port dialog, with the camera offered there as a virtual camera link
// (advertiseCamera() and beginThroughDialog() of the window tests, connectedwindow.h).

#include "connectedwindow.h"
#include "simprocess.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// Gives the bench's window and cameras a runtime and settings folder of their own, so that
// neither the user's virtual cameras nor their remembered settings take part; before the
// application object is made.
inline void useRuntimeFolder(const QTemporaryDir &runtime)
{
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (runtime.path() + "/config").toLocal8Bit());
}

// Runs the event loop for `milliseconds` as the program does (QTest::qWait would sleep 10 ms
// between its rounds of events).
inline void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A trakeye-sim child and the window connected to it. Destroying it closes the window (without
// End), the port and the camera.
class SimBenchWindow
{
public:
    SimBenchWindow() = default;
    SimBenchWindow(const SimBenchWindow &) = delete;
    SimBenchWindow &operator=(const SimBenchWindow &) = delete;
    ~SimBenchWindow() { close(false); }

    // Starts the camera with `simArguments` at `pace`, offers it in the port dialog as
    // "bench-camera" and builds and shows the window; empty when all is ready, otherwise why not.
    QString open(const QStringList &simArguments, const QString &pace)
    {
        sim = std::make_unique<SimProcess>(simArguments, pace);
        if (!sim->started())
            return QStringLiteral("the virtual camera did not start: ") + QString::fromLocal8Bit(sim->output);
        link = advertiseCamera(sim->link(), QStringLiteral("bench-camera"));
        if (link.isEmpty())
            return QStringLiteral("cannot advertise the virtual camera");
        window = std::make_unique<MainWindow>();
        ui = MainWindowTest::ui(window.get());
        window->show();
        return QString();
    }

    // Begin through the port dialog; empty when the window connected, otherwise why not.
    QString begin() { return beginThroughDialog(window.get(), link); }

    // End when `end` (not for a camera that stopped answering: End would wait for it and show
    // its box), then the window, which closes the port under any operation in flight, the port,
    // the camera and its link.
    void close(bool end = true)
    {
        if (end && window)
            ui->actionEnd->trigger();
        window.reset();
        ui = nullptr;
        serialPort.close();
        sim.reset();
        if (!link.isEmpty())
            QFile::remove(link);
        link.clear();
    }

    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<MainWindow> window;
    Ui_MainWindow *ui = nullptr;
    QString link;
};
