/*
 * Turns a card file's bytes into a local copy under the user's runtime directory. save() checks
 * the name, has prepare() create and vet the folder, then passes the bytes to a CardFileWriter. A
 * refusal goes through refuse(), which stores the reason and gives the empty string that callers
 * test for. Nothing is cached, so the folder is checked anew on each save.
 */
#include "downloadfolder.h"

#include "cardfilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace DownloadFolder {

QString path()
{
    // Qt creates the runtime directory private to the user, or gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without this test an empty base would yield "/trakeye-downloads", a folder at the root of
    // the file system.
    if (runtime.isEmpty())
        return QString();
    return QDir::cleanPath(runtime + QStringLiteral("/trakeye-downloads"));
}

bool isPlainFileName(const QString &name)
{
    // save() appends the name to the folder, so "../x" would land beside the folder instead of in
    // it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

namespace {
QString refuse(QString *problem, const QString &reason)
{
    // The pointer may be null: prepare() and save() both default it to that.
    if (problem)
        *problem = reason;
    return QString();
}

QString translated(const char *text)
{
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
    // translation.
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

QString prepare(QString *problem)
{
    const QString folder = path();
    if (folder.isEmpty())
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The system gives this user no runtime directory for the download folder.")));
    // Fails harmlessly when the folder exists; what is there is checked below either way.
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(folder);
    // The link test precedes isDir(), which follows links and would accept one leading to a
    // directory.
    if (info.isSymLink())
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The download folder %1 is a link, so it is not used.")).arg(folder));
    if (!info.isDir())
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The download folder %1 cannot be created.")).arg(folder));
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(::geteuid()))
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The download folder %1 belongs to another user, so it is not used.")).arg(folder));
#endif
    const QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // A single shared bit is enough to refuse: mode 0710 fails on the group's execute bit, 0700
    // passes.
    if (info.permissions() & shared)
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The download folder %1 is open to other users, so it is not used.")).arg(folder));
    return folder;
}

QString save(const QString &name, const QByteArray &bytes, QString *problem)
{
    if (!isPlainFileName(name))
        return refuse(problem, translated(QT_TRANSLATE_NOOP("MainWindow", "The card file's name \"%1\" is not a plain file name.")).arg(name));
    const QString folder = prepare(problem);
    // prepare() has already put its reason in `problem`, so it is not overwritten here.
    if (folder.isEmpty())
        return QString();
    const QString target = QDir::cleanPath(folder + QDir::separator() + name);

    // Written whole or not at all, replacing a link at the name (cardfilewriter.h).
    CardFileWriter file(target);
    QString reason;
    if (!file.open(&reason, true))
        return refuse(problem, reason);
    CardFileWriter::sink(&file, reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
    if (!file.finish(true, &reason))
        return refuse(problem, reason);
    return target;
}

} // namespace DownloadFolder
