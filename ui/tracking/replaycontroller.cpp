#include "replaycontroller.h"

#include "appsettings.h"
#include "camerasession.h"
#include "commandrunner.h"
#include "linefile.h"
#include "replaybar.h"
#include "streamdisplay.h"
#include "trackingpage.h"

#include <QDir>
#include <QMessageBox>

#include <unistd.h>

ReplayController::ReplayController(TrackingPage *page, CommandRunner *runner)
    : QObject(page), page(page), runner(runner)
{
    replayBar = new ReplayBar(&player, page);
    replayBar->hide();
    loader = new RecordingLoader(page->window());
    connect(loader, &RecordingLoader::finished, this, &ReplayController::loaded);
    connect(&player, &RecordingPlayer::packetReady, this, &ReplayController::show);
    connect(&player, &RecordingPlayer::moved, page, &TrackingPage::replayMoved);
    connect(replayBar, &ReplayBar::closeRequested, this, &ReplayController::close);
    runner->setReplayRefusal(tr("A recording is playing. Close it (Close Recording) to use the camera."));
}

bool ReplayController::open(const QString &path)
{
    const QString title = tr("Open Recording");
    if (!isActive() && runner->isBusy()) {
        QMessageBox::warning(page->window(), title, tr("Stop the stream or wait for the action to end before opening a recording."));
        return false;
    }
    if (isLoading()) {
        QMessageBox::warning(page->window(), title, tr("Another recording is being read."));
        return false;
    }
    // What the name is and how large, before anything is read: a device or a FIFO would never
    // end, a file over the limit would take more memory than the window may.
    QString error;
    const int fd = openRegularFile(path, replayMemoryLimit(), tr("a recording to replay"), &error);
    if (fd < 0) {
        QMessageBox::warning(page->window(), title, tr("Cannot play %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    ::close(fd);
    close();
    loader->start(path, replayMemoryLimit());
    return true;
}

void ReplayController::loaded(const QString &path)
{
    const QString title = tr("Open Recording");
    Recording read = loader->takeRecording();
    if (read.cancelled)
        return;
    if (read.packets.isEmpty()) {
        const QString error = read.error.isEmpty() ? tr("The file holds no packets.") : read.error;
        QMessageBox::warning(page->window(), title, tr("Cannot play %1: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    if (!isActive() && runner->isBusy()) {
        QMessageBox::warning(page->window(), title, tr("Stop the stream or wait for the action to end before opening a recording."));
        return;
    }
    player.setRecording(std::move(read), path);
    if (!player.warning().isEmpty())
        QMessageBox::warning(page->window(), title,
                             tr("%1 is played up to a line it cannot read: %2").arg(QDir::toNativeSeparators(path), player.warning()));
    withBitmaps = false;
    for (int i = 0; i < player.count() && !withBitmaps; ++i)
        withBitmaps = player.typeAt(i) == RecordedPacket::Bitmap;
    runner->session()->startReplay();
    page->replayStarted();
    replayBar->showRecording();
    replayBar->show();
    emit activeChanged(true, path);
    player.play();
}

qint64 ReplayController::replayMemoryLimit()
{
    const qint64 limit = newAppSettings()->value(QStringLiteral("Replay/memoryLimit"), defaultReplayMemory).toLongLong();
    return limit > 0 ? limit : defaultReplayMemory;
}

void ReplayController::close()
{
    if (!isActive())
        return;
    player.close();
    replayBar->hide();
    page->replayStopped();
    runner->session()->endReplay();
    emit activeChanged(false, QString());
}

void ReplayController::show(const RecordedPacket &packet)
{
    page->showRecordedPacket(packet, withBitmaps);
}
