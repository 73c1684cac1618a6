#pragma once
// RecordingNotice: the status bar's word on the recordings. While the Tracking page's Record or
// File > Record Session... runs, it says so with the time it has run and what it holds so far
// ("Recording packets-20270104-183012.csv: 0:42, 1,204 packets"), both when both run; when one
// stops, where its file went, for a while. The text never widens the window: it is cut in the
// middle to the room it has, whole in its tool tip.

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

class RecordControls;
class SessionCapture;

class RecordingNotice : public QLabel
{
    Q_OBJECT

public:
    RecordingNotice(const RecordControls *packets, const SessionCapture *session, QWidget *parent = nullptr);

    QString fullText() const { return text; }
    // Looks again at both recordings: call when one starts or stops.
    void update();

    // "0:42", "1:02:03"
    static QString elapsedText(qint64 milliseconds);

protected:
    void resizeEvent(QResizeEvent *event) override;
    QSize minimumSizeHint() const override;

private:
    void showText(const QString &shown);
    static QString packetCount(quint64 packets); // "1 packet", "1,204 packets"

    const RecordControls *packets;
    const SessionCapture *session;
    bool packetsRan = false, sessionRan = false; // at the last look
    QElapsedTimer sessionClock; // since the session recording was first seen running
    QString finished; // where the last file went, until the timer clears it
    QString text;
    QTimer ticker;    // the elapsed times, twice a second while recording
    QTimer finishedTimer;
    static constexpr int finishedMs = 15000;
};
