#include "console.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <deque>
#include <stdio_ext.h>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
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

bool flushEveryLine = false; // standard output is watched: a terminal, or --line-buffered
bool traceShown = false;     // startTrace() was called
constexpr qint64 timelyFlushMs = 200;
QElapsedTimer sinceFlush;

// Ctrl-C and SIGTERM: the handler hands the signal to a watcher thread through a pipe, as nothing
// but a write is safe in a handler; the watcher flushes standard output and ends the program by
// the signal. A second signal ends it at once (a reader that blocks the flush).
int interruptPipe[2] = {-1, -1};
std::atomic<int> interrupts{0};

void onInterrupt(int signal)
{
    if (interrupts.fetch_add(1) > 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(interruptPipe[1], &number, 1) != 1) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void watchInterrupts()
{
    unsigned char number = 0;
    while (::read(interruptPipe[0], &number, 1) != 1) {
        if (errno != EINTR)
            return;
    }
    std::fflush(stdout);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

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
    // Without a trace (set on this, the main thread) there is nothing to wait for: no lock a line.
    if (!traceShown)
        return;
    QMutexLocker traceLock(&traceMutex);
    if (traceWriter.joinable())
        waitForTraceWritten(traceLock);
}

} // namespace

void setUpOutput(bool lineBuffered)
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    flushEveryLine = lineBuffered || isatty(STDOUT_FILENO) == 1;
    sinceFlush.start();
    if (::pipe(interruptPipe) != 0)
        return; // the signals keep their default: unflushed output is lost on Ctrl-C
    std::thread(watchInterrupts).detach();
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool out(const QByteArray &bytes)
{
    waitForTrace();
    if (bytes.isEmpty())
        return noteOutput(!std::ferror(stdout));
    return noteOutput(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()));
}

bool outLine(const QByteArray &line)
{
    waitForTrace();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    const bool written = noteOutput(std::fputc('\n', stdout) != EOF && !std::ferror(stdout));
    // With the trace on, each result stands between the bytes that led to it and the next ones.
    return traceShown ? flushOut() && written : written;
}

bool outLiveLine(const QByteArray &line, bool timely)
{
    const bool written = outLine(line);
    if (flushEveryLine || (timely && sinceFlush.isValid() && sinceFlush.elapsed() >= timelyFlushMs))
        return flushOut() && written;
    return written;
}

bool flushOut()
{
    sinceFlush.start();
    return noteOutput(std::fflush(stdout) == 0 && !std::ferror(stdout));
}

int outputError()
{
    flushOut();
    return outputErrno;
}

void dropInterruptedOutput()
{
    if (outputErrno != EINTR) {
        // The packets still buffered go out as far as a pipe takes them without waiting; a file
        // or a terminal takes them at once anyway.
        const int fd = fileno(stdout);
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
            return;
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const bool flushed = std::fflush(stdout) == 0;
        fcntl(fd, F_SETFL, flags);
        if (flushed)
            return;
    }
    __fpurge(stdout);
    std::clearerr(stdout);
    outputErrno = 0;
}

void message(const QString &text)
{
    waitForTrace();
    std::fflush(stdout); // after the results that led to it, also where both streams are one
    QMutexLocker lock(&errorMutex);
    breakLines();
    writeError("trakeye: " + text.toUtf8() + "\n");
}

void error(const QByteArray &bytes)
{
    waitForTrace();
    std::fflush(stdout);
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
    traceShown = true;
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

} // namespace console
