#include "recordingplayer.h"

#include <algorithm>

namespace {
constexpr qint64 untimedSpacingUs = 33333; // 30 packets a second
constexpr qint64 sliceMs = 8;              // as fast as possible: work this long, then let the window paint
} // namespace

RecordingPlayer::RecordingPlayer(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &RecordingPlayer::playDue);
}

void RecordingPlayer::setRecording(Recording &&read, const QString &fileName)
{
    close();
    recording = std::move(read);
    path = fileName;
    emit positionChanged(next);
}

void RecordingPlayer::close()
{
    pause();
    recording = Recording();
    path.clear();
    next = 0;
}

qint64 RecordingPlayer::elapsedUs(int index) const
{
    return recording.hasTimes ? recording.packets.elapsedUsAt(index) : index * untimedSpacingUs;
}

RecordedPacket RecordingPlayer::packetAt(int index) const
{
    RecordedPacket packet = recording.packets.at(index);
    packet.elapsedUs = elapsedUs(index);
    return packet;
}

void RecordingPlayer::play()
{
    if (playing || !isLoaded())
        return;
    if (next >= count())
        seek(0); // playing a finished recording starts it again
    playing = true;
    emit playingChanged(true);
    anchorUs = elapsedUs(next);
    anchorClock.start();
    schedule();
}

void RecordingPlayer::pause()
{
    timer.stop();
    if (!playing)
        return;
    playing = false;
    emit playingChanged(false);
}

void RecordingPlayer::setSpeed(double speed)
{
    factor = speed;
    // Without a new anchor the time already played would be rescaled: 10 s at 1x would count as 40
    // s at 4x, and 30 s of packets would go out at once.
    if (playing && next < count()) {
        // The new pace counts from the next packet.
        anchorUs = elapsedUs(next);
        anchorClock.start();
        schedule();
    }
}

void RecordingPlayer::step()
{
    pause();
    if (next < count())
        emitNext();
}

void RecordingPlayer::seek(int index)
{
    // count() is a valid position too: everything played.
    next = qBound(0, index, count());
    if (playing && next < count()) {
        anchorUs = elapsedUs(next);
        anchorClock.start();
        schedule();
    }
    emit moved(next);
    emit positionChanged(next);
}

void RecordingPlayer::emitNext()
{
    const RecordedPacket packet = packetAt(next++);
    emit packetReady(packet);
    emit positionChanged(next);
    if (next >= count()) {
        pause();
        emit finished();
    }
}

// The packets whose time has come go out; then the timer waits for the next one.
void RecordingPlayer::playDue()
{
    QElapsedTimer slice;
    slice.start();
    // A slot may pause or seek during emitNext(), so both conditions are checked afresh for each
    // packet.
    while (playing && next < count()) {
        if (factor > 0) {
            const qint64 dueUs = qint64(double(elapsedUs(next) - anchorUs) / factor);
            if (dueUs > anchorClock.nsecsElapsed() / 1000)
                break;
        } else if (slice.elapsed() >= sliceMs) {
            break;
        }
        emitNext();
    }
    if (playing)
        schedule();
}

void RecordingPlayer::schedule()
{
    if (!playing || next >= count())
        return;
    if (factor <= 0) {
        timer.start(0);
        return;
    }
    const qint64 dueUs = qint64(double(elapsedUs(next) - anchorUs) / factor);
    // Rounds up to whole milliseconds, so the timer does not fire before the packet is due: 1500
    // µs waits 2 ms. An overdue packet gives a negative wait, clamped to 0. A gap over an hour
    // wakes playDue() early, which finds nothing due and schedules again.
    const qint64 waitMs = (dueUs - anchorClock.nsecsElapsed() / 1000 + 999) / 1000;
    timer.start(int(std::clamp<qint64>(waitMs, 0, 60 * 60 * 1000)));
}
