#include "portlist.h"

#include "systemports.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {
// A port's own name: a path's last part, so the digits of its folders ("/run/user/1000/...")
// never count.
QString ownName(const QString &name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The numbered groups of the port dialog, in its order; the first three are USB serial ports.
const QRegularExpression &numberedGroup(int group)
{
    static const QRegularExpression groups[] = {
        QRegularExpression(QStringLiteral("COM\\d")),
        QRegularExpression(QStringLiteral("ttyACM\\d")),
        QRegularExpression(QStringLiteral("ttyUSB\\d")),
        QRegularExpression(QStringLiteral("ttyS\\d")),
    };
    return groups[group];
}
constexpr int numberedGroups = 4;
constexpr int usbGroups = 3;

// The group of a port by its own name: 0..3 the numbered ones, 4 "cu.", 5 "tty.", 6 the rest.
int portGroup(const QString &name)
{
    const QString own = ownName(name);
    for (int group = 0; group < numberedGroups; ++group) {
        if (numberedGroup(group).match(own).hasMatch())
            return group;
    }
    if (own.startsWith(QStringLiteral("cu.")))
        return 4;
    return own.startsWith(QStringLiteral("tty.")) ? 5 : 6;
}

// The number of a name in the numbered groups: the value of its own name from its first digit to
// its end, 0 when that tail is not a whole number.
int portNumber(const QString &name)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString own = ownName(name);
    const qsizetype first = own.indexOf(digit);
    if (first < 0)
        return 0;
    bool ok = false;
    const int value = own.mid(first).toInt(&ok, 10);
    return ok ? value : 0;
}

SystemPortLister systemPortLister = systemSerialPortNames;

bool isCharacterDevice(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}
} // namespace

QString virtualPortFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/trakeye-ports");
}

bool isStaleVirtualPort(const QString &path)
{
    const QFileInfo link(path);
    if (!link.isSymLink())
        return false;
    const QString lockPath = link.absolutePath() + QStringLiteral("/.") + link.fileName() + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false; // no lock file: a link the user made
    // Asks whether a write lock could be taken, without taking one.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return !held;
}

QStringList orderPortNames(const QStringList &names)
{
    QList<QStringList> groups(7);
    for (const QString &name : names)
        groups[portGroup(name)].append(name);
    QStringList ordered;
    for (int group = 0; group < 7; ++group) {
        QStringList &members = groups[group];
        if (group < numberedGroups) {
            // Equal numbers: the name enumerated later comes first.
            std::reverse(members.begin(), members.end());
            std::stable_sort(members.begin(), members.end(), [](const QString &a, const QString &b) {
                return portNumber(a) < portNumber(b);
            });
        }
        ordered += members;
    }
    return ordered;
}

void setSystemPortLister(SystemPortLister lister)
{
    systemPortLister = lister ? lister : systemSerialPortNames;
}

QStringList availablePortNames()
{
    QStringList names = systemPortLister();

    // Virtual cameras advertise themselves as links to their pseudo-terminals.
    const QDir folder(virtualPortFolder());
    const QFileInfoList links = folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (link.isSymLink() && isCharacterDevice(link.absoluteFilePath())
            && !isStaleVirtualPort(link.absoluteFilePath()))
            names.append(link.absoluteFilePath());
    }
    return orderPortNames(names);
}

bool isVirtualCameraPort(const QString &name)
{
    const QFileInfo link(name);
    return link.isSymLink() && link.absolutePath() == QDir(virtualPortFolder()).absolutePath();
}

bool isPreferredPort(const QString &name)
{
    return isVirtualCameraPort(name) || portGroup(name) < usbGroups;
}

QStringList preferredPortNames(const QStringList &ordered)
{
    QStringList preferred;
    for (const QString &name : ordered) {
        if (isPreferredPort(name))
            preferred.append(name);
    }
    return preferred;
}

QString preferredPortName(const QStringList &ordered)
{
    return preferredPortNames(ordered).value(0);
}
