// The pieces of the settings table: value controls, remembered values and remembered radio pairs.

#include "settingstable.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QSpinBox>

int ValueControl::value() const
{
    return spinBox ? spinBox->value() : slider->value();
}

void ValueControl::setValue(int value) const
{
    if (spinBox)
        spinBox->setValue(value);
    else
        slider->setValue(value);
}

std::vector<int> RememberedValues::values() const
{
    std::vector<int> result;
    for (const int *value : remembered)
        result.push_back(*value);
    return result;
}

void RememberedValues::show() const
{
    setControls(values());
}

void RememberedValues::take() const
{
    for (size_t i = 0; i < controls.size(); ++i)
        *remembered[i] = controls[i].value();
}

void RememberedValues::setControls(const std::vector<int> &values) const
{
    for (size_t i = 0; i < controls.size() && i < values.size(); ++i)
        controls[i].setValue(values[i]);
}

void RememberedValues::restore(const std::vector<int> &values) const
{
    setControls(values);
    take();
}

// Sets both check states, whatever they are: an auto-exclusive button cannot be unchecked while
// it is the checked one, so exclusivity is off while the states are set.
static void setPairStates(QAbstractButton *first, QAbstractButton *second, bool firstChecked, bool secondChecked)
{
    const bool firstExclusive = first->autoExclusive(), secondExclusive = second->autoExclusive();
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(firstChecked);
    second->setChecked(secondChecked);
    first->setAutoExclusive(firstExclusive);
    second->setAutoExclusive(secondExclusive);
}

void RememberedPair::show() const
{
    setPairStates(first, second, *firstRemembered, *secondRemembered);
}

void RememberedPair::take() const
{
    *firstRemembered = first->isChecked();
    *secondRemembered = second->isChecked();
}

void RememberedPair::restore(std::pair<bool, bool> states) const
{
    *firstRemembered = states.first;
    *secondRemembered = states.second;
    show();
}
