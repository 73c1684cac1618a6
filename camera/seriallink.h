#pragma once
// SerialLink: byte-level primitives on the global serial port, in the style of a microcontroller
// serial library, and the millisecond clock every reply time-out of the camera client runs on.
// It holds no buffer and adds no framing.

#include <QElapsedTimer>

#include <cstdint>
#include <cstddef>

class SerialLink
{
public:
    SerialLink(); // starts the clock; it is never restarted

    void begin(int baud); // 1 ms pause, set the baud rate, 1 ms pause
    void end();           // 1 ms pause, flush, 1 ms pause; the port stays open
    // Bytes waiting; with none waiting, waits at most about 1 ms for some. Never negative.
    int available();
    int read();  // the next byte, or -1
    int peek();  // as read(), without consuming
    int write(const char *text);                 // bytes written, 0 on a port error
    int write(const void *data, std::size_t size); // bytes written, 0 on a port error
    bool write(unsigned char byte);
    // True once the port has reported a fatal error or has been closed: nothing more will arrive.
    bool portFailed() const;
    uint32_t milliseconds() const; // low 32 bits of the clock
    void delayMilliseconds(int milliseconds);

private:
    QElapsedTimer clock;
};
