#pragma once
// FakeStepLink: plays the pages for a step test. Each step is logged (a search's gains with
// them); tracking packets come every 33 ms from `error(t)`, t the frame's time since the stream
// started, with `applied` the gains the run uses.
#include "steptest.h"

#include <QStringList>
#include <QTimer>

#include <cmath>
#include <functional>

class FakeStepLink : public StepTestLink
{
public:
    QStringList calls;
    QString failAt;                   // the step that fails
    std::function<void()> duringPark; // runs inside park's wait, as a click would
    std::function<double(double)> error = [](double t) { return 21 * std::exp(-t / 0.1); };
    double stopStreamAfter = -1; // seconds, as a pulled cable would
    bool restoreFails = false;   // the port no longer allows putting the camera back
    bool fillFrame = false;      // the tracked region is the whole image
    PdGains shown{400, 100};     // the Options page's gains
    PdGains applied;             // what the camera uses
    StepTest *test = nullptr;

    FakeStepLink()
    {
        packets.setInterval(33);
        QObject::connect(&packets, &QTimer::timeout, [this] {
            const double t = 0.033 * sent++; // the frames' times
            if (stopStreamAfter >= 0 && t >= stopStreamAfter) {
                streaming = false;
                packets.stop();
                return;
            }
            Trakeye_tracking_data_t data{};
            data.mx = int(std::lround(80 + error(t)));
            data.my = 60;
            data.x1 = data.mx - 5;
            data.x2 = data.mx + 5;
            data.y1 = 55;
            data.y2 = 65;
            data.pixels = 100;
            if (fillFrame)
                data = {80, 60, 0, 0, 159, 119, 19200, 255};
            test->trackingPacket(t, data);
        });
    }
    bool step(const QString &name)
    {
        calls << name;
        return name != failAt;
    }
    bool prepare(int axis) override { return step(QStringLiteral("prepare %1").arg(axis)); }
    bool park(int axis, int pulse) override
    {
        if (duringPark)
            duringPark();
        return step(QStringLiteral("park %1 %2").arg(axis).arg(pulse));
    }
    bool applyGains(int, const std::optional<PdGains> &trial, int *p, int *d, bool *reversed) override
    {
        applied = trial.value_or(shown);
        *p = applied.proportional;
        *d = applied.derivative;
        *reversed = false;
        return step(trial ? QStringLiteral("gains %1 %2").arg(trial->proportional).arg(trial->derivative)
                          : QStringLiteral("gains"));
    }
    bool automaticOn(int) override { return step(QStringLiteral("automatic")); }
    bool startTracking() override
    {
        if (!step(QStringLiteral("stream")))
            return false;
        streaming = true;
        sent = 0;
        packets.start();
        return true;
    }
    bool trackingRuns() const override { return streaming; }
    int packetsSent() const { return sent; } // by the stream running now
    void stopTracking() override
    {
        step(QStringLiteral("stop"));
        streaming = false;
        packets.stop();
    }
    bool restore() override
    {
        step(QStringLiteral("restore"));
        if (restoreFails)
            return false;
        applied = shown;
        return true;
    }

private:
    bool streaming = false;
    QTimer packets;
    int sent = 0;
};
