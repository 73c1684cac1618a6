#include "picturereplay.h"

#include "bitmapregion.h"
#include "frameimage.h"
#include "imagelayers.h"
#include "wiresession.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {
// Between two sections, or two pictures taken far apart, playing waits no longer than this.
constexpr qint64 longestWaitMs = 2000;
} // namespace

PictureReplay::PictureReplay(ImageLayers *imageLayers, RegionMarker *regionMarker, QWidget *parent)
    : QFrame(parent), layers(imageLayers), marker(regionMarker), title(new QLabel(this)), where(new QLabel(this)),
      previousButton(new QPushButton(tr("Previous"), this)), playButton(new QPushButton(tr("Play"), this)),
      nextButton(new QPushButton(tr("Next"), this)), closeButton(new QPushButton(tr("Close Pictures"), this))
{
    setObjectName(QStringLiteral("pictureReplay"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // A tint of the highlight colour, as the Tracking page's replay bar has.
    QPalette tinted = palette();
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(60);
    tinted.setColor(QPalette::Window, tint);
    setPalette(tinted);
    previousButton->setObjectName(QStringLiteral("picturesPreviousButton"));
    playButton->setObjectName(QStringLiteral("picturesPlayButton"));
    playButton->setCheckable(true);
    playButton->setToolTip(tr("Show the pictures one after another at the pace they were recorded at"));
    nextButton->setObjectName(QStringLiteral("picturesNextButton"));
    closeButton->setObjectName(QStringLiteral("picturesCloseButton"));
    title->setWordWrap(true);
    where->setObjectName(QStringLiteral("picturesPositionLabel"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(previousButton, 1, 0);
    grid->addWidget(playButton, 1, 1);
    grid->addWidget(nextButton, 1, 2);
    grid->addWidget(where, 2, 0, 1, 2);
    grid->addWidget(closeButton, 2, 2);
    hide();
    if (parent)
        parent->installEventFilter(this);

    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        show(current + 1);
        scheduleNext();
    });
    connect(previousButton, &QPushButton::clicked, this, [this] { show(current - 1); });
    connect(nextButton, &QPushButton::clicked, this, [this] { show(current + 1); });
    connect(playButton, &QPushButton::toggled, this, &PictureReplay::setPlaying);
    connect(closeButton, &QPushButton::clicked, this, &PictureReplay::close);
}

bool PictureReplay::open(const QString &path, QString *error)
{
    const WireSession session = readWireSession(path);
    if (session.sections.isEmpty() && !session.error.isEmpty()) {
        *error = session.error;
        return false;
    }
    QList<SessionPicture> found = sessionPictures(session);
    QList<Cycle> made;
    for (int i = 0; i < found.size(); ++i) {
        if (found[i].kind == SessionPicture::Frame) {
            made.append({i, -1});
        } else if (!made.isEmpty() && made.last().bitmap < 0 && made.last().frame >= 0
                   && found[made.last().frame].section == found[i].section) {
            made.last().bitmap = i;
        } else {
            made.append({-1, i});
        }
    }
    if (made.isEmpty()) {
        *error = tr("The session holds no whole frame or bitmap.");
        return false;
    }
    close();
    pictures = std::move(found);
    cycles = std::move(made);
    int frames = 0;
    for (const Cycle &cycle : std::as_const(cycles))
        frames += cycle.frame >= 0;
    title->setText(tr("Pictures of %1: %2 frames, %3 cycles").arg(QFileInfo(path).fileName()).arg(frames).arg(cycles.size()));
    placeInParent();
    QWidget::show();
    raise();
    emit activeChanged(true);
    show(0);
    return true;
}

void PictureReplay::close()
{
    if (!isActive())
        return;
    setPlaying(false);
    pictures.clear();
    cycles.clear();
    current = -1;
    hide();
    emit activeChanged(false);
}

void PictureReplay::show(int index)
{
    if (index < 0 || index >= cycles.size())
        return;
    current = index;
    const Cycle &cycle = cycles[index];
    if (cycle.frame >= 0) {
        const SessionPicture &frame = pictures[cycle.frame];
        layers->showLiveFrame(frameToImage(frame.pixels.data(), frame.width, frame.height));
        emit frameShown();
    }
    if (cycle.bitmap >= 0) {
        const Trakeye_image_data_t &bitmap = pictures[cycle.bitmap].bitmap;
        layers->showBitmap(ImageLayers::bitmapOverlay(bitmap));
        marker->show(bitmapRegion(bitmap));
    } else {
        marker->clear();
    }
    showPosition();
}

void PictureReplay::setPlaying(bool on)
{
    {
        const QSignalBlocker block(playButton);
        playButton->setChecked(on);
    }
    if (!on) {
        timer.stop();
        return;
    }
    if (current >= cycles.size() - 1)
        show(0); // from the start again
    scheduleNext();
}

// Waits as long as the next cycle took to come after this one (its last picture after this one's).
void PictureReplay::scheduleNext()
{
    if (current >= cycles.size() - 1) {
        setPlaying(false);
        return;
    }
    auto last = [this](int index) -> const SessionPicture & {
        const Cycle &c = cycles[index];
        return pictures[c.bitmap >= 0 ? c.bitmap : c.frame];
    };
    const SessionPicture &now = last(current), &then = last(current + 1);
    const qint64 waitMs = now.section == then.section
                              ? std::clamp((then.elapsedUs - now.elapsedUs) / 1000, qint64(0), longestWaitMs)
                              : longestWaitMs;
    timer.start(int(waitMs));
}

bool PictureReplay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInParent();
    return false;
}

void PictureReplay::placeInParent()
{
    if (QWidget *view = parentWidget())
        setGeometry(0, 0, view->width(), heightForWidth(view->width()) > 0 ? heightForWidth(view->width()) : sizeHint().height());
}

void PictureReplay::showPosition()
{
    where->setText(tr("%1 of %2").arg(current + 1).arg(cycles.size()));
    previousButton->setEnabled(current > 0);
    nextButton->setEnabled(current < cycles.size() - 1);
}
