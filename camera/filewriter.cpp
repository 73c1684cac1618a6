#include "filewriter.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that come in a burst are gathered for this long before they are written, so a fast
// stream costs a few writes a second rather than one a packet.
constexpr auto gatherTime = std::chrono::milliseconds(100);
constexpr auto checkInterval = std::chrono::seconds(1);
constexpr qsizetype writeAtOnce = 1024 * 1024; // written without waiting out the gather time

QString tooSlowText()
{
    return QStringLiteral("the disk does not keep up with the recording");
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    close();
}

bool FileWriter::open(const QString &path, bool append, QString *error)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int descriptor = ::open(name.constData(), flags, 0644);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        if (error)
            *error = errnoText(errno);
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    filePath = path;
    fd = descriptor;
    device = status.st_dev;
    inode = status.st_ino;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.clear();
        running = true;
        stopping = false;
        failed = false;
        reason.clear();
        bytesWritten = 0;
        bytesQueued = 0;
        pieceEnds.clear();
        wholePieces = 0;
    }
    thread = std::thread([this] { run(); });
    return true;
}

void FileWriter::write(const QByteArray &bytes)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running || failed || stopping)
            return;
        if (queue.size() + bytes.size() > maximumQueued) {
            // The disk does not take the bytes as fast as they come, or a write hangs on it: the
            // file fails now, and the writer thread reports it as soon as it is free.
            failed = true;
            reason = tooSlowText();
            queue.clear();
            wake = true;
        } else {
            wake = queue.isEmpty() || queue.size() + bytes.size() >= writeAtOnce;
            queue += bytes;
            bytesQueued += quint64(bytes.size());
            pieceEnds.push_back(bytesQueued);
        }
    }
    if (wake)
        changed.notify_all();
}

bool FileWriter::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return !failed;
        stopping = true;
    }
    changed.notify_all();
    thread.join();
    ::close(fd);
    fd = -1;
    std::lock_guard<std::mutex> lock(mutex);
    running = false;
    return !failed;
}

bool FileWriter::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running && !failed;
}

bool FileWriter::hasFailed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

QString FileWriter::failure() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return reason;
}

quint64 FileWriter::written() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return bytesWritten;
}

quint64 FileWriter::piecesWritten() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return wholePieces;
}

void FileWriter::run()
{
    using Clock = std::chrono::steady_clock;
    auto lastCheck = Clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait_until(lock, lastCheck + checkInterval,
                           [this] { return stopping || failed || !queue.isEmpty(); });
        if (!queue.isEmpty() && !stopping && !failed && queue.size() < writeAtOnce) {
            // Let a burst gather, unless it grows large or the file is being closed.
            changed.wait_for(lock, gatherTime, [this] { return stopping || failed || queue.size() >= writeAtOnce; });
        }
        if (failed) {
            // Failed by write() for a queue grown too long.
            lock.unlock();
            report();
            return;
        }
        QByteArray bytes;
        bytes.swap(queue);
        const bool last = stopping;
        lock.unlock();
        if (!bytes.isEmpty() && !writeOut(bytes))
            return;
        if (!bytes.isEmpty() || Clock::now() - lastCheck >= checkInterval) {
            lastCheck = Clock::now();
            if (!stillThere())
                return;
        }
        if (last)
            return;
        lock.lock();
    }
}

bool FileWriter::writeOut(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(errnoText(errno));
            return false;
        }
        done += n;
        std::unique_lock<std::mutex> lock(mutex);
        bytesWritten += quint64(n);
        while (!pieceEnds.empty() && pieceEnds.front() <= bytesWritten) {
            pieceEnds.pop_front();
            ++wholePieces;
        }
        if (failed) {
            // write() failed the file while this write waited for the disk.
            lock.unlock();
            report();
            return false;
        }
    }
    return true;
}

// A file whose folder was removed or renamed takes writes without an error, into a file that
// nobody will find; so the path must still lead to the file that was opened.
bool FileWriter::stillThere()
{
    struct stat status {};
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0
        || status.st_dev != device || status.st_ino != inode) {
        fail(QStringLiteral("the file or its folder was removed or renamed"));
        return false;
    }
    return true;
}

void FileWriter::fail(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed) { // the first failure is the one reported
            failed = true;
            reason = text;
        }
        queue.clear();
    }
    report();
}

void FileWriter::report()
{
    if (!failureHandler)
        return;
    QString text;
    {
        std::lock_guard<std::mutex> lock(mutex);
        text = reason;
    }
    failureHandler(text);
}
