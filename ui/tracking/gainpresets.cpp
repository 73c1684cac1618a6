/*
 * Stores each preset as one settings key under a common group, with its four gains as a list.
 * Names are trimmed and percent-encoded on the way in and decoded by names(). Every call opens the
 * settings anew, so no state is held between calls.
 */
#include "gainpresets.h"

#include "appsettings.h"

#include <QUrl>

namespace {
const QString group = QStringLiteral("gainPresets");

// A preset's name becomes one key: percent-encoded, so '/' and '\' make no subgroups.
QString keyOf(const QString &name)
{
    // "a/b" becomes "a%2Fb", and " slow " and "slow" share one key.
    return QString::fromLatin1(QUrl::toPercentEncoding(name.trimmed()));
}
} // namespace

namespace GainPresets {

QStringList names()
{
    const auto settings = newAppSettings();
    settings->beginGroup(group);
    QStringList result;
    for (const QString &key : settings->childKeys())
        result << QUrl::fromPercentEncoding(key.toLatin1());
    // Sorted after decoding, since the keys' own order is that of the encoded text.
    result.sort(Qt::CaseInsensitive);
    return result;
}

bool load(const QString &name, ServoGains *gains)
{
    const auto settings = newAppSettings();
    const QList<QVariant> values = settings->value(group + QLatin1Char('/') + keyOf(name)).toList();
    // A missing key gives an empty list and ends here too.
    if (values.size() != 4)
        return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = values[i].toInt(&ok);
        if (!ok)
            return false;
    }
    *gains = {numbers[0], numbers[1], numbers[2], numbers[3]};
    // Reached only when all four values were numbers, so the caller never gets half a preset.
    return true;
}

bool save(const QString &name, const ServoGains &gains)
{
    if (name.trimmed().isEmpty())
        return false;
    const auto settings = newAppSettings();
    settings->setValue(group + QLatin1Char('/') + keyOf(name),
                       QList<QVariant>{gains.panProportional, gains.panDerivative, gains.tiltProportional,
                                       gains.tiltDerivative});
    // Written out now, so that status() reports a failed write to the caller.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void remove(const QString &name)
{
    newAppSettings()->remove(group + QLatin1Char('/') + keyOf(name));
}

} // namespace GainPresets
