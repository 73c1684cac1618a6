// The protocol core: time budget, reply reader, acknowledgement, prompt, message and error
// checks, the resynchronisation step and the three command shapes.

#include "trakeye.h"

#include "replyparse.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// An "ERR" line is identified by the signed sum of all its bytes.
struct ErrorSum { int sum; int code; };
const ErrorSum errorSums[] = {
    {1141, -27}, {1456, -12}, {1679, -16}, {1706, -26}, {1707, -17}, {1730, -22}, {1872, -15},
    {1910, -18}, {2148, -23}, {2168, -25}, {2219, -19}, {2226, -21}, {2228, -20}, {2237, -10},
    {2263, -23}, {2368, -13}, {2464, -24}, {2534, -11}, {2609, -14},
};

const uint32_t idleTimeoutMs = 750;
const int idleAttempts = 4;
} // namespace

int trakeyeErrorForSum(int sum)
{
    for (const ErrorSum &entry : errorSums) {
        if (entry.sum == sum)
            return entry.code;
    }
    return TRAKEYE_UNEXPECTED_REPLY;
}

Trakeye::Trakeye() = default;

void Trakeye::fail(int code)
{
    throw Failure{code};
}

// The budget starts when the operation first reads the clock: when it first has to wait for
// bytes, or after its first few kilobytes. Until then every byte it wanted was already waiting,
// so no time was spent waiting on the camera, and a reply that is all there (a stream packet)
// costs no clock reading.
void Trakeye::setReadTimeout(uint32_t milliseconds)
{
    readTimeoutMs = milliseconds;
    readStartPending = true;
    silenceLimitMs = 0;
    bytesSinceClock = 0;
}

void Trakeye::limitSilence(uint32_t milliseconds)
{
    silenceLimitMs = milliseconds;
}

// Sleeps until bytes wait. Fails with -9 once the budget is used up, once the camera has been
// silent for the silence limit, or at once when the port can deliver nothing more.
void Trakeye::awaitBytes()
{
    const uint32_t silenceStart = link.milliseconds();
    if (readStartPending) {
        readStartPending = false;
        readStartMs = silenceStart;
    }
    for (;;) {
        const uint32_t now = link.milliseconds();
        const uint32_t elapsed = now - readStartMs;
        const uint32_t silent = now - silenceStart;
        if (elapsed >= readTimeoutMs || (silenceLimitMs != 0 && silent >= silenceLimitMs) || link.portFailed())
            fail(TRAKEYE_TIMEOUT);
        uint32_t wait = readTimeoutMs - elapsed;
        if (silenceLimitMs != 0)
            wait = std::min(wait, silenceLimitMs - silent);
        if (link.waitForBytes(int(std::min<uint32_t>(wait, INT_MAX))))
            return;
    }
}

void Trakeye::awaitReplyStart()
{
    if (link.peek() < 0)
        awaitBytes();
}

// The clock is read only when the queue is empty, and after every few kilobytes taken, so a
// camera that floods the line still meets the budget.
std::size_t Trakeye::takeBytes(unsigned char *data, std::size_t size, int stop)
{
    for (;;) {
        const std::size_t count = link.read(data, size, stop);
        if (count != 0) {
            bytesSinceClock += count;
            if (bytesSinceClock >= clockCheckBytes) {
                bytesSinceClock = 0;
                const uint32_t now = link.milliseconds();
                if (readStartPending) {
                    readStartPending = false;
                    readStartMs = now;
                } else if (uint32_t(now - readStartMs) >= readTimeoutMs) {
                    fail(TRAKEYE_TIMEOUT);
                }
            }
            return count;
        }
        awaitBytes();
    }
}

int Trakeye::readWithTimeout()
{
    unsigned char byte = 0;
    takeBytes(&byte, 1, -1);
    return byte;
}

void Trakeye::readBinary(unsigned char *buffer, unsigned size, unsigned count, unsigned offset)
{
    // Bytes inside the window go straight into the buffer; the rest through the scratch block.
    unsigned done = 0;
    while (done < count) {
        unsigned char *target = scratch;
        std::size_t room = std::min<std::size_t>(sizeof scratch, count - done);
        if (buffer && done < offset) {
            room = std::min<std::size_t>(room, offset - done);
        } else if (buffer && done - offset < size) {
            target = buffer + (done - offset);
            room = std::min<std::size_t>(count - done, size - (done - offset));
        }
        done += unsigned(takeBytes(target, room, -1));
    }
}

