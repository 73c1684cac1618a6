#pragma once
// FileWriter: appends bytes to a file from a thread of its own, so that whoever produces them (the
// port's I/O thread, a packet loop, the GUI thread) never waits for the disk. write() only queues;
// the writer thread writes what is queued a few times a second and at least once a second, in
// whole pieces as they were queued, so a file cut short (the program killed, the disk full) ends
// at most in one torn piece.
//
// The first failure stops the file for good: a write error (a full disk, a removed device), the
// file or its folder removed or renamed (checked at every write and once a second), or more
// queued than the disk takes. The failure handler is then called once, on the writer thread,
// with the reason; later writes are dropped.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class FileWriter
{
public:
    using FailureHandler = std::function<void(const QString &reason)>;

    FileWriter();
    ~FileWriter(); // close()
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Creates the file (or appends to it) and starts the writer thread. False with the reason
    // when it cannot be opened.
    bool open(const QString &path, bool append, QString *error);
    // Called once, on the writer thread, when the file fails. Set before open().
    void setFailureHandler(FailureHandler handler) { failureHandler = std::move(handler); }

    void write(const QByteArray &bytes); // any thread; never waits for the disk
    // Writes out what is queued, stops the thread and closes the file. False when it has failed.
    bool close();

    bool isOpen() const;
    bool hasFailed() const;
    QString failure() const;   // the reason, empty while it works
    quint64 written() const;   // bytes in the file so far (this run's)
    // The pieces (write() calls) of this run wholly in the file: after a failure, what the file
    // holds, not what was handed over.
    quint64 piecesWritten() const;
    QString path() const { return filePath; }

    // The most that may wait for the disk before the file is failed as too slow (by the write()
    // that would queue more, even while the writer thread waits for the disk).
    static constexpr qsizetype maximumQueued = 64 * 1024 * 1024;

private:
    void run();
    bool writeOut(const QByteArray &bytes); // writer thread
    bool stillThere();                      // writer thread: the path still names our file
    void fail(const QString &reason);       // writer thread
    void report();                          // writer thread: calls the failure handler

    QString filePath;
    int fd = -1;
    unsigned long long device = 0, inode = 0;
    FailureHandler failureHandler;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    QByteArray queue;
    bool running = false;
    bool stopping = false;
    bool failed = false;
    QString reason;
    quint64 bytesWritten = 0;
    quint64 bytesQueued = 0;           // by write() since open(), the pieces' ends counted in it
    std::deque<quint64> pieceEnds;     // of the pieces queued and not yet wholly written
    quint64 wholePieces = 0;
};
