#pragma once
// CameraSettings: the camera's settings as the window knows them, beside the session. It holds
// what the camera last accepted of each setting (the `last...` values) and applies the settings
// that other pages change too: the tracking thresholds, the colour-tracking mode, the noise and
// inverted filters, the servo gains and automatic pan and tilt. The Options page shows and edits
// it: it binds its controls to the accepted values and is the editor that applies a setting
// through the control's own routine (its error box, the control put back on a refusal). The
// Tracking and Viewing pages, the threshold lab and the step test read and apply settings here
// and never touch the Options page.

#include <QObject>

#include <array>
#include <optional>
#include <vector>

// The settings the camera last accepted (their initial values are the Options page's table's,
// set by the control reset). The streams read the mode flags.
struct RememberedSettings {
    int lastBrightness = 0, lastContrast = 0;
    int lastPanServoPosition = 0, lastTiltServoPosition = 0;
    int lastTrackingParameters[6] = {}; // red min/max, green min/max, blue min/max
    int lastTrackingWindow[4] = {};     // x min, y min, x max, y max
    bool lastMonitorOff = false, lastMonitorOn = false;
    int lastPanGains[2] = {}; // proportional, derivative
    int lastTiltGains[2] = {};
    bool lastPanPinLow = false, lastPanPinHigh = false, lastTiltPinLow = false, lastTiltPinHigh = false;
    int lastLEDFrequency = 0;
    bool lastInvertedFilterOff = false, lastInvertedFilterOn = false;
    int lastNoiseFilter = 0;
    bool lastPollMode = false, lastSwitchingMode = false, lastLineMode = false, lastHistogramTracking = false;
    int lastRegisterAddress = 0, lastRegisterValue = 0;
    // The switches other pages ask about, as the camera last accepted them.
    bool lastColorTracking = false; // YCbCr
    bool lastAutomaticPan = false, lastAutomaticTilt = false;
    bool lastPanReversed = false, lastTiltReversed = false;
    bool lastPanServoActive = false, lastTiltServoActive = false;
    bool lastPanPinOutput = false, lastTiltPinOutput = false;
    bool lastMonitorFreeze = false;
};

// The settings applied through CameraSettings, with their values in the order given.
enum class CameraSetting {
    Thresholds,     // red min, red max, green min, green max, blue min, blue max
    ReadThresholds, // none: the thresholds read back from the camera
    ColourTracking, // 1 for YCbCr
    NoiseFilter,    // the filter's value
    InvertedFilter, // 1 for on
    PanGains,       // proportional, derivative
    TiltGains,
    AutomaticPan,   // 1 for on (reversed as it is)
    AutomaticTilt,
};

// The page that shows the settings and applies them through its controls.
class CameraSettingsEditor
{
public:
    virtual ~CameraSettingsEditor() = default;
    // Puts `values` into the setting's controls and applies them as the control's Apply or click
    // does; true when the camera took them.
    virtual bool applySetting(CameraSetting setting, const std::vector<int> &values) = 0;
    // What the setting's controls hold now, applied or not (the gains the user has typed).
    virtual std::vector<int> editedValues(CameraSetting setting) const = 0;
    // The monitor shows a live picture again (a tracking stream unfreezes it): its box follows.
    virtual void showMonitorUnfrozen() = 0;
};

class CameraSettings : public QObject
{
    Q_OBJECT

public:
    using Thresholds = std::array<int, 6>; // red min, red max, green min, green max, blue min, blue max

    explicit CameraSettings(QObject *parent = nullptr) : QObject(parent) {}

    const RememberedSettings &accepted() const { return last; }
    // Makes `page` the editor, and gives it the store it binds its controls to: only the editor
    // writes what the camera accepted.
    RememberedSettings *setEditor(CameraSettingsEditor *page)
    {
        editor = page;
        return &last;
    }

    Thresholds thresholds() const;
    // Each applies through the editor (one box on failure) and says whether the camera took it.
    bool applyThresholds(const Thresholds &thresholds);
    bool readThresholds();
    bool applyColourTracking(bool yCbCr);
    bool applyNoiseFilter(int value);
    bool applyInvertedFilter(bool on);
    bool applyGains(int axis, int proportional, int derivative); // axis 0 pan, 1 tilt
    bool setAutomatic(int axis, bool on);
    // The gains typed for `axis` on the Options page, applied or not.
    std::array<int, 2> editedGains(int axis) const;
    // Whether the Options page's Reversed box of `axis` is ticked: automatic tracking sends it
    // along when it is switched on.
    bool editedReversed(int axis) const;
    bool automatic(int axis) const { return axis == 0 ? last.lastAutomaticPan : last.lastAutomaticTilt; }
    bool reversed(int axis) const { return axis == 0 ? last.lastPanReversed : last.lastTiltReversed; }
    bool servoActive(int axis) const { return axis == 0 ? last.lastPanServoActive : last.lastTiltServoActive; }
    bool pinOutput(int axis) const { return axis == 0 ? last.lastPanPinOutput : last.lastTiltPinOutput; }
    // A test that switches automatic tracking for its own runs (the step test, Suggest Gains)
    // holds the user's choice for the axis first; until it lets go, a profile of the settings (the
    // one a reconnect applies again) holds the user's choice, not the test's.
    void holdUserAutomatic(int axis);
    void releaseUserAutomatic() { held.reset(); }
    // The user's automatic tracking of `axis` while a test holds it; nothing otherwise.
    std::optional<bool> heldAutomatic(int axis) const;
    // A tracking stream unfreezes the monitor by itself: only the display follows.
    void monitorUnfrozen();
    // Run by the editor whenever the accepted values may have changed (a setting run, the reset).
    void announce() { emit acceptedChanged(); }

signals:
    void acceptedChanged();

private:
    bool apply(CameraSetting setting, const std::vector<int> &values);

    RememberedSettings last;
    CameraSettingsEditor *editor = nullptr;
    struct HeldAutomatic {
        int axis;
        bool on;
    };
    std::optional<HeldAutomatic> held;
};
