/*
 * Switches the Tracking page between camera use and the playback of a recording. Opening loads the
 * file into the player, has the runner refuse camera actions, prepares the page and the bar, and
 * starts playback; the player's signals then bring each packet and position to the page. Closing
 * undoes this, and whether the player holds a recording is what counts as active.
 */
#include "replaycontroller.h"

#include "commandrunner.h"
#include "replaybar.h"
#include "streamdisplay.h"
#include "trackingpage.h"

#include <QDir>
#include <QMessageBox>

ReplayController::ReplayController(TrackingPage *page, CommandRunner *runner)
    : QObject(page), page(page), runner(runner)
{
    replayBar = new ReplayBar(&player, page);
    replayBar->hide();
    connect(&player, &RecordingPlayer::packetReady, this, &ReplayController::show);
    connect(&player, &RecordingPlayer::moved, page, &TrackingPage::replayMoved);
    connect(replayBar, &ReplayBar::closeRequested, this, &ReplayController::close);
}

bool ReplayController::open(const QString &path)
{
    const QString title = tr("Open Recording");
    if (!isActive() && runner->isBusy()) {
        QMessageBox::warning(page->window(), title, tr("Stop the stream or wait for the action to end before opening a recording."));
        return false;
    }
    // Done before loading, so a replay that was open has ended and stays ended even if the new
    // file fails to load.
    close();
    QString error;
    if (!player.load(path, &error)) {
        QMessageBox::warning(page->window(), title,
                             tr("Cannot play %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    if (!player.warning().isEmpty())
        QMessageBox::warning(page->window(), title,
                             tr("%1 is played up to a line it cannot read: %2").arg(QDir::toNativeSeparators(path), player.warning()));
    withBitmaps = false;
    // Settled before play(), because show() passes this flag along with each packet.
    for (int i = 0; i < player.count() && !withBitmaps; ++i)
        withBitmaps = player.packetAt(i).type == RecordedPacket::Bitmap;
    runner->setRefusal(tr("A recording is playing. Close it (Close Recording) to use the camera."));
    page->replayStarted();
    replayBar->showRecording();
    replayBar->show();
    emit activeChanged(true, path);
    player.play();
    return true;
}

void ReplayController::close()
{
    // open() calls this unconditionally, so without a recording it must neither clear the runner's
    // refusal nor emit activeChanged.
    if (!isActive())
        return;
    player.close();
    replayBar->hide();
    runner->setRefusal(QString());
    page->replayStopped();
    emit activeChanged(false, QString());
}

void ReplayController::show(const RecordedPacket &packet)
{
    page->showRecordedPacket(packet, withBitmaps);
}
