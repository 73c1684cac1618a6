#pragma once
// SerialLink: byte-level primitives on the global serial port, in the style of a microcontroller
// serial library, and the millisecond clock every reply time-out of the camera client runs on.
// It holds no buffer and adds no framing.
//
// The bytes go through a LinkChannel, by default the global serial port; a test or the fuzzer
// can put an in-memory channel in its place.

#include <QElapsedTimer>

#include <cstdint>
#include <cstddef>

// Where a link's bytes go and come from.
class LinkChannel
{
public:
    virtual ~LinkChannel() = default;
    virtual void setBaudRate(int baud) = 0;
    virtual int baudRate() const { return 0; } // the line's speed; 0 when the channel cannot tell
    virtual void flush() = 0; // every byte written is on the line when it returns
    // Takes up to `size` waiting bytes, stopping after the first byte equal to `stop` (0..255;
    // -1 for none). Returns how many were taken; 0 when none is waiting.
    virtual std::size_t take(unsigned char *data, std::size_t size, int stop) = 0;
    virtual std::size_t waiting() const = 0; // bytes waiting
    virtual int peek() const = 0;            // the next byte, or -1 when none is waiting
    // Waits until bytes are waiting, the channel has failed, or timeoutMs has passed. True when
    // bytes are waiting.
    virtual bool waitForBytes(int timeoutMs) = 0;
    virtual std::size_t write(const void *data, std::size_t size) = 0; // bytes written
    // Nothing more will arrive: the port reported a fatal error or is closed.
    virtual bool failed() const = 0;
    // The line speed follows setBaudRate(); false where a server fixes it (raw TCP).
    virtual bool carriesLineSettings() const { return true; }
};

class SerialLink
{
public:
    SerialLink(); // starts the clock; it is never restarted

    // Another channel than the global serial port; null goes back to the port.
    void setChannel(LinkChannel *channel);

    void begin(int baud); // 1 ms pause, set the baud rate, 1 ms pause
    void end();           // 1 ms pause, flush, 1 ms pause; the port stays open
    int baudRate() const; // the speed the port runs at now; 0 when unknown
    // Bytes waiting; with none waiting, waits at most about 1 ms for some. Never negative.
    int available();
    int read();  // the next byte, or -1
    int peek();  // as read(), without consuming
    // Takes up to `size` waiting bytes in one go, stopping after a byte equal to `stop` when
    // stop is 0..255. Returns the count; 0 when nothing is waiting (it does not wait).
    std::size_t read(unsigned char *data, std::size_t size, int stop = -1);
    // Sleeps until bytes arrive, the port fails or timeoutMs has passed; true when bytes wait.
    bool waitForBytes(int timeoutMs);
    int write(const char *text);                 // bytes written, 0 on a port error
    int write(const void *data, std::size_t size); // bytes written, 0 on a port error
    bool write(unsigned char byte);
    // True once the port has reported a fatal error or has been closed: nothing more will arrive.
    bool portFailed() const;
    bool carriesLineSettings() const; // see LinkChannel
    uint32_t milliseconds() const; // low 32 bits of the clock
    void delayMilliseconds(int milliseconds);

private:
    QElapsedTimer clock;
    LinkChannel *channel;
};
