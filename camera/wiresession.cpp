#include "wiresession.h"

#include "packetrecording.h"
#include "records.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace {

const QByteArray sectionMark = "# trakeye session 1";

// What a line is: a section's header line, a comment or blank, or a record.
enum class LineKind { Section, Skipped, Record };

LineKind kindOf(const QByteArray &line)
{
    if (line.startsWith(sectionMark) && (line.size() == sectionMark.size() || line.at(sectionMark.size()) == ':'))
        return LineKind::Section;
    if (line.startsWith('#') || line.trimmed().isEmpty())
        return LineKind::Skipped;
    return LineKind::Record;
}

QByteArray sectionHeaderOf(const QByteArray &line)
{
    return line.mid(sectionMark.size() + 1).trimmed();
}

QString notASession()
{
    return QStringLiteral("not a trakeye session (it has no \"%1\" line)").arg(QString::fromLatin1(sectionMark));
}

// The record of a line; the reason when it is none.
QString parseRecord(const QByteArray &line, WireRecord *record)
{
    // SECONDS DIRECTION BAUD "BYTES"
    const QString notARecord = QStringLiteral("not a record of the session");
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    const qsizetype third = second < 0 ? -1 : line.indexOf(' ', second + 1);
    if (third < 0)
        return notARecord;
    const QByteArrayView seconds = QByteArrayView(line).first(first);
    const QByteArray direction = line.mid(first + 1, second - first - 1);
    // Whole seconds and six decimals, digits only: no sign, exponent, nan or inf, and at most a
    // day, so that no sum or difference of two times can overflow.
    const qsizetype point = seconds.indexOf('.');
    const QString badTime = QStringLiteral("the time is not a number of seconds from 0 to 86400 with six decimals");
    if (point < 1 || point > 5 || seconds.size() - point != 7)
        return badTime;
    qint64 whole = 0, fraction = 0;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        if (i == point)
            continue;
        const char c = seconds[i];
        if (c < '0' || c > '9')
            return badTime;
        qint64 &part = i < point ? whole : fraction;
        part = part * 10 + (c - '0');
    }
    record->elapsedUs = whole * 1000000 + fraction;
    if (record->elapsedUs > maximumElapsedUs)
        return badTime;
    if (direction != ">" && direction != "<")
        return notARecord;
    record->sent = direction == ">";
    bool ok = false;
    record->baud = line.mid(second + 1, third - second - 1).toInt(&ok);
    if (!ok || record->baud <= 0)
        return notARecord;
    if (!unquotedText(line.mid(third + 1), &record->bytes))
        return notARecord;
    return QString();
}

} // namespace

QByteArray wireRecordLine(const WireRecord &record)
{
    char rest[32];
    // The longest int takes 11 characters, so the text needs at most 15 plus the NUL.
    std::snprintf(rest, sizeof rest, " %c %d ", record.sent ? '>' : '<', record.baud);
    return elapsedSecondsText(record.elapsedUs) + rest + quotedText(record.bytes) + '\n';
}

namespace {

// Adds a line to the session; false, with the reason, where reading stops.
bool addLine(WireSession *session, const QByteArray &line, qint64 number)
{
    switch (kindOf(line)) {
    case LineKind::Section:
        session->sections.append(WireSection{sectionHeaderOf(line), {}});
        return true;
    case LineKind::Skipped:
        return true;
    case LineKind::Record:
        break;
    }
    if (session->sections.isEmpty()) {
        session->error = QStringLiteral("line %1: %2").arg(number).arg(notASession());
        return false;
    }
    WireRecord record;
    const QString why = parseRecord(line, &record);
    if (!why.isEmpty()) {
        session->error = QStringLiteral("line %1: %2").arg(number).arg(why);
        return false;
    }
    session->sections.last().records.append(record);
    return true;
}

} // namespace

bool isWireSessionFile(const QString &path)
{
    // Only a regular file is looked into: a fifo or a device would hold the reader up.
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.read(sectionMark.size()) == sectionMark;
}

WireSession parseWireSession(const QByteArray &data)
{
    WireSession session;
    qint64 number = 0;
    for (qsizetype from = 0; from < data.size();) {
        const qsizetype newline = data.indexOf('\n', from);
        if (newline < 0) {
            session.torn = true;
            break;
        }
        QByteArray line = data.mid(from, newline - from);
        if (line.endsWith('\r'))
            line.chop(1); // as a file read by lines
        from = newline + 1;
        if (!addLine(&session, line, ++number))
            return session;
    }
    if (session.sections.isEmpty() && session.error.isEmpty())
        session.error = notASession();
    return session;
}

WireSession readWireSession(const QString &path, qint64 maximumSize)
{
    WireSession session;
    LineFile file;
    if (!file.open(path, maximumSize, maximumSessionLine, QStringLiteral("a session"), &session.error))
        return session;
    QByteArray line;
    for (;;) {
        const LineFile::Result result = file.next(&line);
        if (result == LineFile::Line) {
            if (!addLine(&session, line, file.lineNumber()))
                return session;
            continue;
        }
        if (result == LineFile::Torn)
            session.torn = true;
        else if (result == LineFile::TooLong)
            session.error = QStringLiteral("line %1: longer than the %2 a line of a session may have")
                                .arg(file.lineNumber())
                                .arg(sizeText(maximumSessionLine));
        else if (result == LineFile::Failed)
            session.error = file.error();
        break;
    }
    if (session.sections.isEmpty() && session.error.isEmpty())
        session.error = notASession();
    return session;
}

bool WireSessionReader::open(const QString &path, QString *error)
{
    // Streamed, a session may be of any length.
    return file.open(path, std::numeric_limits<qint64>::max(), maximumSessionLine, QString(), error);
}

WireSessionReader::Item WireSessionReader::next()
{
    for (;;) {
        const LineFile::Result result = file.next(&line);
        if (result == LineFile::End || result == LineFile::Torn) {
            endsTorn = result == LineFile::Torn;
            if (!inSection) {
                failure = notASession();
                return Failed;
            }
            return End;
        }
        if (result == LineFile::TooLong) {
            failure = QStringLiteral("line %1: longer than the %2 a line of a session may have")
                          .arg(file.lineNumber())
                          .arg(sizeText(maximumSessionLine));
            return Failed;
        }
        if (result == LineFile::Failed) {
            failure = file.error();
            return Failed;
        }
        switch (kindOf(line)) {
        case LineKind::Section:
            sectionHeader = sectionHeaderOf(line);
            inSection = true;
            return Section;
        case LineKind::Skipped:
            continue;
        case LineKind::Record:
            break;
        }
        const QString why = inSection ? parseRecord(line, &current) : notASession();
        if (!why.isEmpty()) {
            failure = QStringLiteral("line %1: %2").arg(file.lineNumber()).arg(why);
            return Failed;
        }
        return Record;
    }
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
