#include "windowsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace {

bool kept = false;

const char geometryKey[] = "window/geometry";
const char folderKey[] = "window/fileDialogFolder";

// The program's settings file, shared with the other settings the window keeps.
struct SettingsFile : QSettings {
    SettingsFile()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"),
                    QStringLiteral("TrakeyeGUI"))
    {
    }
};

} // namespace

namespace WindowSettings {

void keepBetweenRuns(bool keep)
{
    kept = keep;
}

bool restoreGeometry(QWidget *window)
{
    if (!kept)
        return false;
    const QByteArray geometry = SettingsFile().value(geometryKey).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveGeometry(const QWidget *window)
{
    if (kept)
        SettingsFile().setValue(geometryKey, window->saveGeometry());
}

QString fileDialogFolder(const QString &fallback)
{
    if (!kept)
        return fallback;
    const QString folder = SettingsFile().value(folderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

void rememberFileDialogFolder(const QString &fileName)
{
    if (kept && !fileName.isEmpty())
        SettingsFile().setValue(folderKey, QFileInfo(fileName).absolutePath());
}

} // namespace WindowSettings
