#pragma once
// ReplayController: a packet recording played back on the Tracking page, without a camera.
// Opening one puts the session in its Replaying state: the tinted replay bar (ReplayBar) on the
// page, and every camera action refused with a message until the recording is closed. The packets go to the page's displays as a live stream's do
// (TrackingPage::showRecordedPacket). A recording cannot be opened while an action or a stream
// holds the window busy.
//
// The file is read off the GUI thread (RecordingLoader), with its progress and Cancel; one larger
// than the memory a replay may take (replayMemoryLimit()) is refused before it is read.

#include "recordingloader.h"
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

    // Starts reading the recording, and plays it once read (activeChanged()); false (with a box)
    // when it cannot be opened. A box also tells when the reading fails.
    bool open(const QString &path);
    void close();
    bool isActive() const { return player.isLoaded(); }
    bool isLoading() const { return loader->isLoading(); }
    RecordingLoader *recordingLoader() const { return loader; }
    // The most memory a replay may take: the window's setting Replay/memoryLimit (bytes), 1 GiB
    // unless set.
    static qint64 replayMemoryLimit();
    RecordingPlayer *recordingPlayer() { return &player; }
    ReplayBar *bar() const { return replayBar; }

signals:
    void activeChanged(bool active, const QString &path);

private:
    void loaded(const QString &path);
    void show(const RecordedPacket &packet);

    TrackingPage *page;
    CommandRunner *runner;
    RecordingPlayer player;
    RecordingLoader *loader;
    ReplayBar *replayBar;
    bool withBitmaps = false; // the recording has bitmap packets: they draw the tracking view
};