void Trakeye::receiveLine()
{
    std::memset(replyBuffer, 0, sizeof replyBuffer);
    unsigned n = 0;
    // The prompt, the bitmap packet start and the frame column header end without a CR, so the
    // first bytes are taken one at a time while the line can still be one of them (at most five);
    // the rest of the line in blocks up to its CR.
    while (n < 5 && mayEndWithoutCr(n)) {
        const int byte = readWithTimeout();
        if (byte == 13)
            return;
        replyBuffer[n++] = char(byte);
        if (n == 1 && byte == ':')
            return;
        if (n == 2 && replyBuffer[0] == 'F' && byte == ' ') // 600 raw bitmap bytes follow
            return;
        if (n == 4 && connectionState == 1 && (version == 100 || version == 101) && lineIs("DAT:"))
            return;
        if (n == 5 && connectionState == 1 && (version == 102 || version == 103) && lineIs("DAT: "))
            return;
    }
    for (;;) {
        // At most up to the 256th character, which overflows the line.
        const std::size_t count = takeBytes(reinterpret_cast<unsigned char *>(replyBuffer) + n,
                                            sizeof replyBuffer - n, 13);
        n += unsigned(count);
        if (replyBuffer[n - 1] == 13) {
            replyBuffer[n - 1] = 0;
            return;
        }
        if (n >= sizeof replyBuffer)
            fail(TRAKEYE_REPLY_OVERFLOW);
    }
}

// Whether a line whose first `length` bytes are in replyBuffer may be ":", "F " or "DAT:"/"DAT: ".
bool Trakeye::mayEndWithoutCr(unsigned length) const
{
    if (length == 0 || (length == 1 && replyBuffer[0] == 'F'))
        return true;
    static const char header[] = "DAT: ";
    for (unsigned i = 0; i < length; ++i) {
        if (replyBuffer[i] != header[i])
            return false;
    }
    return true;
}

bool Trakeye::lineStartsWith(const char *prefix) const
{
    for (const char *line = replyBuffer; *prefix; ++line, ++prefix) {
        if (*line != *prefix)
            return false;
    }
    return true;
}

bool Trakeye::lineIs(const char *text) const
{
    return std::strcmp(replyBuffer, text) == 0;
}

void Trakeye::expectAck()
{
    receiveLine();
    if (lineIs("NCK")) {
        receiveLine();
        fail(lineIs(":") ? TRAKEYE_REJECTED : TRAKEYE_UNEXPECTED_REPLY);
    }
    if (!lineIs("ACK"))
        fail(TRAKEYE_UNEXPECTED_REPLY);
}

void Trakeye::waitForString(const char *text)
{
    const std::size_t length = std::strlen(text);
    std::memset(replyBuffer, 0, sizeof replyBuffer);
    for (;;) {
        std::memmove(replyBuffer, replyBuffer + 1, length - 1);
        replyBuffer[length - 1] = char(readWithTimeout());
        if (lineIs(text))
            return;
    }
}

void Trakeye::checkForError()
{
    if (!lineStartsWith("ERR"))
        return;
    int sum = 0;
    for (const char *c = replyBuffer; *c; ++c)
        sum += static_cast<signed char>(*c);
    const int code = trakeyeErrorForSum(sum);
    receiveLine();
    fail(lineIs(":") ? code : TRAKEYE_UNEXPECTED_REPLY);
}

void Trakeye::receiveDataLine()
{
    do {
        receiveLine();
    } while (lineStartsWith("MSG"));
    checkForError();
}

void Trakeye::expectPrompt()
{
    receiveDataLine();
    if (replyBuffer[0] != ':')
        fail(TRAKEYE_UNEXPECTED_REPLY);
}

