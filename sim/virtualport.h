#pragma once
// VirtualPort: the camera's serial line on a pseudo-terminal.
//
// The host opens the slave side like any serial port; this object keeps the master side and a
// slave descriptor of its own (so that the terminal's settings survive the host closing and
// opening it again). A dedicated reader thread sits in poll() on the master and reads what the
// host writes at once, judging each chunk by the line speed the host had set when it wrote it:
// the terminal is in packet mode with external processing on, so every change of the host's
// settings shows as a notice before the bytes that follow it, and the bytes still waiting at a
// notice are judged at the speed before it. Bytes whose speed differs from the camera's are passed
// through the mismatched-UART model (uart.h), in both directions. Replies are paced at the
// camera's speed (speed / 10 bytes a second) times the pace factor, or sent as fast as the
// terminal takes them with pace 0.
//
// The slave device is watched (inotify) for the host opening and closing it: while no host has
// it open, what the camera sends is lost, as on a UART with nothing attached, so a host that opens
// the port never reads a stale banner.
//
// Faults on the line: each byte may be dropped or garbled with a probability (repeatable from
// the seed), and the cable can be pulled after a number of bytes: the pseudo-terminal is closed
// (the host sees a hang-up) and a new one is advertised under the same link. The faults may be set
// from any thread and meet a reply in progress: they apply to each piece of it as it goes out, and
// a pulled cable ends it (the rest is lost).

#include "wire.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace sim {

class VirtualPort : public Wire
{
public:
    VirtualPort(double pace, uint32_t seed);
    ~VirtualPort() override;

    // Creates the pseudo-terminal and starts the reader; publish() then advertises it with a
    // link at linkPath (replacing a stale one).
    bool open(const QString &linkPath, QString *error);
    bool publish(QString *error);
    void close(); // stops the reader, removes the link
    void halt();  // ends the send in progress and every later one (before stopping the camera)
    QString devicePath() const;
    int hostSpeed() const;

    // --- Faults ---
    void setDropProbability(double p);
    void setGarbleProbability(double p);
    void hangUpAfter(int bytes); // -1 cancels
    void pullCable();            // now
    int cablePulls() const { return pulls; }
    // The camera's end takes the host's line speed at every moment, so no byte is lost to a
    // mismatch in either direction (a replayed session, whose bytes are already as the host saw
    // them). Set before open().
    void setFollowHost(bool on) { followHost = on; }
    // Writes every chunk on the line to standard error, with the speeds it was judged at.
    void setTrace(bool on) { tracing = on; }
    // Work for the sending thread while a paced reply waits for the line and wake() is called
    // (the camera's control commands), so a long reply does not hold it up. Set before open().
    void setBetweenChunks(std::function<void()> work) { betweenChunks = std::move(work); }

    // --- Wire ---
    int readByte(int timeoutMs) override;
    bool inputWaiting() override;
    bool send(const QByteArray &bytes, bool interruptible = false) override;
    void sendThenSetSpeed(const QByteArray &bytes, int baud) override;
    void setSpeed(int baud) override;
    int speed() const override;
    void wake() override;
    void discardInput() override;

private:
    bool createTerminal(QString *error);
    void closeTerminal();
    bool publishLink(QString *error);
    void readerLoop();
    void received(const QByteArray &bytes, int hostBaud);
    QByteArray applyFaults(const QByteArray &bytes);
    bool sendAt(const QByteArray &bytes, int baud, bool interruptible, int switchTo);
    // Writes to the terminal of generation `terminal`; false when interrupted, halted or the
    // cable was pulled meanwhile.
    bool writeAll(const char *data, int size, bool interruptible, int terminal);
    // Waits until `until`, running betweenChunks on each wake(); true when it ended early for a
    // host byte (forInput) or a halt.
    bool waitForInput(std::chrono::steady_clock::time_point until, bool forInput);

    const double pace;
    QString linkPath;
    QString slavePath;

    std::mutex linkMutex;
    bool published = false;
    mutable std::mutex fdMutex; // guards the descriptors against the reader's re-creation
    int masterFd = -1;
    int slaveFd = -1;
    int terminalGeneration = 0; // counts the terminals created: a pulled cable makes a new one
    int wakeRead = -1, wakeWrite = -1;
    int watchFd = -1;                     // inotify on the slave device: the host opening, closing
    std::atomic<bool> hostPresent{false}; // while nobody has the port open, replies go nowhere
    int hostOpens = 0;
    void watchHost();
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::atomic<bool> swapRequested{false};
    std::condition_variable swapDone;

    std::atomic<int> cameraBaud{19200};
    std::atomic<bool> tracing{false};
    bool followHost = false;
    std::atomic<bool> halted{false};
    std::atomic<int> pulls{0};
    void trace(const char *direction, const QByteArray &bytes, int from, int to) const;

    std::mutex inputMutex;
    std::condition_variable inputChanged;
    std::deque<char> input;
    bool woken = false;
    std::function<void()> betweenChunks;

    std::mutex faultMutex;
    std::mt19937 random;
    double dropProbability = 0;
    double garbleProbability = 0;
    int hangUpCountdown = -1;

    std::chrono::steady_clock::time_point wireFree{};
};

} // namespace sim
