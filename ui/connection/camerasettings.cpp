// The camera's accepted settings and the settings other pages apply through the editor.

#include "camerasettings.h"

CameraSettings::Thresholds CameraSettings::thresholds() const
{
    Thresholds values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = last.lastTrackingParameters[i];
    return values;
}

bool CameraSettings::apply(CameraSetting setting, const std::vector<int> &values)
{
    return editor && editor->applySetting(setting, values);
}

bool CameraSettings::applyThresholds(const Thresholds &values)
{
    return apply(CameraSetting::Thresholds, std::vector<int>(values.begin(), values.end()));
}

bool CameraSettings::readThresholds()
{
    return apply(CameraSetting::ReadThresholds, {});
}

bool CameraSettings::applyColourTracking(bool yCbCr)
{
    return apply(CameraSetting::ColourTracking, {yCbCr ? 1 : 0});
}

bool CameraSettings::applyNoiseFilter(int value)
{
    return apply(CameraSetting::NoiseFilter, {value});
}

bool CameraSettings::applyInvertedFilter(bool on)
{
    return apply(CameraSetting::InvertedFilter, {on ? 1 : 0});
}

bool CameraSettings::applyGains(int axis, int proportional, int derivative)
{
    return apply(axis == 0 ? CameraSetting::PanGains : CameraSetting::TiltGains, {proportional, derivative});
}

bool CameraSettings::setAutomatic(int axis, bool on)
{
    return apply(axis == 0 ? CameraSetting::AutomaticPan : CameraSetting::AutomaticTilt, {on ? 1 : 0});
}

std::array<int, 2> CameraSettings::editedGains(int axis) const
{
    if (!editor)
        return {};
    const std::vector<int> values = editor->editedValues(axis == 0 ? CameraSetting::PanGains : CameraSetting::TiltGains);
    if (values.size() < 2)
        return {};
    return {values[0], values[1]};
}

bool CameraSettings::editedReversed(int axis) const
{
    if (!editor)
        return reversed(axis);
    const std::vector<int> values = editor->editedValues(axis == 0 ? CameraSetting::AutomaticPan : CameraSetting::AutomaticTilt);
    return values.size() < 2 ? reversed(axis) : values[1] != 0;
}

void CameraSettings::holdUserAutomatic(int axis)
{
    held = HeldAutomatic{axis, automatic(axis)};
}

std::optional<bool> CameraSettings::heldAutomatic(int axis) const
{
    if (held && held->axis == axis)
        return held->on;
    return std::nullopt;
}

void CameraSettings::monitorUnfrozen()
{
    last.lastMonitorFreeze = false;
    if (editor)
        editor->showMonitorUnfrozen();
}
