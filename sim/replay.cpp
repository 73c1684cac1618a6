/*
 * Walks a recorded session section by section, matching host bytes one at a time and sending the
 * camera's blocks in between. run() drives it: play() does the matching, differs() or afterEnd()
 * reports the first departure, and settle() then holds the loop until stop(). All reading goes
 * through hostByte(), which also hands back a byte caught early while a block was waiting for its
 * time. The progress flags and matched count are atomic, so status() and stop() can be called from
 * other threads during run().
 */
#include "replay.h"

#include "records.h"
#include "wire.h"

namespace sim {

namespace {

constexpr int kPollMs = 100;          // how often a wait looks at stop()
constexpr int kCommandQuietMs = 300;  // the host's command is complete after this much silence
constexpr int kCommandMaximum = 256;  // bytes of the host's command shown at most

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(quotedText(bytes));
}

// Microseconds as seconds with six decimals: 1500000 becomes "1.500000".
QString seconds(qint64 us)
{
    return QString::number(double(us) / 1e6, 'f', 6);
}

} // namespace

SessionReplay::SessionReplay(Wire *wire, const WireSession &session, double pace)
    : wire(wire), session(session), pace(pace)
{
    for (const WireSection &section : session.sections) {
        for (const WireRecord &record : section.records) {
            // Counts carriage returns, as play() does when it matches, so the two numbers in
            // status() agree at the end.
            if (record.sent)
                totalCommands += int(record.bytes.count('\r'));
        }
    }
}

void SessionReplay::setReports(std::function<void(const QString &)> problem,
                               std::function<void(const QString &)> progress)
{
    problemReport = std::move(problem);
    progressReport = std::move(progress);
}

void SessionReplay::run(const std::function<void()> &ready)
{
    if (ready)
        ready();
    if (!play()) {
        // play() also returns false on stop(), when no command is waiting for a refusal.
        if (mismatch)
            wire->send("NCK\r:"); // the command that differed
        return settle();
    }
    finished = true;
    if (progressReport)
        progressReport(QStringLiteral("replay: the whole recording has been played (%1 commands)").arg(totalCommands));
    // A byte left in lookahead by the last paced block comes out here, so it too counts as sent
    // after the end.
    const int byte = hostByte(Clock::time_point::max());
    if (byte >= 0) {
        afterEnd(byte);
        wire->send("NCK\r:");
    }
    settle();
}

void SessionReplay::stop()
{
    // The flag goes first, so that a wait ended by wake() finds it set when hostByte() tests its
    // loop.
    stopping = true;
    wire->wake();
}

QString SessionReplay::status() const
{
    QString text = QStringLiteral("replay: command %1 of %2").arg(commandsMatched.load()).arg(totalCommands);
    // A byte after the end sets mismatch although finished is already true; the difference takes
    // precedence.
    if (mismatch)
        text += QStringLiteral(", differs");
    else if (finished)
        text += QStringLiteral(", done");
    return text;
}

int SessionReplay::hostByte(Clock::time_point until)
{
    // The held byte comes before new ones to keep the host's order, and is returned even if the
    // deadline has passed.
    if (lookahead >= 0) {
        const int byte = lookahead;
        lookahead = -1;
        return byte;
    }
    while (!stopping) {
        int waitMs = kPollMs;
        if (until != Clock::time_point::max()) {
            // Whole milliseconds only, so under 1 ms left counts as expired. With 250 ms left the
            // waits are at most 100, 100 and 50 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return -1;
            waitMs = int(std::min<long long>(left, kPollMs));
        }
        const int byte = wire->readByte(waitMs);
        if (byte >= 0)
            return byte;
    }
    return -1;
}

