#pragma once
// StreamRecorder: the Record toggle's file. Every packet handed to it becomes a line of a packet
// recording (packetrecording.h) in the format its file's suffix asks for; the line is made on the
// caller's thread (a few microseconds) and written by a FileWriter thread, so the window never
// waits for the disk. Each start begins a file of its own, with the elapsed times from zero. A
// write failure (a full disk, the folder removed) stops the recording and is told once by
// stopped().

#include "filewriter.h"
#include "packetrecording.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class StreamRecorder : public QObject
{
    Q_OBJECT

public:
    explicit StreamRecorder(QObject *parent = nullptr);
    ~StreamRecorder() override;

    // Records into the file from now on, replacing what it held (a recording running ends first).
    // Its suffix gives the format: .csv, or JSON lines for .json, .jsonl and .ndjson; any other
    // suffix gets CSV. False with the reason when it cannot be opened.
    bool start(const QString &path, QString *error);
    void stop();
    bool isRecording() const { return recording; }
    void record(const RecordedPacket &packet); // a no-op while not recording

    // The file of the recording running or last run, and what went into it: while it runs, the
    // packets handed over; once it has stopped, the packets and bytes the file holds (a full disk
    // stops it with lines still on their way).
    QString fileName() const { return path; }
    quint64 packets() const { return recording ? packetCount : writer.piecesWritten(); }
    quint64 bytes() const { return recording ? byteCount : writer.written(); }
    qint64 elapsedMs() const; // since it started, until it stopped

signals:
    // The recording stopped by itself; `reason` says why (on the GUI thread, once).
    void stopped(const QString &reason);

private:
    void writerFailed(const QString &reason);

    QString path;
    FileWriter writer;
    std::unique_ptr<PacketEncoder> encoder;
    QByteArray line; // the packet's line, made here again for each packet
    bool recording = false;
    QElapsedTimer clock;
    qint64 stoppedAtMs = 0;
    quint64 packetCount = 0;
    quint64 byteCount = 0;
};
