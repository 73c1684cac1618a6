#pragma once
// SettingsProfile: every setting of the window's Options page as a readable, versioned JSON file
// ("format" 1), written by the window's Save Settings and read by its Load Settings and by
// `trakeye settings load`. The camera cannot report most of its settings, so a profile holds what
// the window last applied. A profile is applied one ProfileStep at a time in the fixed order of
// profileSteps(): the window through its Options page's slots, the tool through the client's
// operations, so both send the same commands in the same order.
//
// Reading refuses, with a message that names the setting, a file of a newer format, an unknown
// or missing key, a value of the wrong type or outside what the camera accepts, and a minimum
// above its maximum: a profile that reads is one every step of which the camera can accept.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct ServoProfile {
    bool enabled = false;  // the servo holds its position (else it is off)
    int position = 1500;   // pulse length, 750..2250 us
    bool automatic = false, reversed = false;
    int proportionalGain = 400, derivativeGain = 100; // 0..1000
    bool pinOutput = false, pinHigh = false;          // the servo's pin as a digital output
};

struct SettingsProfile {
    static constexpr int kFormat = 1;

    // The camera module
    bool automaticGain = true, automaticWhiteBalance = true;
    bool horizontalMirror = false, verticalFlip = false, blackAndWhite = false, negative = false;
    bool testMode = false, yCbCr = false;
    int brightness = 0; // -127..127
    int contrast = 0;   // -31..31
    // Tracking
    int window[4] = {0, 0, 159, 119};                  // x minimum, y minimum, x maximum, y maximum
    int thresholds[6] = {0, 255, 0, 255, 0, 255};      // red, green, blue: minimum and maximum each
    int noiseFilter = 0;                               // 0..255
    bool invertedFilter = false;
    // Data packet modes
    bool pollMode = false, switchingMode = false, lineMode = false, histogramTracking = false;
    // Monitor output and LED
    bool monitorOn = true, monitorFreeze = true, monitorSignal = false;
    bool ledOn = true;
    int ledFrequency = 0; // -1..10000000
    // Servos: pan is servo 0, tilt servo 1
    ServoProfile pan, tilt;

    QByteArray toJson() const;
    // Null with the reason in `error` when the text is not a profile this program can apply.
    static std::optional<SettingsProfile> fromJson(const QByteArray &text, QString *error);

    // The file forms: save writes the whole file or leaves the old one; load reads one, a regular
    // file of at most maximumFileSize bytes.
    static constexpr qint64 maximumFileSize = 1024 * 1024;
    bool save(const QString &fileName, QString *error) const;
    static std::optional<SettingsProfile> load(const QString &fileName, QString *error);

    bool operator==(const SettingsProfile &other) const { return toJson() == other.toJson(); }
};

// One step of applying a profile; each sends one setting (the LED two commands when it is off:
// its frequency, then off).
enum class ProfileStep {
    AutomaticGain,
    AutomaticWhiteBalance,
    HorizontalMirror,
    VerticalFlip,
    BlackAndWhite,
    Negative,
    TestMode,
    YCbCr,
    Brightness,
    Contrast,
    TrackingWindow,
    Thresholds,
    NoiseFilter,
    InvertedFilter,
    PollMode,
    SwitchingMode,
    LineMode,
    HistogramTracking,
    Monitor,
    MonitorFreeze, // after the window and the thresholds, which unfreeze the monitor
    MonitorSignal,
    Led,
    PanPin, // the pins before the servos: a pin command turns its servo off
    TiltPin,
    PanServo,
    TiltServo,
    PanGains,
    TiltGains,
    AutomaticPan,
    AutomaticTilt,
};

// Every step, in the order a profile is applied.
const std::vector<ProfileStep> &profileSteps();
// The setting a step applies, as a message names it ("the tracking window").
QString profileStepName(ProfileStep step);
