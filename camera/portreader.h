#pragma once
// PortReader: reads a serial descriptor in the calling thread through one fixed buffer.
//
// Bytes are read only when the buffer is empty and someone wants them: a take finds the buffered
// bytes first and reads the descriptor without waiting only once they are used up, and not right
// after a read that emptied the descriptor (the caller waits for bytes, and fill() reads them). A take of a
// large block with no stop byte reads the descriptor straight into the caller's memory. Waiting
// is the caller's business (waitReadable below), so one poll serves the data and a wake-up
// descriptor. Not thread-safe: the owner serialises its calls; only buffered() may be called from
// another thread (a backlog count), as it reads the two positions and changes nothing.

#include <QDeadlineTimer>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

class PortReader
{
public:
    explicit PortReader(std::size_t capacity = 64 * 1024);

    void setDescriptor(int fd); // -1 for none; drops the buffered bytes and the failure
    int descriptor() const { return fd; }

    std::size_t buffered() const
    {
        const std::size_t start = head.load(std::memory_order_acquire);
        const std::size_t end = tail.load(std::memory_order_acquire);
        return end > start ? end - start : 0;
    }
    // Reads what the descriptor holds into the empty buffer, without waiting. The count read; 0
    // when nothing is waiting; -1 when the descriptor reported an error (failure() tells which).
    long fill();
    // Takes up to `size` bytes, stopping after the first byte equal to `stop` (0..255; -1 for
    // none); reads the descriptor without waiting when the buffer is empty. 0 when none is there.
    std::size_t take(unsigned char *data, std::size_t size, int stop);
    int peek(); // the next byte, or -1 when none is there (reads without waiting)
    int failure() const { return error; } // the errno of a failed read; 0 while reads work

    // Called with every block read, before any of it can be taken.
    std::function<void(const char *data, std::size_t size)> received;

private:
    long readInto(char *data, std::size_t size);

    std::unique_ptr<char[]> buffer;
    std::size_t capacity;
    // Written by the reading thread only; atomic so that buffered() may read them from another.
    std::atomic<std::size_t> head{0};
    std::atomic<std::size_t> tail{0};
    int fd = -1;
    int error = 0;
    bool drained = false; // the last read took all the descriptor held
};

// How a wait for bytes, or for room to write them, on a descriptor ended.
enum class PortWait { Readable, Writable, HungUp, Woken, TimedOut, Failed };

// One poll on `fd` for bytes (or a hang-up) and on `wakeFd` (-1 for none) until `deadline`.
// Interrupted polls are restarted. After HungUp bytes the peer sent before it went may still be
// there to read; a read that finds none means the line is gone.
PortWait waitReadable(int fd, int wakeFd, QDeadlineTimer deadline);
// The same for room in the driver's output queue (Writable instead of Readable).
PortWait waitWritable(int fd, int wakeFd, QDeadlineTimer deadline);