int Trakeye::idleCamera()
{
    if (connectionState == 0)
        return TRAKEYE_NOT_CONNECTED;
    char echo[24];
    const int length = std::snprintf(echo, sizeof echo, ":ACK\rTrakeye v%d.%02d\r:", version / 100, version % 100);
    if (length < 0 || length > 23)
        return TRAKEYE_COMMAND_OVERFLOW;

    int result = TRAKEYE_TIMEOUT;
    for (int attempt = 0; attempt < idleAttempts; ++attempt) {
        try {
            setReadTimeout(idleTimeoutMs);
            for (int i = 0; i < 3; ++i)
                link.write(static_cast<unsigned char>(0));
            link.write("\rGV\r");
            waitForString(echo);
            return TRAKEYE_OK;
        } catch (const Failure &failure) {
            result = failure.code;
        }
    }
    return result;
}

int Trakeye::commandAck(const char *command, uint32_t timeout)
{
    const int result = idleCamera();
    if (result != 0)
        return result;
    try {
        // A camera acknowledges a command at once and only then works on it, so a silence before
        // the acknowledgement means the command was lost on the line: it ends the operation
        // whatever its budget. The budget, long for card work, counts for the rest of the reply.
        setReadTimeout(timeout);
        limitSilence(replySilenceMs);
        link.write(command);
        expectAck();
        limitSilence(0);
        return TRAKEYE_OK;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::commandPrompt(const char *command, uint32_t timeout)
{
    const int result = commandAck(command, timeout);
    if (result != 0)
        return result;
    try {
        expectPrompt();
        return TRAKEYE_OK;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::commandValue(const char *command, uint32_t timeout)
{
    const int result = commandAck(command, timeout);
    if (result != 0)
        return result;
    try {
        receiveDataLine();
        // Every value the camera answers with is a count, a level or a register: 0 or more. A
        // value that an int cannot hold, or a negative one, would pass for a result code.
        const char *cursor = replyBuffer;
        long long value = 0;
        const bool parsed = parseInteger(cursor, 0, INT_MAX, &value);
        expectPrompt();
        return parsed ? int(value) : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

bool parseInteger(const char *&cursor, long long minimum, long long maximum, long long *value)
{
    const char *c = cursor;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    const bool negative = *c == '-';
    if (*c == '+' || *c == '-')
        ++c;
    if (*c < '0' || *c > '9')
        return false;
    // The magnitude, up to that of the most negative long long; all digits are read either way.
    constexpr unsigned long long largest = 9223372036854775808ull;
    unsigned long long magnitude = 0;
    bool tooLarge = false;
    for (; *c >= '0' && *c <= '9'; ++c) {
        const unsigned digit = unsigned(*c - '0');
        if (magnitude > (largest - digit) / 10)
            tooLarge = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (tooLarge || (!negative && magnitude == largest))
        return false;
    const long long parsed = negative ? (magnitude == largest ? LLONG_MIN : -(long long)magnitude) : (long long)magnitude;
    if (parsed < minimum || parsed > maximum)
        return false;
    cursor = c;
    *value = parsed;
    return true;
}

bool parseUnsigned(const char *&cursor, int base, uint64_t maximum, uint64_t *value)
{
    const char *c = cursor;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    auto digit = [base](char ch) -> int {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (base == 16 && ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (base == 16 && ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        return -1;
    };
    if (digit(*c) < 0)
        return false; // no digit, or a sign
    uint64_t result = 0;
    bool tooLarge = false;
    for (int d; (d = digit(*c)) >= 0; ++c) {
        if (result > (maximum - uint64_t(d)) / uint64_t(base))
            tooLarge = true;
        else
            result = result * uint64_t(base) + uint64_t(d);
    }
    if (tooLarge)
        return false;
    cursor = c;
    *value = result;
    return true;
}

int Trakeye::format(const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(commandBuffer, sizeof commandBuffer, pattern, arguments);
    va_end(arguments);
    return (length < 0 || length >= int(sizeof commandBuffer)) ? TRAKEYE_COMMAND_OVERFLOW : TRAKEYE_OK;
}

int Trakeye::formattedPrompt(uint32_t timeout, const char *pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(commandBuffer, sizeof commandBuffer, pattern, arguments);
    va_end(arguments);
    if (length < 0 || length >= int(sizeof commandBuffer))
        return TRAKEYE_COMMAND_OVERFLOW;
    return commandPrompt(commandBuffer, timeout);
}

void Trakeye::resetProgress(uint64_t total)
{
    // The count first, so a reader never pairs the new total with the old count.
    progressDone.store(0);
    progressTotal.store(total);
}
