#pragma once
// The Options page as data. Every camera setting there is one SettingRow: the slot it belongs to,
// its shape (how the controls are kept in step with the camera), its error title, how its
// operation is started with its arguments read from the controls, and what it mirrors. The
// remembered values (what the camera last accepted) and the control defaults are data too, so
// that the control reset and the shapes read the same table. OptionsPage builds the table once
// (optionspage_table.cpp) and runs a row with the routine of its shape (optionspage.cpp). A row
// names its slot by pointer, so a row for a slot that does not exist fails to compile.

#include <QFuture>

#include <deque>
#include <functional>
#include <vector>

class OptionsPage;
class QAbstractButton;
class QAbstractSlider;
class QGroupBox;
class QSpinBox;

// A control with an int value: a spin box, a slider or a dial.
class ValueControl
{
public:
    ValueControl(QSpinBox *box) : spinBox(box) {}
    ValueControl(QAbstractSlider *slider) : slider(slider) {}
    int value() const;
    void setValue(int value) const;
    QSpinBox *box() const { return spinBox; }
    QAbstractSlider *dial() const { return slider; } // a slider or a dial

private:
    QSpinBox *spinBox = nullptr;
    QAbstractSlider *slider = nullptr;
};

// A group of value controls mirrored by remembered values, one int each.
struct RememberedValues {
    std::vector<ValueControl> controls;
    std::vector<int *> remembered;
    std::vector<int> initial; // set by the control reset
    bool onWake = false;      // also reset when the camera wakes from sleep
    QAbstractButton *apply = nullptr; // the Apply button that sends the controls' values, if any

    std::vector<int> values() const;                  // the remembered values
    void show() const;                                // remembered values into the controls
    void take() const;                                // the controls' values into the remembered values
    void setControls(const std::vector<int> &values) const;
    void restore(const std::vector<int> &values) const; // into the controls and the remembered values
};

// Two auto-exclusive radio buttons mirrored by their remembered check states.
struct RememberedPair {
    QAbstractButton *first;
    QAbstractButton *second;
    bool *firstRemembered;
    bool *secondRemembered;
    bool firstInitial, secondInitial;

    std::pair<bool, bool> values() const { return {*firstRemembered, *secondRemembered}; }
    void show() const;
    void take() const;
    void restore(std::pair<bool, bool> states) const;
};

// The state a check box, radio button or checkable group box gets from the control reset.
struct CheckDefault {
    QAbstractButton *button = nullptr;
    QGroupBox *group = nullptr;
    bool checked;
    bool onWake = false;
    bool *flag = nullptr; // a mode flag that follows the check box
};

using SettingSlot = void (OptionsPage::*)();

enum class SettingShape {
    Value,    // V: value controls with Apply or Reset (and the register read and write)
    Toggle,   // T: a check box
    Group,    // G: a checkable group box
    Pair,     // P: a radio button of a pair
    ReadBack, // R: controls filled from a record the camera fills
};

struct SettingRow {
    SettingSlot slot = nullptr;
    SettingShape shape = SettingShape::Value;
    const char *title = nullptr;    // the error title (translated in the window's context)
    const char *offTitle = nullptr; // the title when isOn() says the control is now off
    std::function<bool()> isOn;
    std::function<QFuture<int>()> start; // runs the operation with its arguments from the controls
    QAbstractButton *button = nullptr;   // Toggle
    QGroupBox *group = nullptr;          // Group
    bool *flag = nullptr;                // Toggle: the mode flag that follows the check box
    const RememberedValues *values = nullptr; // Value, ReadBack
    const RememberedPair *pair = nullptr;     // Pair
    std::vector<int> resetValues;             // Value: a Reset row sets the controls to these first
    std::function<std::vector<int>()> readBack; // ReadBack: the record's values, after success
    std::function<void()> onSuccess;            // an extra step after a successful result
};

// Everything the Options page keeps, built once for the window's form. The deques keep the
// addresses that the rows hold.
struct SettingsTable {
    std::deque<RememberedValues> values;
    std::deque<RememberedPair> pairs;
    std::vector<CheckDefault> checks;
    std::vector<SettingRow> rows;
};
