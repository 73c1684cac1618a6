#include "console.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <cerrno>
#include <deque>
#include <stdio_ext.h>
#include <thread>
#include <utility>

#include <unistd.h>

namespace console {
namespace {

QMutex errorMutex;           // everything written to standard error
bool traceLineOpen = false;  // a trace line has been started and not yet ended
Direction traceDirection = Direction::Sent;
bool traceAtLineStart = true; // no byte yet on the current trace line
bool progressShown = false;
int outputErrno = 0;          // the first error of standard output, 0 while it works

// The trace queue between the port's trace handler and the trace writer.
constexpr qsizetype traceQueueLimit = 1 << 20; // bytes waiting at most
QMutex traceMutex;
QWaitCondition traceChanged;
std::deque<std::pair<Direction, QByteArray>> traceQueue;
qsizetype traceQueued = 0;  // bytes in the queue
bool traceWriting = false;  // the writer holds bytes it took from the queue
bool traceStopping = false;
quint64 droppedBytes = 0;   // dropped in all
quint64 droppedUnreported = 0;
std::thread traceWriter;

bool noteOutput(bool ok)
{
    if (!ok && outputErrno == 0)
        outputErrno = errno ? errno : EIO;
    return ok;
}

void writeError(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Called with errorMutex held: makes standard error start a fresh line.
void breakLines()
{
    if (traceLineOpen) {
        writeError("\n");
        traceLineOpen = false;
        traceAtLineStart = true;
    }
    if (progressShown) {
        writeError("\r\033[K");
        progressShown = false;
    }
}

// Called by the writer with errorMutex held.
void writeTrace(Direction direction, const QByteArray &bytes)
{
    if (progressShown) {
        writeError("\r\033[K");
        progressShown = false;
    }
    QByteArray text;
    text.reserve(bytes.size() * 2 + 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (traceLineOpen && traceDirection != direction) {
            text += '\n';
            traceLineOpen = false;
        }
        if (!traceLineOpen) {
            text += direction == Direction::Sent ? "> " : "< ";
            traceLineOpen = true;
            traceDirection = direction;
            traceAtLineStart = true;
        }
        bool endsLine = false;
        if (byte == '\r') {
            text += "\\r";
            endsLine = true;
        } else if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += char(byte);
            // The camera's prompt is a ':' at the start of a line with no CR after it.
            endsLine = byte == ':' && traceAtLineStart && direction == Direction::Received;
        } else {
            text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        }
        traceAtLineStart = false;
        if (endsLine) {
            text += '\n';
            traceLineOpen = false;
        }
    }
    writeError(text);
}


// Waits, with traceMutex held by `lock`, until the writer has written everything queued.
void waitForTraceWritten(QMutexLocker<QMutex> &lock)
{
    while (!traceQueue.empty() || traceWriting)
        traceChanged.wait(lock.mutex());
}

void traceWriterLoop()
{
    QMutexLocker lock(&traceMutex);
    for (;;) {
        while (traceQueue.empty() && !traceStopping)
            traceChanged.wait(&traceMutex);
        if (traceQueue.empty())
            return;
        std::pair<Direction, QByteArray> chunk = std::move(traceQueue.front());
        traceQueue.pop_front();
        traceQueued -= chunk.second.size();
        const quint64 dropped = std::exchange(droppedUnreported, 0);
        traceWriting = true;
        lock.unlock();
        {
            QMutexLocker errorLock(&errorMutex);
            if (dropped != 0) {
                breakLines();
                writeError("trakeye: trace: " + QByteArray::number(dropped)
                           + " bytes not shown, standard error did not keep up\n");
            }
            writeTrace(chunk.first, chunk.second);
        }
        lock.relock();
        traceWriting = false;
        traceChanged.wakeAll();
    }
}

// Everything traced so far is written before the caller writes: a result or a message follows
// the bytes that led to it, also when standard output and standard error are one stream.
void waitForTrace()
{
    QMutexLocker traceLock(&traceMutex);
    if (traceWriter.joinable())
        waitForTraceWritten(traceLock);
}

} // namespace

bool out(const QByteArray &bytes)
{
    waitForTrace();
    if (bytes.isEmpty())
        return noteOutput(!std::ferror(stdout));
    return noteOutput(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()));
}

bool outLine(const QByteArray &line)
{
    const bool written = out(line) && out("\n");
    return flushOut() && written;
}

bool flushOut()
{
    return noteOutput(std::fflush(stdout) == 0 && !std::ferror(stdout));
}

int outputError()
{
    flushOut();
    return outputErrno;
}

void dropInterruptedOutput()
{
    if (outputErrno != EINTR)
        return;
    __fpurge(stdout);
    std::clearerr(stdout);
    outputErrno = 0;
}

void message(const QString &text)
{
    waitForTrace();
    QMutexLocker lock(&errorMutex);
    breakLines();
    writeError("trakeye: " + text.toUtf8() + "\n");
}

void error(const QByteArray &bytes)
{
    waitForTrace();
    QMutexLocker lock(&errorMutex);
    breakLines();
    writeError(bytes);
}

bool errorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void progress(const QByteArray &line)
{
    QMutexLocker lock(&errorMutex);
    if (traceLineOpen)
        return;
    writeError("\r" + line + "\033[K");
    progressShown = true;
}

void clearProgress()
{
    QMutexLocker lock(&errorMutex);
    if (progressShown) {
        writeError("\r\033[K");
        progressShown = false;
    }
}

void startTrace()
{
    QMutexLocker lock(&traceMutex);
    if (traceWriter.joinable())
        return;
    traceStopping = false;
    traceWriter = std::thread(traceWriterLoop);
}

void trace(Direction direction, const QByteArray &bytes)
{
    QMutexLocker lock(&traceMutex);
    if (!traceWriter.joinable() || traceStopping)
        return;
    if (traceQueued + bytes.size() > traceQueueLimit) {
        droppedBytes += quint64(bytes.size());
        droppedUnreported += quint64(bytes.size());
        return;
    }
    traceQueue.emplace_back(direction, bytes);
    traceQueued += bytes.size();
    traceChanged.wakeAll();
}

void endTrace()
{
    {
        QMutexLocker lock(&traceMutex);
        if (!traceWriter.joinable())
            return;
        waitForTraceWritten(lock);
        traceStopping = true;
        traceChanged.wakeAll();
    }
    traceWriter.join();
    QMutexLocker lock(&errorMutex);
    if (traceLineOpen) {
        writeError("\n");
        traceLineOpen = false;
    }
    const quint64 dropped = std::exchange(droppedUnreported, 0);
    if (dropped != 0)
        writeError("trakeye: trace: " + QByteArray::number(dropped)
                   + " bytes not shown, standard error did not keep up\n");
}

quint64 traceDropped()
{
    QMutexLocker lock(&traceMutex);
    return droppedBytes;
}

} // namespace console
