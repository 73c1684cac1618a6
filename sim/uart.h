#pragma once
// A UART receiver listening at the wrong speed. Bytes sent back to back with 8N1 framing at one
// speed are turned into the line levels they make, sampled as a receiver at another speed samples
// them (start bit edge, then the middle of each bit) and decoded. Frames whose stop bit is low
// (framing errors) are lost, as a receiver discards them; everything else arrives as the bytes the
// receiver made of the wrong bit timing. The model is exact and deterministic, so the same bytes
// at the same pair of speeds always give the same result.

#include <QByteArray>

namespace sim {

// What a receiver at receiverBaud decodes from `sent` transmitted at senderBaud.
QByteArray decodeAtSpeed(const QByteArray &sent, int senderBaud, int receiverBaud);

// As decodeAtSpeed, but bytes pass unchanged when both speeds are equal (or one is unknown, 0).
QByteArray acrossLine(const QByteArray &sent, int senderBaud, int receiverBaud);

} // namespace sim
