#pragma once
// The window's settings file, for what it keeps between runs (the last port it connected to):
// $XDG_CONFIG_HOME/TrakeyeGUI/TrakeyeGUI.conf on Linux.

#include <QSettings>

inline QSettings *newAppSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"),
                         QStringLiteral("TrakeyeGUI"));
}
