// The packet reads of a running stream, on a camera worker.

#include "packetstreamreader.h"

#include "globals.h"
#include "packetstream.h"
#include "trakeye.h"
#include "wrappers.h"

#include <QMutexLocker>

#include <chrono>

namespace {
// While the window still holds packets and none has begun to arrive, the worker looks again
// this often: for the window having taken them all, a stop, or the next packet's first bytes.
constexpr int lookAgainMs = 5;
// While the ring is full, the worker looks this often whether the port has been closed under it
// (the window closing waits for the worker, and takes no packets meanwhile).
constexpr auto fullRingCheck = std::chrono::milliseconds(100);
} // namespace

PacketStreamReader::PacketStreamReader(Wake wakeGui) : wake(std::move(wakeGui)), ring(new StreamPacket[slotCount])
{
}

PacketStreamReader::~PacketStreamReader() = default;

void PacketStreamReader::prepare(int kind, const Modes &readModes)
{
    std::lock_guard<std::mutex> lock(mutex);
    firstKind = kind;
    modes = readModes;
    written = taken = 0;
    stopping = false;
    owedRead = false;
    reading = false;
    active = true;
    wakePending = false;
    workerWaits = false;
    endResult = 0;
}

int PacketStreamReader::run()
{
    int streamKind = firstKind;
    int kind = firstKind;
    int result = 0;
    for (;;) {
        if (!mayRead(kind))
            break;
        StreamPacket *slot = freeSlot();
        if (!slot) {
            result = TRAKEYE_NOT_CONNECTED;
            break;
        }
        result = read(kind, *slot);
        if (result < 0)
            break;
        slot->kind = kind;
        publish(false, 0);
        // In line mode every tracking, statistics or histogram packet brings its bitmap packet.
        if (kind != PacketStream::BitmapPacket && modes.line) {
            kind = PacketStream::BitmapPacket;
            continue;
        }
        if (modes.poll)
            break;
        if (modes.switching && (streamKind == PacketStream::StatisticsPacket || streamKind == PacketStream::TrackingPacket))
            streamKind = streamKind == PacketStream::StatisticsPacket ? PacketStream::TrackingPacket
                                                                      : PacketStream::StatisticsPacket;
        kind = streamKind;
    }
    publish(true, result < 0 ? result : 0);
    return result < 0 ? result : 0;
}

int PacketStreamReader::read(int kind, StreamPacket &packet) const
{
    switch (kind) {
    case PacketStream::TrackingPacket:
        return cameraGetTypeTDataPacket(&packet.tracking);
    case PacketStream::StatisticsPacket:
        return cameraGetTypeSDataPacket(&packet.statistics);
    case PacketStream::HistogramPacket:
        switch (modes.histogramBinsIndex) {
        case 0:
            return cameraGetTypeHDataPacket1(&packet.histogram1);
        case 1:
            return cameraGetTypeHDataPacket2(&packet.histogram2);
        case 2:
            return cameraGetTypeHDataPacket4(&packet.histogram4);
        case 3:
            return cameraGetTypeHDataPacket8(&packet.histogram8);
        case 4:
            return cameraGetTypeHDataPacket16(&packet.histogram16);
        case 5:
            return cameraGetTypeHDataPacket32(&packet.histogram32);
        default:
            return cameraGetTypeHDataPacket64(&packet.histogram64);
        }
    default:
        return cameraGetTypeFDataPacket(&packet.bitmap);
    }
}

// A packet is read once the window has taken every packet before it, as a packet loop on the
// GUI thread would, or sooner when its bytes have begun to arrive: so an unpaced stream is read
// ahead of the window, and a stop ends the reads with the packet the window was waiting for when
// it stopped (none more when it still had packets to show). A bitmap packet is always read.
bool PacketStreamReader::mayRead(int kind)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (kind != PacketStream::BitmapPacket && stopping && !owedRead)
                return false;
            if (kind == PacketStream::BitmapPacket || owedRead || taken == written) {
                owedRead = false;
                reading = true;
                return true;
            }
        }
        bool arriving = false;
        {
            QMutexLocker camera(&cameraMutex);
            arriving = serialPort.waitForReadyRead(lookAgainMs) || serialPort.isFailedOrClosed();
        }
        if (arriving) {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping && !owedRead)
                return false;
            owedRead = false;
            reading = true;
            return true;
        }
    }
}

StreamPacket *PacketStreamReader::freeSlot()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (written - taken >= slotCount) {
        workerWaits = true;
        if (!changed.wait_for(lock, fullRingCheck, [this] { return written - taken < slotCount; })
            && !serialPort.isOpen()) {
            workerWaits = false;
            return nullptr;
        }
    }
    workerWaits = false;
    return &ring[written % slotCount];
}

// The packet just read becomes the GUI thread's (or the reads have ended); the GUI thread is
// woken unless a wake-up is on its way already or it is still taking packets.
void PacketStreamReader::publish(bool ended, int result)
{
    bool wakeGui = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ended) {
            active = false;
            endResult = result;
        } else {
            ++written;
        }
        reading = false;
        wakeGui = !wakePending;
        wakePending = true;
    }
    changed.notify_all(); // for waitForPacketsRead()
    if (wakeGui)
        wake();
}

void PacketStreamReader::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    // The window has shown every packet and waits for the next one: that one is still read.
    owedRead = !reading && taken == written;
}

bool PacketStreamReader::take(StreamPacket *packet)
{
    bool freed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (taken == written) {
            // Everything told of is taken: the next packet wakes the GUI thread again.
            wakePending = false;
            return false;
        }
        *packet = ring[taken % slotCount];
        ++taken;
        freed = workerWaits;
    }
    if (freed)
        changed.notify_all();
    return true;
}

bool PacketStreamReader::finished() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return !active && taken == written;
}

int PacketStreamReader::finishedResult() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return endResult;
}

bool PacketStreamReader::running() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return active;
}

bool PacketStreamReader::waitForPacketsRead(quint64 count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return written >= count || !active; })
           && written >= count;
}
