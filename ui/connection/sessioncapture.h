#pragma once
// SessionCapture: File > Record Session... Every byte the window sends to the camera and receives
// from it goes, with its time, direction and line speed, into a wire session file (wiresession.h)
// through the port's trace callback, for trakeye-sim --replay and bug reports. The file is
// written by a thread of its own; a write failure stops the capture and is told once by stopped().

#include "wiresession.h"

#include <QObject>

class SessionCapture : public QObject
{
    Q_OBJECT

public:
    explicit SessionCapture(QObject *parent = nullptr);
    ~SessionCapture() override;

    // Appends a section to the file (created when missing). False with the reason.
    bool start(const QString &path, QString *error);
    void stop();
    bool isRecording() const { return recorder.isRecording(); }
    QString fileName() const { return path; }
    quint64 bytes() const { return recorder.bytes(); }

signals:
    void stopped(const QString &reason); // on the GUI thread, once

private:
    void failed(const QString &reason);

    WireSessionRecorder recorder;
    QString path;
};
