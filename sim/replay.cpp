#include "replay.h"

#include "packetlist.h"
#include "wire.h"

#include <algorithm>

namespace sim {

namespace {

constexpr int kPollMs = 100;          // how often a wait looks at stop()
constexpr int kCommandQuietMs = 300;  // the host's command is complete after this much silence
constexpr int kCommandMaximum = 256;  // bytes of the host's command shown at most

// Bytes as a report shows them: in double quotes, printable ASCII as itself, '"' and '\' after a
// backslash, any other byte as \xHH. The camera keeps its own copy of the wire's quoting rather
// than the client's (camera/records.h): a fault in a function both shared would pass every test
// that compares the two.
QString shown(const QByteArray &bytes)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        } else {
            text += c;
        }
    }
    return QString::fromLatin1(text + '"');
}

// Microseconds as seconds with six decimals: 1500000 becomes "1.500000".
QString seconds(qint64 us)
{
    return QString::number(double(us) / 1e6, 'f', 6);
}

} // namespace

SessionReplay::SessionReplay(Wire *wire, const QString &path, double pace) : wire(wire), path(path), pace(pace)
{
}

bool SessionReplay::prepare(QString *problem, const std::function<bool()> &stopAsked)
{
    WireSessionReader reader;
    if (!reader.open(path, problem))
        return false;
    totalCommands = 0;
    for (int items = 1;; ++items) {
        if (items % 4096 == 0 && stopAsked && stopAsked()) {
            *problem = QStringLiteral("stopped while reading the session");
            return false;
        }
        const WireSessionReader::Item item = reader.next();
        if (item == WireSessionReader::Failed) {
            *problem = reader.error();
            return false;
        }
        if (item == WireSessionReader::End)
            break;
        if (item == WireSessionReader::Record && reader.record().sent)
            totalCommands += int(reader.record().bytes.count('\r'));
    }
    endsTorn = reader.torn();
    return true;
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
    WireSessionReader reader;
    QString problem;
    if (!reader.open(path, &problem))
        return false;
    bool anchored = false;
    Clock::time_point anchor = Clock::now();
    qint64 anchorUs = 0;
    for (;;) {
        if (stopping)
            return false;
        const WireSessionReader::Item item = reader.next();
        if (item == WireSessionReader::End || item == WireSessionReader::Failed)
            return true;
        if (item == WireSessionReader::Section) {
            ++sectionNumber;
            anchored = false;
            commandSoFar.clear();
            continue;
        }
        const WireRecord &record = reader.record();
        if (record.sent) {
            for (qsizetype i = 0; i < record.bytes.size(); ++i) {
                const char expected = record.bytes.at(i);
                const int byte = hostByte(Clock::time_point::max());
                if (byte < 0)
                    return false;
                if (byte != static_cast<unsigned char>(expected)) {
                    differs(reader, i, byte);
                    return false;
                }
                if (expected == '\r') {
                    ++commandsMatched;
                    commandSoFar.clear();
                } else if (commandSoFar.size() < kCommandMaximum) {
                    commandSoFar += expected;
                }
            }
            anchored = true;
            anchor = Clock::now();
            anchorUs = record.elapsedUs;
            continue;
        }
        if (pace > 0 && anchored && lookahead < 0) {
            // Due as long after the host's last bytes as in the recording; a host that has moved
            // on meanwhile gets it at once. Times are within a day, the wait within a few.
            const double waitUs = std::clamp(double(record.elapsedUs - anchorUs) / pace, 0.0, 4.0 * maximumElapsedUs);
            const auto due = anchor + std::chrono::microseconds(qint64(waitUs));
            lookahead = hostByte(due);
            if (stopping)
                return false;
        }
        wire->send(record.bytes);
    }
}

void SessionReplay::differs(WireSessionReader &reader, qsizetype at, int byte)
{
    // The recorded command from its start to its carriage return, which may go on in the
    // section's next records from the host.
    const qint64 recordedUs = reader.record().elapsedUs;
    QByteArray expected = commandSoFar;
    QByteArray rest = reader.record().bytes.mid(at);
    for (;;) {
        const qsizetype end = rest.indexOf('\r');
        expected += end < 0 ? rest : rest.left(end + 1);
        if (end >= 0 || expected.size() >= kCommandMaximum)
            break;
        WireSessionReader::Item item;
        while ((item = reader.next()) == WireSessionReader::Record && !reader.record().sent) {
        }
        if (item != WireSessionReader::Record)
            break;
        rest = reader.record().bytes;
    }
    const QByteArray host = restOfCommand(commandSoFar + char(byte));
    mismatch = true;
    if (problemReport)
        problemReport(QStringLiteral("replay: command %1 differs from the recording: the host sent %2 where "
                                     "the recording has %3 (section %4, %5 s)")
                          .arg(commandsMatched.load() + 1)
                          .arg(shown(host), shown(expected.left(kCommandMaximum)))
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
