#include "recordingnotice.h"

#include "recordcontrols.h"
#include "sessioncapture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

RecordingNotice::RecordingNotice(const RecordControls *packets, const SessionCapture *session, QWidget *parent)
    : QLabel(parent), packets(packets), session(session)
{
    setObjectName(QStringLiteral("recordingNotice"));
    // As wide as the status bar leaves it, never wider: a growing count does not move the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ticker.setInterval(500);
    finishedTimer.setSingleShot(true);
    connect(&ticker, &QTimer::timeout, this, &RecordingNotice::update);
    connect(&finishedTimer, &QTimer::timeout, this, [this] {
        finished.clear();
        update();
    });
    hide();
}

QString RecordingNotice::elapsedText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingNotice::packetCount(quint64 packets)
{
    return packets == 1 ? tr("1 packet") : tr("%1 packets").arg(QLocale().toString(packets));
}

void RecordingNotice::update()
{
    const QLocale locale;
    const StreamRecorder &recorder = packets->recording();
    const bool packetsRun = recorder.isRecording(), sessionRuns = session->isRecording();
    // A recording that ended since the last look says where its file went.
    QStringList ended;
    if (packetsRan && !packetsRun)
        ended << tr("Recorded %1 to %2").arg(packetCount(recorder.packets()), QDir::toNativeSeparators(recorder.fileName()));
    if (sessionRan && !sessionRuns)
        ended << tr("Recorded the session (%1) to %2")
                     .arg(locale.formattedDataSize(qint64(session->bytes())), QDir::toNativeSeparators(session->fileName()));
    if (!ended.isEmpty()) {
        finished = ended.join(QStringLiteral("; "));
        finishedTimer.start(finishedMs);
    }
    if (sessionRuns && !sessionRan)
        sessionClock.start();
    packetsRan = packetsRun;
    sessionRan = sessionRuns;

    QStringList parts;
    if (packetsRun)
        parts << tr("Recording %1: %2, %3")
                     .arg(QFileInfo(recorder.fileName()).fileName(), elapsedText(recorder.elapsedMs()),
                          packetCount(recorder.packets()));
    if (sessionRuns)
        parts << tr("Recording the session to %1: %2, %3")
                     .arg(QFileInfo(session->fileName()).fileName(), elapsedText(sessionClock.elapsed()),
                          locale.formattedDataSize(qint64(session->bytes())));
    if (parts.isEmpty() && !finished.isEmpty())
        parts << finished;
    if (packetsRun || sessionRuns) {
        finished.clear();
        finishedTimer.stop();
        ticker.start();
    } else {
        ticker.stop();
    }
    text = parts.join(QStringLiteral("  |  "));
    setToolTip(text);
    setVisible(!text.isEmpty());
    showText(text);
}

void RecordingNotice::showText(const QString &shown)
{
    QLabel::setText(fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(width(), 0)));
}

void RecordingNotice::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showText(text);
}

QSize RecordingNotice::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}
