#pragma once
// The window's one settings file, for what it keeps between runs (the last port it connected to,
// its geometry, the file dialogs' folder): $XDG_CONFIG_HOME/TrakeyeGUI/TrakeyeGUI.ini on Linux.

#include <QSettings>

#include <memory>

inline std::unique_ptr<QSettings> newAppSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"),
                                       QStringLiteral("TrakeyeGUI"));
}
