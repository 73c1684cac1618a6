#include "linefile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QCoreApplication::translate("LineFile", "a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("LineFile", "a FIFO (a named pipe)");
    if (S_ISCHR(mode))
        return QCoreApplication::translate("LineFile", "a character device");
    if (S_ISBLK(mode))
        return QCoreApplication::translate("LineFile", "a block device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("LineFile", "a socket");
    return QCoreApplication::translate("LineFile", "not a regular file");
}

// The line's bytes, in the caller's array's memory where it has room (no allocation a line).
void setLine(QByteArray *line, const char *bytes, qsizetype length)
{
    line->resize(length);
    std::memcpy(line->data(), bytes, size_t(length));
}

QString grouped(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

} // namespace

QString notARegularFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return kindOf(info.st_mode);
}

QString sizeText(qint64 bytes)
{
    const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    if (unit < 0)
        return QCoreApplication::translate("LineFile", "%1 bytes").arg(grouped(bytes));
    return QCoreApplication::translate("LineFile", "%1 bytes (%2 %3)")
        .arg(grouped(bytes))
        .arg(value, 0, 'f', 1)
        .arg(QLatin1String(units[unit]));
}

int openRegularFile(const QString &path, qint64 maximumSize, const QString &what, QString *error, qint64 *size)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device or a FIFO may block or act on it.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    QString kind = kindOf(info.st_mode);
    if (!kind.isEmpty())
        return refuse(QCoreApplication::translate("LineFile", "it is %1, not a file").arg(kind));
    // Non-blocking, in case the name was changed to a FIFO in between; checked again once open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(fd, &info) != 0 || !(kind = kindOf(info.st_mode)).isEmpty()) {
        ::close(fd);
        if (kind.isEmpty())
            kind = QCoreApplication::translate("LineFile", "not a regular file");
        return refuse(QCoreApplication::translate("LineFile", "it is %1, not a file").arg(kind));
    }
    if (info.st_size > maximumSize) {
        ::close(fd);
        return refuse(QCoreApplication::translate("LineFile", "the file has %1, more than the %2 %3 may have")
                          .arg(sizeText(info.st_size), sizeText(maximumSize), what));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = info.st_size;
    return fd;
}

LineFile::~LineFile()
{
    if (owned && fd >= 0)
        ::close(fd);
}

bool LineFile::open(const QString &path, qint64 maximumSize, qsizetype maximumLine, const QString &what,
                    QString *error)
{
    qint64 size = 0;
    const int opened = openRegularFile(path, maximumSize, what, error, &size);
    if (opened < 0)
        return false;
    openDescriptor(opened, size, maximumLine);
    owned = true;
    return true;
}

void LineFile::openDescriptor(int descriptor, qint64 size, qsizetype maximumLine)
{
    fd = descriptor;
    owned = false;
    fileSize = size;
    lineLimit = maximumLine;
    buffer.resize(std::min(chunkSize, maximumLine + 2)); // grows for a longer line, up to the limit
    start = end = 0;
    atEnd = false;
    lines = 0;
    consumed = 0;
    failure.clear();
}

// Moves what is unread to the front and reads more behind it; false at the end or on a failure.
bool LineFile::refill()
{
    if (atEnd)
        return false;
    if (start > 0) {
        std::memmove(buffer.data(), buffer.constData() + start, size_t(end - start));
        end -= start;
        start = 0;
    }
    if (end == buffer.size()) // a line longer than the buffer, but within the limit
        buffer.resize(std::min(buffer.size() * 2, lineLimit + 2));
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + end, size_t(buffer.size() - end));
        if (got > 0) {
            end += got;
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
        atEnd = true;
        return false;
    }
}

LineFile::Result LineFile::next(QByteArray *line)
{
    qsizetype searched = start;
    for (;;) {
        const char *found = static_cast<const char *>(
            std::memchr(buffer.constData() + searched, '\n', size_t(end - searched)));
        if (found) {
            const qsizetype stop = found - buffer.constData();
            qsizetype length = stop - start;
            if (length > lineLimit + 1 || (length == lineLimit + 1 && buffer.at(stop - 1) != '\r')) {
                ++lines;
                return TooLong;
            }
            if (length > 0 && buffer.at(stop - 1) == '\r')
                --length;
            setLine(line, buffer.constData() + start, length);
            consumed += stop + 1 - start;
            start = stop + 1;
            ++lines;
            return Line;
        }
        if (end - start > lineLimit + 1) {
            ++lines;
            return TooLong;
        }
        searched = end;
        const qsizetype before = start;
        if (!refill()) {
            if (!failure.isEmpty())
                return Failed;
            if (end == start)
                return End;
            setLine(line, buffer.constData() + start, end - start);
            consumed += end - start;
            start = end;
            ++lines;
            return Torn;
        }
        searched -= before - start; // the buffer's contents moved to its front
    }
}
