#pragma once
// Wire sessions: every byte a program sent to the camera and received from it, with its time,
// direction and line speed, as `trakeye --record` and the window's File > Record Session... write
// them and `trakeye-sim --replay` plays them back.
//
// A session file is text, one record a line, so a file cut short (the program killed, the disk
// full) is readable up to its last whole line:
//
//   # trakeye session 1: 2026-05-01T14:03:07.125+02:00, port /dev/ttyUSB0, trakeye 1.0
//   0.000412 > 230400 "\x00\x00\x00\rRS\r"
//   0.751978 < 19200 "\rTrakeye v1.02\r:"
//
// A "# trakeye session" line begins a section: one run of the tool or one recording of the window,
// from the moment it was started; a file written again by --record gets a section more. Other
// lines starting with '#' are comments. A record is the seconds since its section began (six
// decimals), '>' for bytes sent to the camera or '<' for bytes received, the host's line speed,
// and the bytes in double quotes, printable ASCII as itself, '"' and '\' after a backslash, any
// other byte as \xHH.

#include "filewriter.h"
#include "linefile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

struct WireRecord {
    qint64 elapsedUs = 0;
    bool sent = false; // to the camera; else received from it
    int baud = 0;
    QByteArray bytes;
};

struct WireSection {
    QByteArray header; // what follows "# trakeye session 1" on its line
    QList<WireRecord> records;
};

struct WireSession {
    QList<WireSection> sections;
    bool torn = false; // the file ended inside a line, which is left out
    QString error;     // why reading stopped early, with the line number; empty when whole
};

// The longest line of a session: a record of one read or write of the port (a read takes at most
// 64 KiB, four times that as text).
constexpr qsizetype maximumSessionLine = 16 * 1024 * 1024;

// Reads a whole session into memory: only a regular file of at most `maximumSize` bytes.
WireSession readWireSession(const QString &path, qint64 maximumSize = qint64(1) << 30);
WireSession parseWireSession(const QByteArray &data);
bool isWireSessionFile(const QString &path); // it begins with a section's header line
QByteArray wireRecordLine(const WireRecord &record); // one record's line, with its '\n'

// Reads a session file one record at a time, holding nothing but the line at hand (the virtual
// camera's replay, which may play a session of any length).
class WireSessionReader
{
public:
    bool open(const QString &path, QString *error); // a regular file; else false with the reason
    enum Item {
        Section, // a section begins: header()
        Record,  // the section's next record: record()
        End,     // the end of the file (torn() when it ended inside a line)
        Failed,  // a line that is not part of a session: error() names it
    };
    Item next();
    const QByteArray &header() const { return sectionHeader; }
    const WireRecord &record() const { return current; }
    bool torn() const { return endsTorn; }
    QString error() const { return failure; }

private:
    LineFile file;
    QByteArray line, sectionHeader;
    WireRecord current;
    bool inSection = false;
    bool endsTorn = false;
    QString failure;
};

// Writes a wire session's section. record() may be called from any thread (the port's trace
// callback); it never waits for the disk.
class WireSessionRecorder
{
public:
    // Appends a section to the file (created when missing); `about` goes on its header line after
    // the local time (the port and the program, for example).
    bool start(const QString &path, const QString &about, QString *error);
    void record(bool sent, const QByteArray &bytes, int baud);
    bool stop(); // writes out what waits; false when the file failed
    bool isRecording() const { return recording; }
    quint64 records() const { return recordCount; }
    quint64 bytes() const { return byteCount; }
    FileWriter &file() { return writer; }

private:
    FileWriter writer;
    std::mutex mutex; // keeps the records in order and their times increasing
    QElapsedTimer clock;
    qint64 lastUs = -1;
    std::atomic<bool> recording{false};
    std::atomic<quint64> recordCount{0};
    std::atomic<quint64> byteCount{0};
};
