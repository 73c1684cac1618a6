// Settings, queries, the two record reads and the stream starts: each formats its command and
// runs one of the command shapes (value, prompt, acknowledgement only, record).
#include "trakeye.h"

#include "replyparse.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {
// This budget starts in commandAck once the idle step is over and covers the acknowledgement and
// the rest of the reply. The idle step has its own budget of up to four tries of 750 ms, so a call
// can last about 4 seconds in all.
constexpr uint32_t commandTimeoutMs = 1000;
}

// Reads decimal numbers from replyBuffer and stores them in record as consecutive int32_t values,
// returning how many it stored. The record must therefore hold at least count int32_t fields, in
// the order of the reply and without padding.
int Trakeye::scanFields(char prefix, void *record, int count) const
{
    const char *cursor = replyBuffer;
    // A prefix of 0 means the numbers start the line; with any other prefix, a line that begins
    // differently counts as zero fields and leaves the record untouched.
    if (prefix != 0) {
        if (*cursor != prefix)
            return 0;
        ++cursor;
    }
    int32_t values[12] = {};
    int parsed = 0;
    // parseInteger moves the cursor only when it succeeds, so the first text that is no number, or
    // a number beyond 32 bits, ends the scan. With count 4, "10 20 x" stores 10 and 20 and returns
    // 2. Text after the last wanted number is ignored.
    for (long long value = 0; parsed < count && parsed < 12 && parseInteger(cursor, INT32_MIN, INT32_MAX, &value);)
        values[parsed++] = int32_t(value);
    // Only the parsed fields are copied. After a short line the record holds the new leading
    // values and its old remaining ones, so callers must go by the result code before using it.
    std::memcpy(record, values, size_t(parsed) * sizeof(int32_t));
    return parsed;
}

