#include "localport.h"

#include "portlist.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
speed_t speedConstant(int32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

QSerialPort::SerialPortError openErrorCode(int error)
{
    switch (error) {
    case EACCES:
    case EBUSY:
    case EPERM:
    case EAGAIN:
        return QSerialPort::PermissionError;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QSerialPort::DeviceNotFoundError;
    default:
        return QSerialPort::OpenError;
    }
}

const QString lockRefused = QStringLiteral("Permission error while locking the device");
} // namespace

LocalPort::LocalPort() = default;

LocalPort::~LocalPort()
{
    close();
}

bool LocalPort::fail(QSerialPort::SerialPortError code, const QString &text)
{
    close();
    setError(code, text);
    return false;
}

bool LocalPort::open(const QString &name, int32_t baud)
{
    close();
    clearError();
    // Checked at the last moment, not when the list was made: a link whose camera has died may
    // lead to another program's terminal by now.
    if (isStaleVirtualPort(name))
        return fail(QSerialPort::DeviceNotFoundError, QStringLiteral("The virtual camera of this link is no longer running"));
    const QString lockPath = DeviceLock::lockFilePath(name);
    if (!lockPath.isEmpty() && !nameLock.tryLock(lockPath))
        return fail(QSerialPort::PermissionError, lockRefused);
    if (!deviceLock.lockDevice(name))
        return fail(QSerialPort::PermissionError, lockRefused);

    const QByteArray path = QFile::encodeName(DeviceLock::systemLocation(name));
    do {
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return fail(openErrorCode(error), qt_error_string(error));
    }
    // Exclusive use keeps other openers out (root excepted: the flock below covers it).
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const int error = errno;
        return fail(openErrorCode(error), qt_error_string(error));
    }
    if (!DeviceLock::lockDescriptor(fd))
        return fail(QSerialPort::PermissionError, lockRefused);

    struct termios settings {};
    if (::tcgetattr(fd, &settings) != 0) {
        const int error = errno;
        return fail(QSerialPort::UnsupportedOperationError, qt_error_string(error));
    }
    // Raw bytes, reads that return at once with what is there: the reader polls.
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    const speed_t speed = speedConstant(baud);
    if (speed != B0)
        ::cfsetspeed(&settings, speed);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        const int error = errno;
        return fail(QSerialPort::UnsupportedOperationError, qt_error_string(error));
    }
    return true;
}

// The lock files go before the descriptor: while it is open the device keeps its name, so a
// terminal made after the close that gets the same name (pseudo-terminals' numbers are reused at
// once) never finds our lock still there.
void LocalPort::close()
{
    deviceLock.release();
    nameLock.unlock();
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool LocalPort::setBaudRate(int32_t baud)
{
    const speed_t speed = speedConstant(baud);
    struct termios settings {};
    if (fd < 0 || speed == B0 || ::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfsetspeed(&settings, speed);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool LocalPort::configureForCamera()
{
    struct termios settings {};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0)
        return false;
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    // DTR and RTS off where the device has modem lines (a pseudo-terminal has none).
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return true;
}

int LocalPort::queuedOutput() const
{
    int queued = 0;
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}
