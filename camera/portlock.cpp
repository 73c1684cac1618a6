#include "portlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The name of the program a process runs, as QLockFile writes and compares it: the file name of
// its executable. Empty when it cannot be read (another user's process, or no such process).
QString programOf(qint64 pid)
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return QFileInfo(path).fileName();
}

bool flockNow(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

QByteArray readUpTo(int fd, qsizetype limit)
{
    QByteArray content(limit, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < limit) {
        const ssize_t n = ::pread(fd, content.data() + size, size_t(limit - size), off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += n;
    }
    content.truncate(size);
    return content;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Puts the temporary file in place under `path`, failing with EEXIST when a file is there.
bool linkIntoPlace(const QByteArray &temporary, const QByteArray &path)
{
    if (::link(temporary.constData(), path.constData()) == 0)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return false;
    // A file system without hard links: a rename that never replaces does the same.
    return ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0;
}

// Deletes the lock file at `path` if it is still the stale one: it is opened and flock()ed first,
// so a lock another program has made in its place meanwhile (and holds the flock of) is left alone.
void removeStale(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat current {};
    if (flockNow(fd) && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &current) == 0
        && opened.st_dev == current.st_dev && opened.st_ino == current.st_ino
        && PortLockFile::isStale(readUpTo(fd, 4096)))
        ::unlink(path.constData());
    ::close(fd);
}
} // namespace

QByteArray PortLockFile::contents()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programOf(pid).toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
}

bool PortLockFile::isStale(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return false; // not a lock this program can judge: it stays
    const QString program = QString::fromUtf8(lines.value(1));
    const QString host = QString::fromUtf8(lines.value(2));
    const QByteArray hostId = lines.value(3);
    const QByteArray bootId = lines.value(4);
    bool sameHost = host.isEmpty() || host == QSysInfo::machineHostName();
    const QByteArray ourHostId = QSysInfo::machineUniqueId();
    if (!hostId.isEmpty() && !ourHostId.isEmpty())
        sameHost = hostId == ourHostId;
    if (!sameHost)
        return false; // its process may run on the machine that wrote it
    if (!bootId.isEmpty() && bootId != QSysInfo::bootUniqueId())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // The pid runs another program by now.
    const QString running = programOf(pid);
    return !program.isEmpty() && !running.isEmpty() && running != QFileInfo(program).fileName();
}

PortLockFile::~PortLockFile()
{
    unlock();
}

bool PortLockFile::tryLock(const QString &path)
{
    unlock();
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    // A temporary name of this process and this call, so threads of one process don't share it;
    // short, since the lock's own name may be as long as a file name can be.
    static std::atomic<unsigned> calls{0};
    const QByteArray temporary = QFile::encodeName(
        info.absolutePath()
        + QStringLiteral("/.LCK.%1.%2").arg(QCoreApplication::applicationPid()).arg(calls++));
    const QByteArray content = contents();
    // Two tries: the second after a stale lock has been removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::unlink(temporary.constData()); // left by a killed earlier process of this pid
        const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (file < 0)
            return false;
        // The flock is held from before the file is in place, so nobody takes it for stale and
        // deletes it between the link and this lock.
        const bool placed = flockNow(file) && writeAll(file, content) && linkIntoPlace(temporary, target);
        const int error = errno;
        ::unlink(temporary.constData());
        if (placed) {
            fd = file;
            heldPath = target;
            return true;
        }
        ::close(file);
        if (error != EEXIST)
            return false;
        const int existing = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (existing < 0) {
            if (errno == ENOENT)
                continue; // let go of meanwhile
            return false;
        }
        const bool stale = isStale(readUpTo(existing, 4096));
        ::close(existing);
        if (!stale)
            return false;
        removeStale(target);
    }
    return false;
}

void PortLockFile::unlock()
{
    if (fd < 0)
        return;
    ::unlink(heldPath.constData());
    ::close(fd);
    fd = -1;
    heldPath.clear();
}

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
    return file.tryLock(path);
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
    file.unlock();
}
