#include "windowsettings.h"

#include "appsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace {

bool kept = false;

const char geometryKey[] = "window/geometry";
const char folderKey[] = "window/fileDialogFolder";

std::unique_ptr<QSettings> settingsFile()
{
    return std::unique_ptr<QSettings>(newAppSettings());
}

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
    const QByteArray geometry = settingsFile()->value(geometryKey).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveGeometry(const QWidget *window)
{
    if (kept)
        settingsFile()->setValue(geometryKey, window->saveGeometry());
}

QString fileDialogFolder(const QString &fallback)
{
    if (!kept)
        return fallback;
    const QString folder = settingsFile()->value(folderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

void rememberFileDialogFolder(const QString &fileName)
{
    if (kept && !fileName.isEmpty())
        settingsFile()->setValue(folderKey, QFileInfo(fileName).absolutePath());
}

} // namespace WindowSettings
