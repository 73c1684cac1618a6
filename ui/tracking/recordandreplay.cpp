// The Record toggle and the replay bar of the Tracking page.

#include "recordandreplay.h"

#include "camerasession.h"
#include "commandrunner.h"
#include "packetstream.h"
#include "recordcontrols.h"
#include "replaybar.h"
#include "replaycontroller.h"
#include "trackingpage.h"

#include <QVBoxLayout>

RecordAndReplay::RecordAndReplay(CommandRunner *runner, PacketStream *stream, TrackingPage *page)
    : QObject(page)
{
    recordBar = new QWidget(page);
    recordBar->setObjectName(QStringLiteral("trackingRecordBar"));
    auto *barLayout = new QVBoxLayout(recordBar);
    barLayout->setContentsMargins(9, 4, 9, 0);
    recorder = new RecordControls(recordBar);
    replayer = new ReplayController(page, runner);
    replayer->bar()->setParent(recordBar);
    barLayout->addWidget(replayer->bar());
    barLayout->addWidget(recorder);
    replayer->bar()->hide();
    connect(stream, &PacketStream::packetShown, this, [this, stream] {
        if (recorder->isRecording())
            recorder->record(stream->shownPacket());
    });
    // A recording of the camera's packets ends with the camera: a pulled cable, a cancel or End.
    connect(runner->session(), &CameraSession::stateChanged, recorder, [this](CameraSession::State state) {
        if (state == CameraSession::State::Lost || state == CameraSession::State::Cancelled
            || state == CameraSession::State::Closed)
            recorder->stop();
    });
}
