/*
 * Connects the port's trace callback to the recorder for the length of one capture. The callback
 * goes in only after the recorder has started and comes out before the recorder stops.
 * Destruction, a restart and a reported write failure all end the capture through the same stop(),
 * which does nothing when no capture is running.
 */
#include "sessioncapture.h"

#include "globals.h"

#include <QCoreApplication>
#include <QMetaObject>

SessionCapture::SessionCapture(QObject *parent) : QObject(parent)
{
    recorder.file().setFailureHandler([this](const QString &reason) {
        // Queued to this object's thread, so the thread that reports the failure never runs stop()
        // itself.
        QMetaObject::invokeMethod(this, [this, reason] { failed(reason); }, Qt::QueuedConnection);
    });
}

SessionCapture::~SessionCapture()
{
    stop();
}

bool SessionCapture::start(const QString &fileName, QString *error)
{
    stop();
    const QString about = QStringLiteral("port %1, %2 %3")
                              .arg(serialPort.portName(), QCoreApplication::applicationName(),
                                   QCoreApplication::applicationVersion());
    if (!recorder.start(fileName, about, error))
        return false;
    path = fileName;
    // The callback runs on whichever thread moves the bytes; the recorder only queues them.
    serialPort.setTraceHandler([this](SerialPort::Direction direction, const QByteArray &bytes) {
        recorder.record(direction == SerialPort::Direction::Sent, bytes, serialPort.baudRate());
    });
    return true;
}

void SessionCapture::stop()
{
    if (!recorder.isRecording())
        return;
    serialPort.setTraceHandler({});
    recorder.stop();
}

void SessionCapture::failed(const QString &reason)
{
    // A queued failure can arrive after the capture has already ended; nothing is emitted then.
    if (!recorder.isRecording())
        return;
    stop();
    emit stopped(reason);
}
