#pragma once
// TargetWindow: the fixture of the Tracking page's tuning tests. A virtual camera looks at a still
// picture of a red disc; the window is connected to it the way a user connects, shown on the
// Tracking page, with the disc's colour applied through the Options page. A test class derives
// from it and uses its members; cleanup() calls disconnectWindow().

#include "gainsearch.h"
#include "simconnectedwindow.h"
#include "targetpicture.h"
#include "trackingpage.h"
#include "tuningview.h"

#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>

class TargetWindow : public SimConnectedWindow
{
public:
    // Starts the camera and connects a new window to it; with `trackTheDisc` false the camera
    // tracks every pixel, as it does after Begin. False when any of it failed.
    bool connectWindow(bool trackTheDisc = true)
    {
        if (picture.isEmpty())
            picture = writeTargetPicture(folder.path());
        if (!open(QStringList{"--scene", picture}, QStringLiteral("off"), QStringLiteral("target-camera")).isEmpty())
            return false;
        page = window->trackingPage();
        view = page->findChild<TuningView *>();
        gainSearch = page->findChild<GainSearch *>(QStringLiteral("gainSearch"));
        if (!gainSearch || !QTest::qWaitForWindowExposed(window.get()) || !begin().isEmpty())
            return false;
        ui->tabWidget->setCurrentWidget(ui->Tracking);
        if (!trackTheDisc)
            return true;
        QSpinBox *boxes[6] = {ui->redMinSpinBox, ui->redMaxSpinBox, ui->greenMinSpinBox, ui->greenMaxSpinBox,
                              ui->blueMinSpinBox, ui->blueMaxSpinBox};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setValue(targetThresholds[i]);
        ui->tpApplyPushButton->click();
        CameraSettings::Thresholds wanted;
        std::copy(std::begin(targetThresholds), std::end(targetThresholds), wanted.begin());
        return window->cameraSettings()->thresholds() == wanted;
    }

    // Once the window offers Reconnect (the cable put back), clears `answerer` and clicks it;
    // true once the window is connected again.
    bool reconnectWhenOffered(ModalAnswerer &answerer)
    {
        auto *reconnect = window->findChild<QPushButton *>(QStringLiteral("reconnectButton"));
        if (!reconnect || !QTest::qWaitFor([&] { return !reconnect->isHidden(); }, 20000))
            return false;
        answerer.clear();
        reconnect->click();
        return QTest::qWaitFor(
            [&] { return statusBarLabel(window.get(), "connectionLabel")->text() == QStringLiteral("Connected "); },
            20000);
    }

    // The window first (it closes the port under anything in flight), then the camera.
    void disconnectWindow()
    {
        page = nullptr;
        view = nullptr;
        gainSearch = nullptr;
        close(false);
    }

    TrackingPage *page = nullptr;
    TuningView *view = nullptr;
    GainSearch *gainSearch = nullptr;

private:
    QTemporaryDir folder;
    QString picture;
};
