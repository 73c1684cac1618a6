#include "windowsettings.h"

#include "appsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

bool kept = false;

const char geometryKey[] = "window/geometry";
const char folderKey[] = "window/fileDialogFolder";
const char recordingKey[] = "tracking/lastRecording";
const char verifyKey[] = "disk/verifyDownloads";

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
    const QByteArray geometry = newAppSettings()->value(geometryKey).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveGeometry(const QByteArray &geometry)
{
    if (kept)
        newAppSettings()->setValue(geometryKey, geometry);
}

QString fileDialogFolder(const QString &fallback)
{
    // A missing fallback (no Documents folder on a fresh account) would show up in the dialog as
    // a file name to open.
    const QString start = QFileInfo(fallback).isDir() ? fallback : QDir::homePath();
    if (!kept)
        return start;
    const QString folder = newAppSettings()->value(folderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : start;
}

void rememberFileDialogFolder(const QString &fileName)
{
    if (kept && !fileName.isEmpty())
        newAppSettings()->setValue(folderKey, QFileInfo(fileName).absolutePath());
}

QString lastRecording()
{
    return kept ? newAppSettings()->value(recordingKey).toString() : QString();
}

void rememberLastRecording(const QString &fileName)
{
    if (kept && !fileName.isEmpty())
        newAppSettings()->setValue(recordingKey, QFileInfo(fileName).absoluteFilePath());
}

bool verifyDownloads()
{
    return kept && newAppSettings()->value(verifyKey, false).toBool();
}

void rememberVerifyDownloads(bool on)
{
    if (kept)
        newAppSettings()->setValue(verifyKey, on);
}

} // namespace WindowSettings
