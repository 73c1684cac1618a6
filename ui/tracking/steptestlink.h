#pragma once
// PageStepLink: a step test's camera side in the window. Each step is an ordinary action with
// its own busy lock, wait and error box: the servo is read and parked through the command runner
// ("Step Test Error"), the gains and automatic tracking go through the camera settings, the
// stream is the Tracking page's Track Color. What the test changes is noted first and put back
// at the end: the stream the user had running, the axis's automatic tracking and its servo (its
// pulse as the camera reported it, active or not). Gains to try go to the camera alone, so the
// Options page keeps the user's gains (and a reconnect applies those); the end sends them again.
// The user's automatic tracking is held in the camera settings meanwhile, so that a reconnect
// applies the user's choice, not the test's.

#include "steptest.h"

class CameraSettings;
class CommandRunner;
class QWidget;
class TrackingPage;

class PageStepLink : public StepTestLink
{
public:
    // Boxes go over `window`.
    PageStepLink(QWidget *window, CommandRunner *runner, CameraSettings *settings, TrackingPage *tracking);

    bool prepare(int axis) override;
    bool park(int axis, int pulse) override;
    bool applyGains(int axis, const std::optional<PdGains> &trial, int *proportional, int *derivative,
                    bool *reversed) override;
    bool automaticOn(int axis) override;
    bool startTracking() override;
    bool trackingRuns() const override;
    void stopTracking() override;
    bool restore() override;

private:
    bool mayGoOn() const;
    bool setAutomatic(int axis, bool on);
    bool putBack(); // restore()'s commands
    void chain(bool on); // the run as one chained action of the runner's

    QWidget *window;
    CommandRunner *runner;
    CameraSettings *settings;
    TrackingPage *trackingPage;
    bool chained = false;

    struct Saved {
        int axis = 0;
        bool noted = false;
        int pulse = 1500;
        bool servoActive = false;
        bool automatic = false;
        bool trialGains = false; // gains other than the Options page's went to the camera
        void (TrackingPage::*stream)() = nullptr; // the start slot of the user's stream, if one ran
    } saved;
};
