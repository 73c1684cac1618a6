#pragma once
// GainPresetBar: the row of the tuning workbench that keeps gain presets. The name box lists the
// kept presets (and takes a new name); Save keeps the gains the Options page shows under that
// name, Apply hands a preset's gains back for the Options page to apply, Delete forgets it.

#include "gainpresets.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

class GainPresetBar : public QWidget
{
    Q_OBJECT
public:
    // `currentGains` reads the gains to keep when Save is pressed.
    GainPresetBar(std::function<ServoGains()> currentGains, QWidget *parent = nullptr);

    QString presetName() const;
    void setPresetName(const QString &name);
    void save();
    void apply();
    void remove();
    // Asks for a name (proposing `name`) and keeps `gains` under it.
    void saveAs(const ServoGains &gains, const QString &name);

signals:
    void applyRequested(const ServoGains &gains);

private:
    void fill();

    std::function<ServoGains()> currentGains;
    QComboBox *nameBox;
    QPushButton *saveButton, *applyButton, *deleteButton;
};
