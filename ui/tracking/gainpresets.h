#pragma once
// GainPresets: named pairs of pan and tilt gains (proportional and derivative each), kept in the
// program's settings file under [gainPresets], so a tuning found once can be applied again.

#include <QList>
#include <QString>
#include <QStringList>

struct ServoGains {
    int panProportional = 0, panDerivative = 0, tiltProportional = 0, tiltDerivative = 0;
    bool operator==(const ServoGains &other) const
    {
        return panProportional == other.panProportional && panDerivative == other.panDerivative
               && tiltProportional == other.tiltProportional && tiltDerivative == other.tiltDerivative;
    }
};

namespace GainPresets {

QStringList names(); // sorted, as QSettings lists them
// False when no preset has that name (the gains are then left as they were).
bool load(const QString &name, ServoGains *gains);
// A name already kept is overwritten; an empty name (or one of blanks) is not kept.
bool save(const QString &name, const ServoGains &gains);
void remove(const QString &name);

} // namespace GainPresets
