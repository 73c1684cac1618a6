#pragma once
// SessionReplay: a recorded wire session (wiresession.h) played back as the camera.
//
// The bytes the recorded host sent are what the host must send again, in order; the camera's
// recorded bytes are sent back once the host has sent everything that was recorded before them.
// Paced, each block of the camera's goes out as long after the host's last block as it did in
// the recording (divided by the pace factor); a host that moves on before then (stops a stream
// early) gets the blocks still due at once. Unpaced, every block goes out as soon as it may.
//
// The first byte that differs from the recording ends the replay: the command it belongs to (the
// host's bytes up to its carriage return) is reported with the recorded one, and from then on the
// camera refuses every command ("NCK"). Bytes after the end of the recording are reported and
// refused the same way.
//
// The session is read as it is played, one record at a time (WireSessionReader), so a session
// of any length takes no more memory than its longest line; prepare() reads it through once
// beforehand to check it whole and count its commands.

#include "wiresession.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace sim {

class Wire;

class SessionReplay
{
public:
    // pace: 1 the recorded timing, N that many times faster, 0 as fast as the host takes it.
    SessionReplay(Wire *wire, const QString &path, double pace);

    // Reads the session through: false with the reason when it is not one, or when `stopAsked`
    // says so (looked at every few thousand lines). torn() then tells whether it ends inside a
    // record.
    bool prepare(QString *problem, const std::function<bool()> &stopAsked);
    bool torn() const { return endsTorn; }

    // Runs until stop(); calls `ready` first (the port can then be advertised).
    void run(const std::function<void()> &ready = {});
    void stop();

    // Where the reports go: `problem` for a difference (once), `progress` when the whole
    // recording has been played. Set before run().
    void setReports(std::function<void(const QString &)> problem, std::function<void(const QString &)> progress);

    // "replay: command N of M" plus ", differs" or ", done".
    QString status() const;
    bool differed() const { return mismatch; }
    int commandCount() const { return totalCommands; }

private:
    using Clock = std::chrono::steady_clock;
    // The next host byte, waiting at most until `until`; -1 at the deadline or on stop().
    int hostByte(Clock::time_point until);
    bool play(); // false when stopped or on a difference
    // Reports the host's `byte` where the recording has the byte at `at` of the record the reader
    // holds.
    void differs(WireSessionReader &reader, qsizetype at, int byte);
    void afterEnd(int byte);
    QByteArray restOfCommand(QByteArray bytes); // reads the host's bytes to its carriage return
    void settle();                              // swallows the host's bytes until stop()

    Wire *wire;
    const QString path;
    const double pace;
    bool endsTorn = false;
    int sectionNumber = 0;
    QByteArray commandSoFar; // the host's bytes of the command being matched
    std::function<void(const QString &)> problemReport, progressReport;

    std::atomic<bool> stopping{false};
    std::atomic<bool> mismatch{false};
    std::atomic<bool> finished{false};
    std::atomic<int> commandsMatched{0};
    int totalCommands = 0;
    int lookahead = -1; // a host byte read while waiting to send, not matched yet
};

} // namespace sim
