#include "streamrecorder.h"

#include <QMetaObject>

StreamRecorder::StreamRecorder(QObject *parent) : QObject(parent)
{
    // The writer thread tells of a failure; the recording ends on the GUI thread.
    writer.setFailureHandler([this](const QString &reason) {
        QMetaObject::invokeMethod(this, [this, reason] { writerFailed(reason); }, Qt::QueuedConnection);
    });
}

StreamRecorder::~StreamRecorder()
{
    writer.close();
}

bool StreamRecorder::start(const QString &name, QString *error)
{
    stop();
    if (!writer.open(name, false, error))
        return false;
    RecordingFormat format = RecordingFormat::Csv;
    if (!recordingFormatForPath(name, &format))
        format = RecordingFormat::Csv;
    encoder = std::make_unique<PacketEncoder>(format, true);
    path = name;
    packetCount = byteCount = 0;
    clock.start();
    recording = true;
    return true;
}

void StreamRecorder::stop()
{
    if (!recording)
        return;
    recording = false;
    stoppedAtMs = clock.elapsed();
    writer.close();
}

qint64 StreamRecorder::elapsedMs() const
{
    if (recording)
        return clock.elapsed();
    return clock.isValid() ? stoppedAtMs : 0;
}

void StreamRecorder::record(const RecordedPacket &packet)
{
    if (!recording)
        return;
    line.resize(0); // keeps its room: a tracking or statistics line allocates nothing
    encoder->encode(packet, line);
    writer.write(line);
    ++packetCount;
    byteCount += quint64(line.size());
}

void StreamRecorder::writerFailed(const QString &reason)
{
    // A queued failure may arrive after stop(), or a second one after the first: while nothing is
    // recording it is dropped without a signal.
    if (!recording)
        return;
    stop();
    emit stopped(reason);
}