// Record read: ACK, one line of `fields` numbers, the prompt. The prompt is consumed before a
// short line is judged, so the camera is left idle either way.
template <typename Record>
int Trakeye::readRecord(const char *command, Record *record, int fields)
{
    // Checked before anything is sent, so a null record leaves the camera and a running stream
    // undisturbed.
    if (!record)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = commandAck(command, commandTimeoutMs);
    if (result != 0)
        return result;
    // The receive helpers report timeouts, ERR lines and malformed replies by throwing Failure; it
    // is turned into a result code here so that it does not reach the caller.
    try {
        receiveDataLine();
        // The scan has to come before expectPrompt, which receives the next line into the same
        // replyBuffer and wipes the numbers.
        const int parsed = scanFields(0, record, fields);
        expectPrompt();
        return parsed == fields ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// --- Status and register queries ---

int Trakeye::getButtonState() { return commandValue("GB\r", commandTimeoutMs); }

// The duration count is a long on the camera; commandValue reads it as one.
int Trakeye::getButtonDuration() { return commandValue("GD\r", commandTimeoutMs); }
// As with the other queries, 0 or more is the camera's number and a negative result is an error
// code; commandValue refuses negative replies to keep the two apart.
int Trakeye::getButtonPressed() { return commandValue("GP\r", commandTimeoutMs); }
int Trakeye::getButtonReleased() { return commandValue("GR\r", commandTimeoutMs); }
int Trakeye::panInput() { return commandValue("PI\r", commandTimeoutMs); }
int Trakeye::tiltInput() { return commandValue("TI\r", commandTimeoutMs); }
int Trakeye::getInputs() { return commandValue("GI\r", commandTimeoutMs); }

int Trakeye::getServoPosition(int servo)
{
    // A command that does not fit commandBuffer is reported before anything is sent. The idle step
    // builds its expected echo in a local array, so the command formatted here is still intact
    // when commandAck writes it.
    const int result = format("GS %d\r", servo);
    return result != 0 ? result : commandValue(commandBuffer, commandTimeoutMs);
}

int Trakeye::registerRead(int address)
{
    const int result = format("CR %d\r", address);
    return result != 0 ? result : commandValue(commandBuffer, commandTimeoutMs);
}

// --- Camera module ---

int Trakeye::registerWrite(int address, int value, int mask)
{
    // The arguments go out unchecked, in the order address, value, mask. If the camera answers NCK
    // and a prompt, the caller gets TRAKEYE_REJECTED.
    return formattedPrompt(commandTimeoutMs, "CW %d %d %d\r", address, value, mask);
}

int Trakeye::setBrightness(int brightness) { return formattedPrompt(commandTimeoutMs, "CB %d\r", brightness); }
int Trakeye::setContrast(int contrast) { return formattedPrompt(commandTimeoutMs, "CC %d\r", contrast); }
// active is sent as the number it is, not reduced to 0 or 1: a call with 2 sends "AG 2". The other
// switches here do the same.
int Trakeye::automaticGainControl(int active) { return formattedPrompt(commandTimeoutMs, "AG %d\r", active); }
int Trakeye::automaticWhiteBalance(int active) { return formattedPrompt(commandTimeoutMs, "AW %d\r", active); }
int Trakeye::horizontalMirror(int active) { return formattedPrompt(commandTimeoutMs, "HM %d\r", active); }
int Trakeye::verticalFlip(int active) { return formattedPrompt(commandTimeoutMs, "VF %d\r", active); }
int Trakeye::blackAndWhiteMode(int active) { return formattedPrompt(commandTimeoutMs, "BW %d\r", active); }
int Trakeye::negativeMode(int active) { return formattedPrompt(commandTimeoutMs, "NG %d\r", active); }
int Trakeye::testMode(int active) { return formattedPrompt(commandTimeoutMs, "TM %d\r", active); }
int Trakeye::colorTracking(int active) { return formattedPrompt(commandTimeoutMs, "CT %d\r", active); }

// --- Tracking ---

int Trakeye::pollMode(int active) { return formattedPrompt(commandTimeoutMs, "PM %d\r", active); }
int Trakeye::lineMode(int active) { return formattedPrompt(commandTimeoutMs, "LM %d\r", active); }
int Trakeye::switchingMode(int active) { return formattedPrompt(commandTimeoutMs, "SM %d\r", active); }
int Trakeye::histogramTracking(int active) { return formattedPrompt(commandTimeoutMs, "HT %d\r", active); }
int Trakeye::invertedFilter(int active) { return formattedPrompt(commandTimeoutMs, "IF %d\r", active); }
int Trakeye::noiseFilter(int threshold) { return formattedPrompt(commandTimeoutMs, "NF %d\r", threshold); }

int Trakeye::setTrackingParameters(int redMin, int redMax, int greenMin, int greenMax, int blueMin,
                                   int blueMax)
{
    // The limits go out as a minimum and maximum pair per colour, unlike the window below, which
    // sends both minimums before both maximums.
    return formattedPrompt(commandTimeoutMs, "ST %d %d %d %d %d %d\r", redMin, redMax, greenMin,
                           greenMax, blueMin, blueMax);
}

// Without values the camera goes back to its default thresholds.
int Trakeye::setTrackingParameters() { return commandPrompt("ST\r", commandTimeoutMs); }

int Trakeye::setTrackingWindow(int xMin, int yMin, int xMax, int yMax)
{
    return formattedPrompt(commandTimeoutMs, "SW %d %d %d %d\r", xMin, yMin, xMax, yMax);
}

// Without values the camera goes back to its default (full) window.
int Trakeye::setTrackingWindow() { return commandPrompt("SW\r", commandTimeoutMs); }

int Trakeye::getTrackingParameters(Trakeye_tracking_parameters_t *parameters)
{
    // The count must match the int32_t fields of the struct: six fields mean that scanFields may
    // write 24 bytes.
    return readRecord("GT\r", parameters, 6);
}

int Trakeye::getTrackingWindow(Trakeye_tracking_window_t *window)
{
    return readRecord("GW\r", window, 4);
}

// --- Monitor, servos, pins, LED ---

int Trakeye::monitorOn() { return commandPrompt("M1\r", commandTimeoutMs); }
int Trakeye::monitorOff() { return commandPrompt("M0\r", commandTimeoutMs); }
int Trakeye::monitorFreeze(int active) { return formattedPrompt(commandTimeoutMs, "MF %d\r", active); }
int Trakeye::monitorSignal(int active) { return formattedPrompt(commandTimeoutMs, "MS %d\r", active); }

int Trakeye::setServoPosition(int servo, int active, int pulseLength)
{
    return formattedPrompt(commandTimeoutMs, "SS %d %d %d\r", servo, active, pulseLength);
}

int Trakeye::automaticPan(int active, int reversed)
{
    return formattedPrompt(commandTimeoutMs, "AP %d %d\r", active, reversed);
}

int Trakeye::automaticTilt(int active, int reversed)
{
    return formattedPrompt(commandTimeoutMs, "AT %d %d\r", active, reversed);
}

int Trakeye::automaticPanParameters(int proportionalGain, int derivativeGain)
{
    return formattedPrompt(commandTimeoutMs, "PP %d %d\r", proportionalGain, derivativeGain);
}

int Trakeye::automaticTiltParameters(int proportionalGain, int derivativeGain)
{
    return formattedPrompt(commandTimeoutMs, "TP %d %d\r", proportionalGain, derivativeGain);
}

int Trakeye::panOutput(int direction, int output)
{
    return formattedPrompt(commandTimeoutMs, "PO %d %d\r", direction, output);
}

int Trakeye::tiltOutput(int direction, int output)
{
    return formattedPrompt(commandTimeoutMs, "TO %d %d\r", direction, output);
}

int Trakeye::setOutputs(int first, int second)
{
    return formattedPrompt(commandTimeoutMs, "SO %d %d\r", first, second);
}

// frequency is a long, so the pattern needs %ld; a mismatched type in a variadic call is undefined
// behaviour.
int Trakeye::LEDOn(long frequency) { return formattedPrompt(commandTimeoutMs, "L1 %ld\r", frequency); }
int Trakeye::LEDOff() { return commandPrompt("L0\r", commandTimeoutMs); }

// --- Stream starts: they end after the ACK; the camera streams until the next command ---

int Trakeye::trackColor() { return commandAck("TC\r", commandTimeoutMs); }

int Trakeye::trackColor(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax)
{
    const int result = format("TC %d %d %d %d %d %d\r", redMin, redMax, greenMin, greenMax, blueMin,
                              blueMax);
    // formattedPrompt would not fit here, since it goes on to wait for a prompt after the ACK. A
    // result of 0 means only that the camera accepted the command; the stream's data is still to
    // be read. The next command's idle step discards what is left unread while it looks for its
    // echo.
    return result != 0 ? result : commandAck(commandBuffer, commandTimeoutMs);
}

int Trakeye::trackWindow(int redRange, int greenRange, int blueRange)
{
    const int result = format("TW %d %d %d\r", redRange, greenRange, blueRange);
    return result != 0 ? result : commandAck(commandBuffer, commandTimeoutMs);
}

// Returns a result code, not a mean: the values arrive in the stream that follows.
int Trakeye::getMean() { return commandAck("GM\r", commandTimeoutMs); }

int Trakeye::getHistogram(int channel, int binExponent)
{
    const int result = format("GH %d %d\r", channel, binExponent);
    return result != 0 ? result : commandAck(commandBuffer, commandTimeoutMs);
}
