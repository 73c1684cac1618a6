#pragma once
// ChunkedQueue: values pushed at the back and dropped at the front, each found by its absolute
// number (the count of values pushed before it). The values sit in fixed chunks of 2^ChunkShift,
// so pushing and dropping never move one, a lookup is a shift and a mask, and the memory follows
// the values kept.

#include <QtGlobal>

#include <deque>
#include <memory>

template <typename T, int ChunkShift>
class ChunkedQueue
{
public:
    qint64 first() const { return front; } // the number of the front value
    qint64 end() const { return back; }    // one past the number of the newest value
    qint64 size() const { return back - front; }
    bool empty() const { return back == front; }

    const T &operator[](qint64 number) const
    {
        const qint64 offset = number - chunkStart;
        return chunks[size_t(offset >> ChunkShift)][size_t(offset & mask)];
    }
    T &operator[](qint64 number) { return const_cast<T &>(std::as_const(*this)[number]); }
    T &newest() { return (*this)[back - 1]; }

    // An empty queue may start at any number: the next value pushed gets it.
    void startAt(qint64 number)
    {
        clear();
        front = back = chunkStart = number;
    }
    void push(const T &value)
    {
        if (size_t((back - chunkStart) >> ChunkShift) == chunks.size())
            chunks.push_back(std::make_unique<T[]>(size_t(1) << ChunkShift));
        (*this)[back++] = value;
    }
    void pop()
    {
        if (++front - chunkStart == qint64(1) << ChunkShift) {
            chunks.pop_front();
            chunkStart = front;
        }
    }
    void clear()
    {
        chunks.clear();
        front = back = chunkStart = 0;
    }

private:
    static constexpr qint64 mask = (qint64(1) << ChunkShift) - 1;
    std::deque<std::unique_ptr<T[]>> chunks;
    qint64 chunkStart = 0; // the number of the first value of the first chunk
    qint64 front = 0, back = 0;
};
