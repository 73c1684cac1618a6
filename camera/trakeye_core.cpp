// The protocol core: time budget, reply reader, acknowledgement, prompt, message and error
// checks, the resynchronisation step and the three command shapes.

#include "trakeye.h"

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

void Trakeye::setReadTimeout(uint32_t milliseconds)
{
    readTimeoutMs = milliseconds;
    readStartMs = link.milliseconds();
}

int Trakeye::readWithTimeout()
{
    for (;;) {
        if (uint32_t(link.milliseconds() - readStartMs) >= readTimeoutMs)
            fail(TRAKEYE_TIMEOUT);
        if (link.available() != 0)
            return link.read();
        // A vanished or closed port will deliver nothing more: give up now, not after the budget.
        if (link.portFailed())
            fail(TRAKEYE_TIMEOUT);
    }
}

void Trakeye::readBinary(unsigned char *buffer, unsigned size, unsigned count, unsigned offset)
{
    for (unsigned i = 0; i < count; ++i) {
        const int byte = readWithTimeout();
        if (buffer && offset <= i && i - offset < size)
            buffer[i - offset] = static_cast<unsigned char>(byte);
    }
}

void Trakeye::receiveLine()
{
    std::memset(replyBuffer, 0, sizeof replyBuffer);
    unsigned n = 0;
    for (;;) {
        const int byte = readWithTimeout();
        if (byte == 13)
            return;
        replyBuffer[n++] = char(byte);
        if (n > 255)
            fail(TRAKEYE_REPLY_OVERFLOW);
        // The prompt, the bitmap packet start and the frame column header end without a CR.
        if (n == 1 && lineIs(":"))
            return;
        if (n == 2 && lineIs("F ")) // 600 raw bitmap bytes follow
            return;
        if (n == 4 && connectionState == 1 && (version == 100 || version == 101) && lineIs("DAT:"))
            return;
        if (n == 5 && connectionState == 1 && (version == 102 || version == 103) && lineIs("DAT: "))
            return;
    }
}

bool Trakeye::lineStartsWith(const char *prefix) const
{
    return std::strncmp(replyBuffer, prefix, std::strlen(prefix)) == 0;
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
        setReadTimeout(timeout);
        link.write(command);
        expectAck();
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
        char *end = nullptr;
        // Read as a long (the button duration is one on the camera), returned as an int.
        const long value = std::strtol(replyBuffer, &end, 10);
        const bool parsed = end != replyBuffer;
        expectPrompt();
        return parsed ? int(value) : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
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
