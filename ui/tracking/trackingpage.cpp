// The Tracking page: the frame of the streams, their views, the history, the tuning and the
// recording.

#include "trackingpage.h"

#include "historyplot.h"
#include "packetstream.h"
#include "recordandreplay.h"
#include "streamviews.h"
#include "tuningtab.h"
#include "ui_mainwindow.h"

#include <QBoxLayout>
#include <QTabWidget>

TrackingPage::TrackingPage(QWidget *parent) : QWidget(parent)
{
}

TrackingPage::~TrackingPage()
{
    delete liveViews;
}

void TrackingPage::setUp(Ui_MainWindow *form, CommandRunner *commandRunner, CameraSettings *cameraSettings, QLabel *rateLabel)
{
    ui = form;
    liveViews = new StreamViews(ui, window(), rateLabel);
    // The history and tuning tabs, made in code so the form stays as it is.
    plotsTabs = new QTabWidget(this);
    plotsTabs->setObjectName(QStringLiteral("trackingPlotsTabWidget"));
    history = new HistoryPlot(plotsTabs);
    plotsTabs->addTab(history, tr("History"));
    packets = new PacketStream(ui, commandRunner, cameraSettings, liveViews->display(), history, this);
    tuning = new TuningTab(plotsTabs, commandRunner, cameraSettings, this);
    recording = new RecordAndReplay(commandRunner, packets, this);
    makeConnections();
}

void TrackingPage::makeConnections()
{
    connect(packets, &PacketStream::trackingPacket, tuning, &TuningTab::trackingPacket);
    connect(packets, &PacketStream::streamStarted, tuning, &TuningTab::streamStarted);
    connect(packets, &PacketStream::displaysStopped, tuning, &TuningTab::streamStopped);
}

void TrackingPage::addPlotsBelow()
{
    // Record and the replay bar above the part that scrolls, so that a small screen keeps them in
    // view; the live displays take the room the tabs' own size leaves.
    if (auto *pageLayout = qobject_cast<QBoxLayout *>(layout())) {
        pageLayout->insertWidget(0, recording->bar());
        pageLayout->setStretch(1, 1);
        pageLayout->addWidget(plotsTabs, 0);
    }
}

void TrackingPage::resetControls()
{
    liveViews->reset();
    packets->resetControls();
}

void TrackingPage::setAxisBackground(bool active)
{
    liveViews->setAxisBackground(active);
}

void TrackingPage::fitView()
{
    liveViews->fitView();
}

bool TrackingPage::streamRunning() const
{
    return packets->running() != PacketStream::Stream::None;
}

bool TrackingPage::waitForPacketsRead(quint64 count, int timeoutMs) const
{
    return packets->waitForPacketsRead(count, timeoutMs);
}

RecordControls *TrackingPage::recordControls() const
{
    return recording->recordControls();
}

ReplayController *TrackingPage::replay() const
{
    return recording->replay();
}

TrackingPage::StartSlot TrackingPage::runningStart() const
{
    switch (packets->running()) {
    case PacketStream::Stream::TrackColor:
        return &TrackingPage::trackColor;
    case PacketStream::Stream::TrackWindow:
        return &TrackingPage::trackWindow;
    case PacketStream::Stream::GetMean:
        return &TrackingPage::getMean;
    case PacketStream::Stream::GetHistogram:
        return &TrackingPage::getHistogram;
    case PacketStream::Stream::None:
        break;
    }
    return nullptr;
}

void TrackingPage::trackColor()
{
    packets->start(PacketStream::Stream::TrackColor);
}

void TrackingPage::trackWindow()
{
    packets->start(PacketStream::Stream::TrackWindow);
}

void TrackingPage::getMean()
{
    packets->start(PacketStream::Stream::GetMean);
}

void TrackingPage::getHistogram()
{
    packets->start(PacketStream::Stream::GetHistogram);
}

void TrackingPage::idleCamera()
{
    packets->idleCamera();
}

void TrackingPage::getTypeDataPacket()
{
    packets->getTypeDataPacket();
}

void TrackingPage::showRecordedPacket(const RecordedPacket &packet, bool withBitmaps)
{
    packets->showRecordedPacket(packet, withBitmaps);
}

// A replay needs no camera: the session's Replaying state keeps the page usable while
// disconnected too, its camera actions refused. No stream or replay runs before it, so the
// displays are as the last stop left them.
void TrackingPage::replayStarted()
{
    packets->startDisplays();
}

void TrackingPage::replayMoved()
{
    history->clearHistory();
}

void TrackingPage::replayStopped()
{
    packets->stopDisplays();
}
