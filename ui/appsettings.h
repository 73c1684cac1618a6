#pragma once
// The window's one settings file, for what it keeps between runs (the last port it connected to,
// its geometry, the file dialogs' folder): $XDG_CONFIG_HOME/TrakeyeGUI/TrakeyeGUI.ini on Linux.
// The caller owns the object.

#include <QSettings>

inline QSettings *newAppSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"),
                         QStringLiteral("TrakeyeGUI"));
}
