#pragma once
// ConnectedWindow: a main window connected to the pseudo-terminal test camera the way a user
// connects, through Begin and the port dialog, with the camera advertised as a virtual camera
// link. Destroying it closes the window, the port and the camera.

#include "fakecamera.h"
#include "globals.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "portlist.h"
#include "wrappers.h"

#include <QDir>
#include <QFile>

#include <memory>

class ConnectedWindow
{
public:
    ConnectedWindow() = default;
    ConnectedWindow(const ConnectedWindow &) = delete;
    ConnectedWindow &operator=(const ConnectedWindow &) = delete;
    ~ConnectedWindow()
    {
        window.reset();
        cameraEnd();
        serialPort.close();
        fake.reset();
        if (!link.isEmpty())
            QFile::remove(link);
    }

    // Builds the window and connects it; false (with the reason in `failure`) when it did not.
    bool connect(const QString &firmware = QStringLiteral("1.02"))
    {
        fake = std::make_unique<FakeCamera>(firmware);
        QDir().mkpath(virtualPortFolder());
        link = virtualPortFolder() + QStringLiteral("/fake-camera");
        QFile::remove(link);
        if (!QFile::link(fake->portPath(), link)) {
            failure = QStringLiteral("cannot make the link ") + link;
            return false;
        }
        window = std::make_unique<MainWindow>();
        ui = MainWindowTest::ui(window.get());
        ModalAnswerer answerer;
        answerer.chooseItem(link);
        ui->actionBegin->trigger();
        if (!answerer.boxes().isEmpty()) {
            failure = answerer.boxes().value(0).text;
            return false;
        }
        if (MainWindowTest::connectionLabel(window.get())->text() != QStringLiteral("Connected ")) {
            failure = QStringLiteral("not connected");
            return false;
        }
        fake->clearWritten();
        return true;
    }

    std::unique_ptr<FakeCamera> fake;
    std::unique_ptr<MainWindow> window;
    Ui_MainWindow *ui = nullptr;
    QString link;
    QString failure;
};
