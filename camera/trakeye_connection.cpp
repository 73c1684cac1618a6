// The connection: begin brings a camera in any state and at any speed to its connection speed,
// end, reset, the firmware version and the two sleep commands.

#include "trakeye.h"

#include <cstdio>

namespace {
const int resetSpeed = 19200; // the camera's speed after a reset
const int slowSpeed = 115200;
const int fastSpeed = 230400;
const int beginAttemptCount = 4;
const uint32_t bannerTimeoutMs = 2250;
const uint32_t stageTimeoutMs = 1000;
const uint32_t commandTimeoutMs = 1000;
const uint32_t attachTimeoutMs = 750; // the idle step's budget
} // namespace

int Trakeye::begin()
{
    if (!link.carriesLineSettings())
        return join();
    // Three NUL bytes end whatever the camera was receiving; "RS" resets it.
    auto sendReset = [this] {
        for (int i = 0; i < 3; ++i)
            link.write(static_cast<unsigned char>(0));
        link.write("\rRS\r");
    };

    int result = TRAKEYE_TIMEOUT;
    for (beginAttempts = beginAttemptCount; beginAttempts > 0; --beginAttempts) {
        const int attempt = beginAttemptCount + 1 - beginAttempts;
        // The last attempt falls back to the slower connection speed.
        const int fast = attempt < beginAttemptCount ? fastSpeed : slowSpeed;
        try {
            connectionState = 0;
            setReadTimeout(bannerTimeoutMs);
            if (attempt > 1)
                link.end();
            link.begin(fast);
            sendReset();
            link.end();
            link.begin(slowSpeed);
            sendReset();
            link.end();
            link.begin(resetSpeed);
            sendReset();

            waitForString("\rTrakeye v");
            receiveLine();
            int major = 0;
            int minor = 0;
            if (std::sscanf(replyBuffer, "%1d.%2d ", &major, &minor) != 2)
                fail(TRAKEYE_UNEXPECTED_REPLY);
            version = major * 100 + minor;
            if (version < 100 || version > 103)
                fail(TRAKEYE_UNSUPPORTED_FIRMWARE);
            expectPrompt();

            // The camera acknowledges the new speed at the old one, then switches.
            const bool early = version == 100 || version == 101;
            const int connectionSpeed = early ? slowSpeed : fast;
            setReadTimeout(stageTimeoutMs);
            link.write("BM ");
            link.write(connectionSpeed == fastSpeed ? "230400" : "115200");
            link.write(static_cast<unsigned char>(13));
            expectAck();
            link.end();
            link.begin(connectionSpeed);
            link.write(static_cast<unsigned char>(13));
            expectAck();
            expectPrompt();

            finishBegin();
            connectionState = 1;
            return TRAKEYE_OK;
        } catch (const Failure &failure) {
            result = failure.code;
        }
    }
    link.end();
    return result;
}

// The camera's messages are switched off for the connection.
int Trakeye::finishBegin()
{
    setReadTimeout(stageTimeoutMs);
    link.write("DM ");
    link.write("0");
    link.write(static_cast<unsigned char>(13));
    expectAck();
    expectPrompt();
    return TRAKEYE_OK;
}

int Trakeye::attach()
{
    const int result = join();
    return result == TRAKEYE_OK || !link.carriesLineSettings() ? result : begin();
}

int Trakeye::join()
{
    int result = TRAKEYE_TIMEOUT;
    // A camera that an earlier connection left at its connection speed answers the idle step
    // there: the same NUL bytes and "GV" that stop a stream or wake it from sleep.
    for (const int speed : {fastSpeed, slowSpeed}) {
        try {
            connectionState = 0;
            setReadTimeout(attachTimeoutMs);
            // The pauses of end and begin let the driver settle around a change of speed. A port
            // opened at this speed changes nothing, so the idle step goes out at once.
            if (link.baudRate() != speed) {
                link.end();
                link.begin(speed);
            }
            for (int i = 0; i < 3; ++i)
                link.write(static_cast<unsigned char>(0));
            link.write("\rGV\r");
            waitForString(":ACK\rTrakeye v");
            receiveLine();
            int major = 0;
            int minor = 0;
            if (std::sscanf(replyBuffer, "%1d.%2d", &major, &minor) != 2)
                fail(TRAKEYE_UNEXPECTED_REPLY);
            const int found = major * 100 + minor;
            // Firmware 1.00 and 1.01 run at 115200 only; 1.02 and 1.03 at either speed (115200
            // after begin's last attempt). The banner must read back as the idle step expects it.
            char text[16];
            std::snprintf(text, sizeof text, "%d.%02d", major, minor);
            if (found < 100 || found > 103 || (found < 102 && speed != slowSpeed) || !lineIs(text))
                fail(TRAKEYE_UNSUPPORTED_FIRMWARE);
            expectPrompt();
            version = found;
            finishBegin();
            connectionState = 1;
            return TRAKEYE_OK;
        } catch (const Failure &failure) {
            result = failure.code;
        }
    }
    return result;
}

int Trakeye::end()
{
    if (connectionState == 0)
        return TRAKEYE_NOT_CONNECTED;
    connectionState = 0;
    link.end();
    return TRAKEYE_OK;
}

int Trakeye::reset()
{
    if (connectionState != 1)
        return TRAKEYE_NOT_CONNECTED;
    return begin();
}

int Trakeye::getVersion()
{
    return connectionState == 1 ? version : TRAKEYE_NOT_CONNECTED;
}

int Trakeye::sleepLightly()
{
    return commandAck("SL\r", commandTimeoutMs);
}

int Trakeye::sleepDeeply()
{
    return commandAck("SD\r", commandTimeoutMs);
}
