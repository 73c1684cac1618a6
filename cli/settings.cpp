// trakeye settings load FILE: applies a settings profile that the window saved, step by step in
// the profile's order, stopping at the first step the camera refuses. A file that cannot be
// applied in full is refused before the port is opened, so nothing is sent.

#include "commands.h"

#include "arguments.h"
#include "console.h"
#include "session.h"
#include "settingsprofile.h"
#include "wrappers.h"

namespace {

int on(bool flag)
{
    return flag ? 1 : 0;
}

// Sends the enable state and the position in one call. The caller picks the servo: 0 goes with the
// pan profile, 1 with the tilt profile.
int applyServo(int servo, const ServoProfile &s)
{
    return cameraSetServoPosition(servo, on(s.enabled), s.position);
}

// Sends one step of the profile with the client's operations; the camera's result.
int applyStep(const SettingsProfile &p, ProfileStep step)
{
    // The order of the cases has no effect on what is sent first; settingsCommand() takes the
    // order from profileSteps(). There is no default, so a step without a case here would fall
    // through to the final 0 and count as applied.
    switch (step) {
    case ProfileStep::AutomaticGain: return cameraAutomaticGainControl(on(p.automaticGain));
    case ProfileStep::AutomaticWhiteBalance: return cameraAutomaticWhiteBalance(on(p.automaticWhiteBalance));
    case ProfileStep::HorizontalMirror: return cameraHorizontalMirror(on(p.horizontalMirror));
    case ProfileStep::VerticalFlip: return cameraVerticalFlip(on(p.verticalFlip));
    case ProfileStep::BlackAndWhite: return cameraBlackAndWhiteMode(on(p.blackAndWhite));
    case ProfileStep::Negative: return cameraNegativeMode(on(p.negative));
    case ProfileStep::TestMode: return cameraTestMode(on(p.testMode));
    case ProfileStep::YCbCr: return cameraColorTracking(on(p.yCbCr));
    case ProfileStep::Brightness: return cameraSetBrightness(p.brightness);
    case ProfileStep::Contrast: return cameraSetContrast(p.contrast);
    case ProfileStep::TrackingWindow: return cameraSetTrackingWindow(p.window[0], p.window[1], p.window[2], p.window[3]);
    // The profile keeps the limits as minimum and maximum in turn, while the camera call wants
    // them in two arrays. For example 10, 200, 20, 210, 30, 220 becomes minimums 10, 20, 30 and
    // maximums 200, 210, 220.
    case ProfileStep::Thresholds: {
        int minimums[3] = {p.thresholds[0], p.thresholds[2], p.thresholds[4]};
        int maximums[3] = {p.thresholds[1], p.thresholds[3], p.thresholds[5]};
        return cameraSetTrackingParameters(minimums, maximums);
    }
    case ProfileStep::NoiseFilter: return cameraNoiseFilter(p.noiseFilter);
    case ProfileStep::InvertedFilter: return cameraInvertedFilter(on(p.invertedFilter));
    case ProfileStep::PollMode: return cameraPollMode(on(p.pollMode));
    case ProfileStep::SwitchingMode: return cameraSwitchingMode(on(p.switchingMode));
    case ProfileStep::LineMode: return cameraLineMode(on(p.lineMode));
    case ProfileStep::HistogramTracking: return cameraHistogramTracking(on(p.histogramTracking));
    case ProfileStep::Monitor: return p.monitorOn ? cameraMonitorOn() : cameraMonitorOff();
    case ProfileStep::MonitorFreeze: return cameraMonitorFreeze(on(p.monitorFreeze));
    case ProfileStep::MonitorSignal: return cameraMonitorSignal(on(p.monitorSignal));
    case ProfileStep::Led: {
        // The frequency can only be set by switching the LED on; an LED that is off goes off after.
        const int result = cameraLEDOn(p.ledFrequency);
        // A refused frequency is returned at once, without trying to switch off. With ledOn false
        // and a result of 0, the outcome of switching off becomes the outcome of the step.
        return result < 0 || p.ledOn ? result : cameraLEDOff();
    }
    case ProfileStep::PanPin: return cameraPanOutput(on(p.pan.pinOutput), on(p.pan.pinHigh));
    case ProfileStep::TiltPin: return cameraTiltOutput(on(p.tilt.pinOutput), on(p.tilt.pinHigh));
    case ProfileStep::PanServo: return applyServo(0, p.pan);
    case ProfileStep::TiltServo: return applyServo(1, p.tilt);
    case ProfileStep::PanGains: return cameraAutomaticPanParameters(p.pan.proportionalGain, p.pan.derivativeGain);
    case ProfileStep::TiltGains: return cameraAutomaticTiltParameters(p.tilt.proportionalGain, p.tilt.derivativeGain);
    case ProfileStep::AutomaticPan: return cameraAutomaticPan(on(p.pan.automatic), on(p.pan.reversed));
    case ProfileStep::AutomaticTilt: return cameraAutomaticTilt(on(p.tilt.automatic), on(p.tilt.reversed));
    }
    return 0;
}

} // namespace

// Bad words throw UsageError, while an unreadable profile or a refused step gives an exit status.
int settingsCommand(const Options &options, const QByteArrayList &words)
{
    // The size is tested first, so both indexes below are in range.
    if (words.size() != 2 || words[0] != "load")
        throw UsageError(QStringLiteral("usage: trakeye settings load FILE"));
    const QString fileName = QString::fromLocal8Bit(words[1]);
    QString error;
    // Loaded before session.open(), which is the first call to touch the port.
    const std::optional<SettingsProfile> profile = SettingsProfile::load(fileName, &error);
    if (!profile) {
        console::message(QStringLiteral("%1: %2").arg(fileName, error));
        return console::Failure;
    }
    Session session(options);
    // A failed open has already written its message; the Session destructor releases whatever was
    // opened.
    if (const int status = session.open())
        return status;
    for (ProfileStep step : profileSteps()) {
        const int result = applyStep(*profile, step);
        // Only a negative result stops the run. Steps sent earlier are not undone: if the third
        // step is refused, the first two have already gone to the camera.
        if (result < 0) {
            // The status is taken before finish(), whose own result is dropped here, as the run
            // has failed either way.
            const int status = cameraFailure(QStringLiteral("settings load: %1").arg(profileStepName(step)), result);
            session.finish();
            return status;
        }
    }
    // Even with all steps accepted the command can still fail here, when the end is refused or the
    // recording could not be completed.
    return session.finish();
}
