#pragma once
// MemoryWire: an in-memory serial line for driving the camera's interpreter without a terminal.

#include "wire.h"

#include <QByteArray>

#include <chrono>
#include <deque>
#include <thread>

class MemoryWire : public sim::Wire
{
public:
    QByteArray output;
    std::deque<char> input;
    int baud = 0;

    int readByte(int timeoutMs) override
    {
        if (input.empty()) {
            // Stands in for the wait, briefly, so stream loops do not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 2)));
            return -1;
        }
        const unsigned char c = static_cast<unsigned char>(input.front());
        input.pop_front();
        return c;
    }
    bool inputWaiting() override { return !input.empty(); }
    bool send(const QByteArray &bytes, bool interruptible) override
    {
        if (interruptible && !input.empty())
            return false;
        output += bytes;
        return true;
    }
    void setSpeed(int b) override { baud = b; }
    int speed() const override { return baud; }
    void wake() override {}
    void discardInput() override { input.clear(); }
};
