#include "uart.h"

#include <cstdint>

namespace sim {

namespace {

// Level of bit k of the sender's stream: 10 bits per byte (start 0, 8 data bits LSB first,
// stop 1); the line idles high before and after.
inline int level(const QByteArray &sent, int64_t k)
{
    if (k < 0 || k >= int64_t(sent.size()) * 10)
        return 1;
    const int bit = int(k % 10);
    if (bit == 0)
        return 0;
    if (bit == 9)
        return 1;
    return (static_cast<unsigned char>(sent[int(k / 10)]) >> (bit - 1)) & 1;
}

} // namespace

QByteArray decodeAtSpeed(const QByteArray &sent, int senderBaud, int receiverBaud)
{
    QByteArray received;
    if (sent.isEmpty() || senderBaud <= 0 || receiverBaud <= 0)
        return received;
    // Time runs in half units of 1 / (senderBaud * receiverBaud) seconds: a sender bit lasts
    // 2 * receiverBaud of them, a receiver bit 2 * senderBaud, and bit middles fall on integers.
    const int64_t senderBit = 2 * int64_t(receiverBaud);
    const int64_t receiverBit = 2 * int64_t(senderBaud);
    const int64_t bits = int64_t(sent.size()) * 10;
    auto levelAt = [&](int64_t t) { return level(sent, t / senderBit); };

    int64_t from = 0; // the receiver looks for a falling edge at or after this time
    for (;;) {
        // The line only changes at sender bit boundaries: find the next 1 -> 0 change.
        int64_t k = (from + senderBit - 1) / senderBit;
        while (k < bits && !(level(sent, k) == 0 && level(sent, k - 1) == 1))
            ++k;
        if (k >= bits)
            break;
        const int64_t edge = k * senderBit;
        const int64_t half = receiverBit / 2;
        if (levelAt(edge + half) != 0) { // a glitch, not a start bit
            from = edge + 1;
            continue;
        }
        int value = 0;
        for (int i = 0; i < 8; ++i)
            value |= levelAt(edge + half + receiverBit * (i + 1)) << i;
        const int64_t stop = edge + half + receiverBit * 9;
        if (levelAt(stop) == 1)
            received.append(static_cast<char>(value));
        from = stop; // after a framing error the next start needs the line to go high first
    }
    return received;
}

QByteArray acrossLine(const QByteArray &sent, int senderBaud, int receiverBaud)
{
    if (senderBaud == receiverBaud || senderBaud <= 0 || receiverBaud <= 0)
        return sent;
    return decodeAtSpeed(sent, senderBaud, receiverBaud);
}

} // namespace sim
