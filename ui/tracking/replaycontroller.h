#pragma once
// ReplayController: a packet recording played back on the Tracking page, without a camera.
// Opening one puts the window in its replay state: the tinted replay bar (ReplayBar) on the
// page, and every camera action refused with a message (CommandRunner::setRefusal) until the
// recording is closed. The packets go to the page's displays as a live stream's do
// (TrackingPage::showRecordedPacket). A recording cannot be opened while an action or a stream
// holds the window busy.

#include "recordingplayer.h"

#include <QObject>

class CommandRunner;
class ReplayBar;
class TrackingPage;

class ReplayController : public QObject
{
    Q_OBJECT

public:
    ReplayController(TrackingPage *page, CommandRunner *runner);

    // Opens and starts playing the recording; false (with a box) when it cannot.
    bool open(const QString &path);
    void close();
    bool isActive() const { return player.isLoaded(); }
    RecordingPlayer *recordingPlayer() { return &player; }
    ReplayBar *bar() const { return replayBar; }

signals:
    void activeChanged(bool active, const QString &path);

private:
    void show(const RecordedPacket &packet);

    TrackingPage *page;
    CommandRunner *runner;
    RecordingPlayer player;
    ReplayBar *replayBar;
    bool withBitmaps = false; // the recording has bitmap packets: they draw the tracking view
};
