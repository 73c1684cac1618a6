#include "console.h"

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>

#include <unistd.h>

namespace console {
namespace {

QMutex errorMutex;           // everything written to standard error
bool traceLineOpen = false;  // a trace line has been started and not yet ended
Direction traceDirection = Direction::Sent;
bool traceAtLineStart = true; // no byte yet on the current trace line
bool progressShown = false;
int outputErrno = 0;          // the first error of standard output, 0 while it works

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

} // namespace

bool out(const QByteArray &bytes)
{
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

void message(const QString &text)
{
    QMutexLocker lock(&errorMutex);
    breakLines();
    writeError("trakeye: " + text.toUtf8() + "\n");
}

void error(const QByteArray &bytes)
{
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

void trace(Direction direction, const QByteArray &bytes)
{
    QMutexLocker lock(&errorMutex);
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

void endTrace()
{
    QMutexLocker lock(&errorMutex);
    if (traceLineOpen) {
        writeError("\n");
        traceLineOpen = false;
    }
}

} // namespace console
