#include "portlock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>

#include <sys/file.h>

DeviceLock::DeviceLock() = default;

DeviceLock::~DeviceLock() = default;

QString DeviceLock::systemLocation(const QString &portName)
{
    const bool isPath = portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../"));
    return isPath ? portName : QStringLiteral("/dev/") + portName;
}

QString DeviceLock::lockFileName(const QString &portName)
{
    const QString location = systemLocation(portName);
    QString name = location.startsWith(QLatin1String("/dev/")) ? location.mid(5) : location;
    return QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QStringList DeviceLock::lockFolders()
{
    return {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

QString DeviceLock::lockFilePath(const QString &portName)
{
    // The first readable folder that holds the file already or that may be written.
    const QString name = lockFileName(portName);
    for (const QString &folder : lockFolders()) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo info(folder);
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return QString();
}

QString DeviceLock::devicePath(const QString &portName)
{
    return QFileInfo(systemLocation(portName)).canonicalFilePath();
}

bool DeviceLock::lockDevice(const QString &portName)
{
    release();
    const QString device = devicePath(portName);
    if (device.isEmpty() || lockFileName(device) == lockFileName(portName))
        return true; // nothing to open, or the name's own lock is the device's
    const QString path = lockFilePath(device);
    if (path.isEmpty())
        return true; // no lock folder on this system: the descriptor's lock still holds
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a lock whose process has gone is stale, however old it is
    if (!lock->tryLock())
        return false;
    file = std::move(lock);
    return true;
}

bool DeviceLock::lockDescriptor(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void DeviceLock::release()
{
    file.reset();
}
