#pragma once
// PacketStreamReader: the packet reads of a running stream, on a camera worker. The worker reads
// one packet after another into a ring of slots without waiting for the window, and the GUI thread
// takes what has arrived. The worker wakes the GUI thread only when the GUI thread has taken every
// packet it was told of (one wake-up for all the packets that come meanwhile), so a fast stream
// costs a hand-over per batch of packets rather than per packet, and nothing is allocated per
// packet. When the window falls behind, the ring fills and the worker waits for a free slot, so
// the packets wait in the port's receive queue instead: none is lost or read twice.
//
// The reads follow the camera's modes: in line mode each tracking, statistics or histogram packet
// is followed by its bitmap packet; in switching mode tracking and statistics packets alternate;
// in poll mode one packet (with its bitmap) is all. A failed read ends the reads with its result,
// and stop() ends them once the packet in flight, and its bitmap, has been read.

#include "trakeye_records.h"

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// One packet read, as the ring holds it; `kind` is a PacketStream::PacketKind.
struct StreamPacket {
    int kind = 0;
    union {
        Trakeye_tracking_data_t tracking;
        Trakeye_statistics_data_t statistics;
        Trakeye_histogram_data_1_t histogram1;
        Trakeye_histogram_data_2_t histogram2;
        Trakeye_histogram_data_4_t histogram4;
        Trakeye_histogram_data_8_t histogram8;
        Trakeye_histogram_data_16_t histogram16;
        Trakeye_histogram_data_32_t histogram32;
        Trakeye_histogram_data_64_t histogram64;
        Trakeye_image_data_t bitmap;
    };
    StreamPacket() : bitmap{} {}
};

class PacketStreamReader
{
public:
    struct Modes {
        bool line = false, switching = false, poll = false;
        int histogramBinsIndex = 0; // 0..6: 1, 2, 4 ... 64 bins
    };
    // Called on the worker when packets wait and the GUI thread should come for them.
    using Wake = std::function<void()>;

    explicit PacketStreamReader(Wake wake);
    ~PacketStreamReader();
    PacketStreamReader(const PacketStreamReader &) = delete;
    PacketStreamReader &operator=(const PacketStreamReader &) = delete;

    // GUI thread, before the worker runs: the reads start afresh with a packet of `kind`.
    void prepare(int kind, const Modes &modes);
    // Worker: reads until a stop, a failure or poll mode's packet; returns the failed read's
    // result, otherwise 0 (also what finishedResult() gives afterwards).
    int run();
    // Any thread: no packet read starts after the one in flight (and its bitmap packet).
    void stop();

    // GUI thread: from now on the worker's next packet (or its end) wakes the GUI thread again.
    void rearm();
    // GUI thread: the oldest packet read and not yet taken; false when none waits.
    bool take(StreamPacket *packet);
    // GUI thread: the worker has ended and every packet it read has been taken.
    bool finished() const;
    int finishedResult() const;
    // Whether run() is between prepare() and its end.
    bool running() const;

    // Any thread: waits until `count` packets have been read since prepare(), or `timeoutMs`
    // has passed; true when they have.
    bool waitForPacketsRead(quint64 count, int timeoutMs) const;

private:
    bool mayRead(int kind); // worker: false when the reads end here
    int read(int kind, StreamPacket &packet) const;
    int nextKind(int kind, int streamKind) const;
    StreamPacket *freeSlot(); // worker: waits for room; null once the port is closed under it
    void publish(bool ended, int result);

    static constexpr quint64 slotCount = 1024;

    Wake wake;
    std::unique_ptr<StreamPacket[]> ring;
    int firstKind = 0;
    Modes modes;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    quint64 written = 0;      // packets read into the ring since prepare()
    quint64 taken = 0;        // packets the GUI thread has taken
    bool stopping = false;
    bool reading = false;     // the worker has decided to read a packet and not yet published it
    bool owedRead = false;    // a stop came while the window waited for a packet: it is read
    bool active = false;      // run() has not ended yet
    bool wakePending = false; // a wake-up is on its way to the GUI thread
    bool workerWaits = false; // the worker waits for a free slot
    int endResult = 0;
};
