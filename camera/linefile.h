#pragma once
// Reading the files a user names: recordings, wire sessions and settings profiles. A name may
// point anywhere (a link to /dev/zero, a FIFO, a folder, a file of gigabytes), so every reader
// opens it through these two, which refuse anything but a regular file before reading a byte, and
// a file over its format's size before loading it.
//
// LineFile then hands the file out line by line through a buffer of its own, never holding more
// than one line and one buffer, and refuses a line longer than its format allows: a reader keeps
// what it parses, not the text. Nothing here blocks: a regular file is read as it is on disk.

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the path names when it is not a regular file ("a FIFO", "a character device", "a folder"
// ...); empty for a regular file (links followed) and for a name that does not exist.
QString notARegularFile(const QString &path);

// The byte count as "104,857,600 bytes (100.0 MiB)", for the messages about sizes.
QString sizeText(qint64 bytes);

// Opens `path` for reading when it names a regular file of at most `maximumSize` bytes; else -1
// with the reason (what the name is, or the size and the limit for `what`, "a settings file").
// The descriptor is the caller's to close.
int openRegularFile(const QString &path, qint64 maximumSize, const QString &what, QString *error,
                    qint64 *size = nullptr);

class LineFile
{
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile &) = delete;
    LineFile &operator=(const LineFile &) = delete;

    // Opens the file (openRegularFile's checks); lines may have at most `maximumLine` bytes.
    bool open(const QString &path, qint64 maximumSize, qsizetype maximumLine, const QString &what,
              QString *error);
    // Reads from a descriptor the caller keeps (a file already checked; the fuzzers' inputs).
    void openDescriptor(int fd, qint64 size, qsizetype maximumLine);

    enum Result {
        Line,    // the next line, without its '\n' and a CR before it
        End,     // the file ended after a whole line (or was empty)
        Torn,    // the file ended inside a line: `line` holds what there is
        TooLong, // a line longer than the limit; reading stops
        Failed,  // the system failed the read; error() says why
    };
    Result next(QByteArray *line);

    qint64 lineNumber() const { return lines; } // of the line next() returned last, from 1
    qint64 position() const { return consumed; } // bytes handed out so far
    qint64 size() const { return fileSize; }
    qsizetype maximumLine() const { return lineLimit; }
    QString error() const { return failure; }

private:
    bool refill();

    int fd = -1;
    bool owned = false;
    qint64 fileSize = 0;
    qsizetype lineLimit = 0;
    QByteArray buffer;
    qsizetype start = 0, end = 0; // the unread part of the buffer
    bool atEnd = false;
    qint64 lines = 0;
    qint64 consumed = 0;
    QString failure;
};
