#include "seriallink.h"

#include "globals.h"

#include <QMutex>
#include <QWaitCondition>

#include <climits>
#include <cstring>

namespace {
// The global serial port as a link's channel.
class PortChannel : public LinkChannel
{
public:
    void setBaudRate(int baud) override { serialPort.setBaudRate(baud); }
    int baudRate() const override { return serialPort.isOpen() ? serialPort.baudRate() : 0; }
    void flush() override { serialPort.flush(); }
    std::size_t take(unsigned char *data, std::size_t size, int stop) override
    {
        const qint64 count = serialPort.read(reinterpret_cast<char *>(data), qint64(qMin<std::size_t>(size, INT_MAX)), stop);
        return count > 0 ? std::size_t(count) : 0;
    }
    std::size_t waiting() const override { return std::size_t(qMax<qint64>(serialPort.bytesAvailable(), 0)); }
    int peek() const override { return serialPort.peekByte(); }
    bool waitForBytes(int timeoutMs) override
    {
        return serialPort.waitForReadyRead(QDeadlineTimer(qMax(timeoutMs, 0), Qt::PreciseTimer));
    }
    std::size_t write(const void *data, std::size_t size) override
    {
        const qint64 written = serialPort.write(static_cast<const char *>(data), qint64(size));
        return written > 0 ? std::size_t(written) : 0;
    }
    bool failed() const override { return serialPort.isFailedOrClosed(); }
    bool carriesLineSettings() const override { return serialPort.carriesLineSettings(); }
};

PortChannel portChannel;
} // namespace

SerialLink::SerialLink() : channel(&portChannel)
{
    clock.start();
}

void SerialLink::setChannel(LinkChannel *other)
{
    // The link doesn't take ownership: the channel must outlive its use here.
    channel = other ? other : &portChannel;
}

void SerialLink::begin(int baud)
{
    delayMilliseconds(1);
    channel->setBaudRate(baud);
    delayMilliseconds(1);
}

int SerialLink::baudRate() const
{
    return channel->baudRate();
}

void SerialLink::end()
{
    delayMilliseconds(1);
    channel->flush();
    delayMilliseconds(1);
}

int SerialLink::available()
{
    std::size_t count = channel->waiting();
    if (count == 0) {
        // Pauses a caller that polls in a loop instead of letting it spin.
        channel->waitForBytes(1);
        count = channel->waiting();
    }
    return int(qMin<std::size_t>(count, INT_MAX));
}

int SerialLink::read()
{
    unsigned char byte = 0;
    // The byte is unsigned, so 0xFF returns 255 and stays distinct from -1.
    return channel->take(&byte, 1, -1) == 1 ? byte : -1;
}

int SerialLink::peek()
{
    return channel->peek();
}

std::size_t SerialLink::read(unsigned char *data, std::size_t size, int stop)
{
    return size ? channel->take(data, size, stop) : 0;
}

bool SerialLink::waitForBytes(int timeoutMs)
{
    return channel->waitForBytes(timeoutMs);
}

int SerialLink::write(const char *text)
{
    return write(text, std::strlen(text));
}

int SerialLink::write(const void *data, std::size_t size)
{
    return int(channel->write(data, size));
}

bool SerialLink::write(unsigned char byte)
{
    return channel->write(&byte, 1) == 1;
}

bool SerialLink::portFailed() const
{
    return channel->failed();
}

bool SerialLink::carriesLineSettings() const
{
    return channel->carriesLineSettings();
}

uint32_t SerialLink::milliseconds() const
{
    // Wraps to 0 after about 49.7 days. Unsigned subtraction of two readings still gives the
    // elapsed time: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return uint32_t(clock.elapsed());
}

void SerialLink::delayMilliseconds(int milliseconds)
{
    // A wait on a condition nothing signals: it blocks this thread only, without spinning.
    QMutex mutex;
    QWaitCondition never;
    mutex.lock();
    // The wait needs the mutex locked on entry and holds it again on return, hence the lock and
    // unlock around it.
    never.wait(&mutex, QDeadlineTimer(milliseconds, Qt::PreciseTimer));
    mutex.unlock();
}
