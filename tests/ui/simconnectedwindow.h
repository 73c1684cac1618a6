#pragma once
// SimConnectedWindow: a trakeye-sim child offered in the port dialog as a virtual camera link,
// and a window to connect to it the way a user connects (Begin, the port dialog). Destroying it
// closes the window, the port, the camera and its link.

#include "connectedwindow.h"
#include "simprocess.h"

#include <memory>

class SimConnectedWindow
{
public:
    SimConnectedWindow() = default;
    SimConnectedWindow(const SimConnectedWindow &) = delete;
    SimConnectedWindow &operator=(const SimConnectedWindow &) = delete;
    ~SimConnectedWindow() { close(false); }

    // Starts the camera with `simArguments` at `pace`, offers it in the port dialog as `name`
    // and builds and shows the window; empty when all is ready, otherwise why not.
    QString open(const QStringList &simArguments, const QString &pace, const QString &name)
    {
        sim = std::make_unique<SimProcess>(simArguments, pace);
        if (!sim->started())
            return QStringLiteral("the virtual camera did not start: ") + QString::fromLocal8Bit(sim->output);
        link = advertiseCamera(sim->link(), name);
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
    void close(bool end)
    {
        if (end && window)
            ui->actionEnd->trigger();
        window.reset();
        ui = nullptr;
        serialPort.close();
        sim.reset();
        withdrawCamera(link);
    }

    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<MainWindow> window;
    Ui_MainWindow *ui = nullptr;
    QString link;
};
