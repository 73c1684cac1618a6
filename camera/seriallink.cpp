#include "seriallink.h"

#include "globals.h"

#include <QMutex>
#include <QWaitCondition>

#include <climits>
#include <cstring>

SerialLink::SerialLink()
{
    clock.start();
}

void SerialLink::begin(int baud)
{
    delayMilliseconds(1);
    serialPort.setBaudRate(baud);
    delayMilliseconds(1);
}

void SerialLink::end()
{
    delayMilliseconds(1);
    serialPort.flush();
    delayMilliseconds(1);
}

int SerialLink::available()
{
    qint64 count = serialPort.bytesAvailable();
    if (count > 0)
        return int(qMin<qint64>(count, INT_MAX));
    serialPort.waitForReadyRead(1);
    count = serialPort.bytesAvailable();
    return count > 0 ? int(qMin<qint64>(count, INT_MAX)) : 0;
}

int SerialLink::read()
{
    return serialPort.readByte();
}

int SerialLink::peek()
{
    return serialPort.peekByte();
}

int SerialLink::write(const char *text)
{
    return write(text, std::strlen(text));
}

int SerialLink::write(const void *data, std::size_t size)
{
    const qint64 written = serialPort.write(static_cast<const char *>(data), qint64(size));
    return written > 0 ? int(written) : 0;
}

bool SerialLink::write(unsigned char byte)
{
    return serialPort.writeByte(char(byte));
}

bool SerialLink::portFailed() const
{
    return serialPort.hasFailed() || !serialPort.isOpen();
}

uint32_t SerialLink::milliseconds() const
{
    return uint32_t(clock.elapsed());
}

void SerialLink::delayMilliseconds(int milliseconds)
{
    // A wait on a condition nothing signals: it blocks this thread only, without spinning.
    QMutex mutex;
    QWaitCondition never;
    mutex.lock();
    never.wait(&mutex, QDeadlineTimer(milliseconds, Qt::PreciseTimer));
    mutex.unlock();
}
