#include "downloadfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace DownloadFolder {

QString path()
{
    // Qt creates the runtime directory private to the user, or gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    return QDir::cleanPath(runtime + QStringLiteral("/trakeye-downloads"));
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString prepare()
{
    const QString folder = path();
    if (folder.isEmpty())
        return QString();
    // Fails harmlessly when the folder exists; what is there is checked below either way.
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return QString();
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(::geteuid()))
        return QString();
#endif
    const QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    if (info.permissions() & shared)
        return QString();
    return folder;
}

QString save(const QString &name, const QByteArray &bytes)
{
    if (!isPlainFileName(name))
        return QString();
    const QString folder = prepare();
    if (folder.isEmpty())
        return QString();
    const QString target = QDir::cleanPath(folder + QDir::separator() + name);

    // QSaveFile would write through a link to wherever it points; the copy replaces the link.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        return QString();

    // The bytes go to a temporary file beside the target, which replaces the target only when
    // every byte is written; on failure the temporary file is removed.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool written = file.write(bytes) == bytes.size();
    if (!written)
        file.cancelWriting();
    if (!file.commit() || !written)
        return QString();
    return target;
}

} // namespace DownloadFolder
