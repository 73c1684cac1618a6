#pragma once
// RecordAndReplay: the Tracking page's recording wiring. The Record toggle (RecordControls)
// writes every live packet the page shows; the replay bar of File > Open Recording...
// (ReplayController) plays a recording through the page's displays. Both sit in a bar of their
// own that the page puts above its scrolling part.

#include <QObject>

class PacketStream;
class RecordControls;
class ReplayController;
class CommandRunner;
class TrackingPage;
class QWidget;


class RecordAndReplay : public QObject
{
    Q_OBJECT

public:
    RecordAndReplay(CommandRunner *runner, PacketStream *stream, TrackingPage *page);

    RecordControls *recordControls() const { return recorder; }
    ReplayController *replay() const { return replayer; }
    QWidget *bar() const { return recordBar; } // the replay bar and Record

private:
    QWidget *recordBar;
    RecordControls *recorder;
    ReplayController *replayer;
};
