#pragma once
// Wire: the camera's end of its serial line. The interpreter reads the host's bytes from it and
// sends its replies through it; the virtual port (pseudo-terminal) and the tests' in-memory line
// implement it.

#include <QByteArray>

namespace sim {

class Wire
{
public:
    virtual ~Wire() = default;
    // The next byte from the host, or -1 when none came within timeoutMs (or wake() was called).
    virtual int readByte(int timeoutMs) = 0;
    virtual bool inputWaiting() = 0;
    // Sends bytes at the camera's line speed. When `interruptible`, stops early and returns
    // false as soon as a byte from the host is waiting (the byte stays unread).
    virtual bool send(const QByteArray &bytes, bool interruptible = false) = 0;
    // Sends bytes at the current speed, then changes to `baud`: bytes the host sends after it has
    // received these are heard at the new speed.
    virtual void sendThenSetSpeed(const QByteArray &bytes, int baud)
    {
        send(bytes);
        setSpeed(baud);
    }
    virtual void setSpeed(int baud) = 0; // the camera's line speed
    virtual int speed() const = 0;
    virtual void wake() = 0;             // makes a waiting readByte() return -1 now
    virtual void discardInput() = 0;     // drops the host's bytes not read yet
};

} // namespace sim