bool SessionReplay::play()
{
    for (const WireSection &section : session.sections) {
        qsizetype position = 0; // among the section's bytes from the host
        // Until the section's first host bytes there is nothing to time from, so camera blocks
        // before them go out at once.
        bool anchored = false;
        Clock::time_point anchor = Clock::now();
        qint64 anchorUs = 0;
        for (const WireRecord &record : section.records) {
            // Unpaced camera blocks never reach hostByte(), so stop() has to be noticed here.
            if (stopping)
                return false;
            if (record.sent) {
                for (const char expected : record.bytes) {
                    const int byte = hostByte(Clock::time_point::max());
                    if (byte < 0)
                        return false;
                    // Where char is signed, a recorded 0xC3 would be -61 without the cast and
                    // never equal a non-negative byte.
                    if (byte != static_cast<unsigned char>(expected)) {
                        differs(section, position, byte, record.elapsedUs);
                        return false;
                    }
                    ++position;
                    if (expected == '\r')
                        ++commandsMatched;
                }
                anchored = true;
                anchor = Clock::now();
                anchorUs = record.elapsedUs;
                continue;
            }
            if (pace > 0 && anchored && lookahead < 0) {
                // Due as long after the host's last bytes as in the recording; a host that has
                // moved on meanwhile gets it at once.
                const auto due = anchor + std::chrono::microseconds(qint64(double(record.elapsedUs - anchorUs) / pace));
                // A byte that arrives early ends the wait and stays held, so the blocks up to the
                // next host record skip theirs. At the deadline this stays -1.
                lookahead = hostByte(due);
                if (stopping)
                    return false;
            }
            wire->send(record.bytes);
        }
    }
    return true;
}

void SessionReplay::differs(const WireSection &section, qsizetype position, int byte, qint64 recordedUs)
{
    // The section's bytes from the host as one piece.
    QByteArray sent;
    for (const WireRecord &record : section.records) {
        if (record.sent)
            sent += record.bytes;
    }
    // Position 0 is handled apart because lastIndexOf() takes -1 as the last character. For
    // "GV\rLS\r" and position 4, the return at 2 gives start 3 and the one at 5 gives end, so
    // expected is "LS\r".
    const qsizetype start = position == 0 ? 0 : sent.lastIndexOf('\r', position - 1) + 1;
    const qsizetype end = sent.indexOf('\r', position);
    const QByteArray expected = sent.mid(start, end < 0 ? -1 : end - start + 1);
    // The bytes before position matched, so the recording supplies them; the rest is read from the
    // host, which also clears the command off the line before run() refuses it.
    const QByteArray host = restOfCommand(sent.mid(start, position - start) + char(byte));
    // Pointer distance gives the index, so section must be a reference into session.sections, not
    // a copy.
    const int sectionNumber = int(&section - session.sections.constData()) + 1;
    mismatch = true;
    if (problemReport)
        problemReport(QStringLiteral("replay: command %1 differs from the recording: the host sent %2 where "
                                     "the recording has %3 (section %4, %5 s)")
                          .arg(commandsMatched.load() + 1)
                          .arg(shown(host), shown(expected))
                          .arg(sectionNumber)
                          .arg(seconds(recordedUs)));
}

void SessionReplay::afterEnd(int byte)
{
    const QByteArray host = restOfCommand(QByteArray(1, char(byte)));
    mismatch = true;
    if (problemReport)
        problemReport(QStringLiteral("replay: the host sent %1 after the end of the recording (%2 commands)")
                          .arg(shown(host))
                          .arg(totalCommands));
}

QByteArray SessionReplay::restOfCommand(QByteArray bytes)
{
    // Returns at once if the byte passed in was already the carriage return. The limit counts the
    // bytes passed in as well.
    while (!bytes.endsWith('\r') && bytes.size() < kCommandMaximum) {
        const int next = hostByte(Clock::now() + std::chrono::milliseconds(kCommandQuietMs));
        if (next < 0)
            break;
        bytes += char(next);
    }
    return bytes;
}

// After a difference the camera knows no command any more: each one is refused at once, so the
// host fails fast instead of waiting out its time budgets.
void SessionReplay::settle()
{
    while (!stopping) {
        if (hostByte(Clock::time_point::max()) == '\r' && mismatch)
            wire->send("NCK\r:");
    }
}

} // namespace sim
