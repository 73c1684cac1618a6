#pragma once
// RecordingPlayer: plays a packet recording back, packet by packet, at the recorded pace (1x),
// four times faster, or as fast as the window takes them; it can pause, step one packet and
// jump to any packet. Each packet is handed out by packetReady() on the GUI thread; the page
// shows it through the same displays as a live stream. A recording without times plays at 30
// packets a second (the camera's frame rate).
//
// As fast as possible, packets go out in slices of a few milliseconds with the event loop turning
// in between, so the window keeps painting and answering.

#include "packetrecording.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class RecordingPlayer : public QObject
{
    Q_OBJECT

public:
    // Speeds: the recorded pace times this factor; 0 is as fast as possible.
    static constexpr double fastest = 0;

    explicit RecordingPlayer(QObject *parent = nullptr);

    // Takes a recording read (RecordingLoader) to play; it holds at least one packet. A recording
    // that stopped early at a bad line plays what came before it, and warning() says why.
    void setRecording(Recording &&read, const QString &path);
    void close();
    bool isLoaded() const { return !recording.packets.isEmpty(); }
    QString fileName() const { return path; }
    QString warning() const { return recording.error; }
    int count() const { return int(recording.packets.size()); }
    RecordedPacket packetAt(int index) const;
    RecordedPacket::Type typeAt(int index) const { return recording.packets.typeAt(index); }

    void play();
    void pause();
    bool isPlaying() const { return playing; }
    void setSpeed(double factor);
    double speed() const { return factor; }
    void step();          // the next packet, and pause
    void seek(int index); // the next packet to play; pauses nothing
    int position() const { return next; } // packets played so far (the index of the next one)
    qint64 elapsedUs(int index) const;     // a packet's time in the recording

signals:
    void packetReady(const RecordedPacket &packet);
    void positionChanged(int position);
    void moved(int position); // by seek(), not by playing
    void playingChanged(bool playing);
    void finished(); // the last packet has been played

private:
    void playDue();
    void schedule();
    void emitNext();

    QString path;
    Recording recording;
    int next = 0;
    bool playing = false;
    double factor = 1;
    QTimer timer;
    // Where the clock was started: the recorded time of packet `anchorIndex` at anchorClock's 0.
    QElapsedTimer anchorClock;
    qint64 anchorUs = 0;
};
