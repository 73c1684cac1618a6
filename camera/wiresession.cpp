/*
 * Turns wire traffic into text lines and back. Reading splits the whole data at newlines, sorts
 * each line into section mark, comment or record, and stops at the first line it cannot place,
 * returning the sections gathered so far with an error. Recording goes from start(), which opens
 * the writer and puts down a section header, through record() calls to stop(). One mutex orders
 * header, records and the end of recording, while the atomic flag and counters can be read without
 * it.
 */
#include "wiresession.h"

#include "packetrecording.h"
#include "records.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

namespace {

const QByteArray sectionMark = "# trakeye session 1";

bool parseRecord(const QByteArray &line, WireRecord *record)
{
    // SECONDS DIRECTION BAUD "BYTES"
    const qsizetype first = line.indexOf(' ');
    // A missing space carries -1 through to the one test below. Only the first three spaces
    // separate fields, so the quoted bytes may contain spaces.
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    const qsizetype third = second < 0 ? -1 : line.indexOf(' ', second + 1);
    if (third < 0)
        return false;
    const QByteArray seconds = line.left(first);
    const QByteArray direction = line.mid(first + 1, second - first - 1);
    bool ok = false;
    const qsizetype point = seconds.indexOf('.');
    // Needs a digit position before the point and exactly six characters after it: "0.000412" has
    // size 8 and point 1, and 8 - 1 = 7.
    if (point < 1 || seconds.size() - point != 7)
        return false;
    const qint64 whole = seconds.left(point).toLongLong(&ok);
    if (!ok || whole < 0)
        return false;
    const qint64 fraction = seconds.mid(point + 1).toLongLong(&ok);
    if (!ok || fraction < 0)
        return false;
    record->elapsedUs = whole * 1000000 + fraction;
    if (direction != ">" && direction != "<")
        return false;
    record->sent = direction == ">";
    record->baud = line.mid(second + 1, third - second - 1).toInt(&ok);
    if (!ok || record->baud <= 0)
        return false;
    return unquotedText(line.mid(third + 1), &record->bytes);
}

} // namespace

QByteArray wireRecordLine(const WireRecord &record)
{
    char rest[32];
    // The longest int takes 11 characters, so the text needs at most 15 plus the NUL.
    std::snprintf(rest, sizeof rest, " %c %d ", record.sent ? '>' : '<', record.baud);
    return elapsedSecondsText(record.elapsedUs) + rest + quotedText(record.bytes) + '\n';
}

WireSession parseWireSession(const QByteArray &data)
{
    WireSession session;
    QByteArrayList lines = data.split('\n');
    // Data ending in a newline splits into a last element that is empty; anything else there is a
    // partial line. Either way the element is dropped below.
    if (!lines.last().isEmpty())
        session.torn = true;
    lines.removeLast();
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        // The character after the mark is checked so that "# trakeye session 10" counts as a
        // comment, not as a section.
        if (line.startsWith(sectionMark) && (line.size() == sectionMark.size() || line.at(sectionMark.size()) == ':')) {
            session.sections.append(WireSection{line.mid(sectionMark.size() + 1).trimmed(), {}});
            continue;
        }
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        WireRecord record;
        if (session.sections.isEmpty()) {
            session.error = QStringLiteral("line %1: not a trakeye session (it has no \"%2\" line)")
                                .arg(n + 1).arg(QString::fromLatin1(sectionMark));
            return session;
        }
        if (!parseRecord(line, &record)) {
            session.error = QStringLiteral("line %1: not a record of the session").arg(n + 1);
            return session;
        }
        session.sections.last().records.append(record);
    }
    if (session.sections.isEmpty() && session.error.isEmpty())
        session.error = QStringLiteral("not a trakeye session (it has no \"%1\" line)").arg(QString::fromLatin1(sectionMark));
    return session;
}

WireSession readWireSession(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WireSession session;
        session.error = file.errorString();
        return session;
    }
    return parseWireSession(file.readAll());
}

bool WireSessionRecorder::start(const QString &path, const QString &about, QString *error)
{
    stop();
    if (!writer.open(path, true, error))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    QByteArray header = sectionMark + ": " + isoLocalTime(QDateTime::currentDateTime());
    if (!about.isEmpty())
        header += ", " + about.toUtf8();
    // A newline inside the header would make its remainder a line of its own, which parsing would
    // reject.
    writer.write(header.replace('\n', ' ') + '\n');
    clock.start();
    lastUs = -1;
    recordCount = 0;
    byteCount = 0;
    recording = true;
    return true;
}

void WireSessionRecorder::record(bool sent, const QByteArray &bytes, int baud)
{
    if (!recording || bytes.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!recording)
        return;
    WireRecord record;
    // Clamped to the previous time, so records never step backwards; equal times are possible.
    record.elapsedUs = std::max(clock.nsecsElapsed() / 1000, lastUs);
    lastUs = record.elapsedUs;
    record.sent = sent;
    record.baud = baud;
    record.bytes = bytes;
    writer.write(wireRecordLine(record));
    ++recordCount;
    byteCount += quint64(bytes.size());
}

bool WireSessionRecorder::stop()
{
    {
        // Once the flag is cleared under the lock, no record() call can still write when the
        // writer is closed.
        std::lock_guard<std::mutex> lock(mutex);
        recording = false;
    }
    return writer.close();
}
