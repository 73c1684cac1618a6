#pragma once
// Connecting a main window to the pseudo-terminal test camera the way a user connects, through
// Begin and the port dialog, with the camera advertised as a virtual camera link.
// ConnectedWindow owns the three (camera, link, window); destroying it closes the window, the
// port and the camera.

#include "fakecamera.h"
#include "globals.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "portlist.h"
#include "wrappers.h"

#include <QDir>
#include <QFile>

#include <memory>

// Offers `target` in the port dialog as the virtual camera `name`; the link's path, or empty when
// it cannot be made. The caller removes the link.
inline QString advertiseCamera(const QString &target, const QString &name = QStringLiteral("fake-camera"))
{
    QDir().mkpath(virtualPortFolder());
    const QString link = virtualPortFolder() + QLatin1Char('/') + name;
    QFile::remove(link);
    return QFile::link(target, link) ? link : QString();
}

// Takes the link advertiseCamera() made out of the port dialog again; `link` is empty after it.
inline void withdrawCamera(QString &link)
{
    if (!link.isEmpty())
        QFile::remove(link);
    link.clear();
}

// Begin through the port dialog, choosing `link`; empty when the window connected, otherwise why not.
inline QString beginThroughDialog(MainWindow *window, const QString &link)
{
    ModalAnswerer answerer;
    answerer.chooseItem(link);
    MainWindowTest::ui(window)->actionBegin->trigger();
    if (!answerer.boxes().isEmpty())
        return answerer.boxes().value(0).text;
    if (statusBarLabel(window, "connectionLabel")->text() != QStringLiteral("Connected "))
        return QStringLiteral("not connected");
    return QString();
}

// Waits until every camera operation the window has started has ended and the ends have been
// handled. The window's loops start each step from the end of the one before, so a loop that was
// stopped starts nothing after this, and one that went on would have a step to show for it.
inline bool operationsEnded(int timeoutMs = 10000)
{
    QCoreApplication::processEvents();
    const bool ended = CommandRunner::pool()->waitForDone(timeoutMs);
    QCoreApplication::processEvents();
    return ended;
}

// operationsEnded(), and the test camera has read every byte the window wrote to it: what the
// window sent is then in its commands(), and what is not there was not sent.
inline bool lineSettled(FakeCamera &fake, int timeoutMs = 10000)
{
    return operationsEnded(timeoutMs) && fake.waitUntilAllRead(timeoutMs);
}

inline bool busyLockFree()
{
    if (!busyMutex.tryLock())
        return false;
    busyMutex.unlock();
    return true;
}

class ConnectedWindow
{
public:
    ConnectedWindow() = default;
    ConnectedWindow(const ConnectedWindow &) = delete;
    ConnectedWindow &operator=(const ConnectedWindow &) = delete;
    ~ConnectedWindow() { disconnect(); }

    // Builds the window (unless one is given) and connects it; false (with the reason in
    // `failure`) when it did not.
    bool connect(const QString &firmware = QStringLiteral("1.02"), std::unique_ptr<MainWindow> existing = nullptr)
    {
        fake = std::make_unique<FakeCamera>(firmware);
        link = advertiseCamera(fake->portPath());
        if (link.isEmpty()) {
            failure = QStringLiteral("cannot advertise the camera");
            return false;
        }
        window = existing ? std::move(existing) : std::make_unique<MainWindow>();
        ui = MainWindowTest::ui(window.get());
        failure = beginThroughDialog(window.get(), link);
        fake->clearWritten();
        return failure.isEmpty();
    }

    // The window first (it closes the port under any operation in flight), then the camera.
    void disconnect()
    {
        window.reset();
        ui = nullptr;
        cameraEnd();
        serialPort.close();
        fake.reset();
        withdrawCamera(link);
    }

    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> window;
    Ui_MainWindow *ui = nullptr;
    QString link;
    QString failure;
};

// The fixture of a test class whose every test starts with the window connected to the test
// camera, on the Options page: connectWindow() in init(), disconnectWindow() in cleanup();
// window, ui and fake point into `connected` meanwhile.
class OptionsWindowFixture
{
protected:
    bool connectWindow()
    {
        connected = std::make_unique<ConnectedWindow>();
        if (!connected->connect())
            return false;
        window = connected->window.get();
        ui = connected->ui;
        fake = connected->fake.get();
        ui->tabWidget->setCurrentWidget(ui->Options);
        return true;
    }
    void disconnectWindow()
    {
        connected.reset();
        window = nullptr;
        ui = nullptr;
        fake = nullptr;
    }

    std::unique_ptr<ConnectedWindow> connected;
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;
    FakeCamera *fake = nullptr;
};
