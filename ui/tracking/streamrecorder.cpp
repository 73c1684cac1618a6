/*
 * Encodes packets into lines and hands them to a file writer between start() and stop(). The path,
 * the encoder and the counts outlive a stop, and only setFileName() with another name resets them.
 */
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

void StreamRecorder::setFileName(const QString &name)
{
    if (name == path)
        return;
    stop();
    path = name;
    created = false;
    encoder.reset();
    packetCount = byteCount = 0;
}

bool StreamRecorder::start(QString *error)
{
    if (recording)
        return true;
    if (!writer.open(path, created, error))
        return false;
    if (!encoder) {
        RecordingFormat format = RecordingFormat::Csv;
        recordingFormatForPath(path, &format);
        encoder = std::make_unique<PacketEncoder>(format, true);
    }
    // Set only after a successful open, so a failed first start tries to create the file again.
    created = true;
    recording = true;
    return true;
}

void StreamRecorder::stop()
{
    if (!recording)
        return;
    recording = false;
    writer.close();
}

void StreamRecorder::record(const RecordedPacket &packet)
{
    if (!recording)
        return;
    const QByteArray line = encoder->encode(packet);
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
