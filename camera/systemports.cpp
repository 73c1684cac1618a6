#include "systemports.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// An 8250 driver claims every UART slot it was built for (ttyS0..ttyS31); only a slot with
// hardware behind it reports a port type.
bool uartPresent(const QByteArray &name)
{
    const int fd = ::open(("/dev/" + name).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct serial_struct info {};
    const bool present = ::ioctl(fd, TIOCGSERIAL, &info) != -1 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
}

// The last part of the link `path` points to; empty when it is no link.
QByteArray linkTarget(const QByteArray &path)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(path.constData(), target, sizeof target - 1);
    if (size <= 0)
        return QByteArray();
    const QByteArray whole(target, size);
    return whole.mid(whole.lastIndexOf('/') + 1);
}

bool isRfcomm(const QByteArray &name)
{
    if (!name.startsWith("rfcomm"))
        return false;
    bool ok = false;
    const int number = name.mid(6).toInt(&ok);
    return ok && number >= 0 && number <= 255;
}

// Whether a tty without a parent device is a serial port nonetheless.
bool isParentlessPort(const QByteArray &name)
{
    return isRfcomm(name) || name.startsWith("tnt") || name.startsWith("ttyGS");
}
} // namespace

QStringList systemSerialPortNames()
{
    DIR *folder = ::opendir("/sys/class/tty");
    if (!folder)
        return QStringList();
    std::vector<std::pair<QByteArray, QByteArray>> ports; // device path, name
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        const QByteArray tty = "/sys/class/tty/" + name;
        if (::access((tty + "/device").constData(), F_OK) == 0) {
            if (linkTarget(tty + "/device/driver") == "serial8250" && !uartPresent(name))
                continue;
        } else if (!isParentlessPort(name)) {
            continue; // a console, a pseudo-terminal, a virtual terminal
        }
        char *path = ::realpath(tty.constData(), nullptr);
        ports.emplace_back(path ? QByteArray(path) : tty, name);
        std::free(path);
    }
    ::closedir(folder);
    std::sort(ports.begin(), ports.end());
    QStringList names;
    for (const auto &port : ports)
        names.append(QString::fromLocal8Bit(port.second));
    return names;
}
