#pragma once
// StreamRecorder: the Record toggle's file. Every packet handed to it becomes a line of a packet
// recording (packetrecording.h) in the format its file's suffix asks for; the line is made on the
// caller's thread (a few microseconds) and written by a FileWriter thread, so the window never
// waits for the disk. The file is chosen once; recording again after a stop appends to it, and the
// elapsed times go on from the first start. A write failure (a full disk, the folder removed)
// stops the recording and is told once by stopped().

#include "filewriter.h"
#include "packetrecording.h"

#include <QObject>
#include <QString>

#include <memory>

class StreamRecorder : public QObject
{
    Q_OBJECT

public:
    explicit StreamRecorder(QObject *parent = nullptr);
    ~StreamRecorder() override;

    // The file for this session (none recorded yet): its suffix gives the format, .csv or JSON
    // lines (.json, .jsonl, .ndjson); any other suffix gets CSV.
    void setFileName(const QString &path);
    QString fileName() const { return path; }

    // Opens the file (created the first time, appended to later). False with the reason.
    bool start(QString *error);
    void stop();
    bool isRecording() const { return recording; }
    void record(const RecordedPacket &packet); // a no-op while not recording

    quint64 packets() const { return packetCount; }
    quint64 bytes() const { return byteCount; }

signals:
    // The recording stopped by itself; `reason` says why (on the GUI thread, once).
    void stopped(const QString &reason);

private:
    void writerFailed(const QString &reason);

    QString path;
    FileWriter writer;
    std::unique_ptr<PacketEncoder> encoder;
    bool recording = false;
    bool created = false;
    quint64 packetCount = 0;
    quint64 byteCount = 0;
};
