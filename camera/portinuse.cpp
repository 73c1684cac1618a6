#include "portinuse.h"

#include "portlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// A running process's name, or empty when no such process runs.
QString processName(qint64 pid)
{
    if (pid <= 0 || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
        return QString();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

PortHolder holderOf(qint64 pid)
{
    const QString name = processName(pid);
    return name.isEmpty() ? PortHolder() : PortHolder{name, pid};
}

// The live process a lock file names: Qt writes the pid on the first line, UUCP programs write it
// as ASCII digits (possibly padded), older ones as a binary int.
PortHolder lockHolder(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PortHolder();
    const QByteArray content = file.read(128);
    bool ok = false;
    qint64 pid = content.split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok && content.size() == 4)
        pid = *reinterpret_cast<const qint32 *>(content.constData());
    return holderOf(pid);
}

// A process of this user with the device open.
PortHolder openerOf(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return PortHolder();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 number = pid.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == target)
                return holderOf(number);
        }
    }
    return PortHolder();
}

} // namespace

QString portDevicePath(const QString &portName)
{
    const QString device = DeviceLock::devicePath(portName);
    return device.isEmpty() ? DeviceLock::systemLocation(portName) : device;
}

PortHolder findPortHolder(const QString &portName)
{
    const QString device = portDevicePath(portName);
    const QStringList folders = DeviceLock::lockFolders();
    for (const QString &name : {DeviceLock::lockFileName(portName), DeviceLock::lockFileName(device)}) {
        for (const QString &folder : folders) {
            const PortHolder holder = lockHolder(folder + QLatin1Char('/') + name);
            if (holder.pid != 0)
                return holder;
        }
    }
    return openerOf(device);
}

QString portHolder(const QString &portName)
{
    const PortHolder holder = findPortHolder(portName);
    if (holder.pid == 0)
        return QString();
    return QCoreApplication::translate("MainWindow", "%1 (process %2)").arg(holder.name).arg(holder.pid);
}

bool portAccessible(const QString &portName)
{
    return ::access(QFile::encodeName(portDevicePath(portName)).constData(), R_OK | W_OK) == 0;
}
