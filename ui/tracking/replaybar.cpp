#include "replaybar.h"

#include "recordingplayer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

ReplayBar::ReplayBar(RecordingPlayer *player, QWidget *parent)
    : QWidget(parent), player(player), positionThrottle(this, [this] { showPosition(); })
{
    setObjectName(QStringLiteral("replayBar"));
    // A tint of the highlight colour: the bar stands out from the page in any theme.
    setAutoFillBackground(true);
    QPalette tinted = palette();
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(60);
    tinted.setColor(QPalette::Window, tint);
    setPalette(tinted);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("replayTitleLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    play = new QPushButton(tr("Play"), this);
    play->setObjectName(QStringLiteral("replayPlayButton"));
    stepOne = new QPushButton(tr("Step"), this);
    stepOne->setObjectName(QStringLiteral("replayStepButton"));
    stepOne->setToolTip(tr("Shows the next packet and pauses"));
    speeds = new QComboBox(this);
    speeds->setObjectName(QStringLiteral("replaySpeedBox"));
    speeds->addItem(tr("1x"), 1.0);
    speeds->addItem(tr("4x"), 4.0);
    speeds->addItem(tr("As fast as possible"), RecordingPlayer::fastest);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("replayPositionSlider"));
    where = new QLabel(this);
    where->setObjectName(QStringLiteral("replayPositionLabel"));
    closeRecording = new QPushButton(tr("Close Recording"), this);
    closeRecording->setObjectName(QStringLiteral("replayCloseButton"));

    // Two rows, so the bar fits the page's column: what plays and where, then the controls.
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(where);
    top->addWidget(closeRecording);
    auto *controls = new QHBoxLayout;
    controls->addWidget(play);
    controls->addWidget(stepOne);
    controls->addWidget(speeds);
    controls->addWidget(slider, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(controls);
    makeConnections();
}

void ReplayBar::makeConnections()
{
    connect(play, &QPushButton::clicked, this, [this] {
        if (player->isPlaying())
            player->pause();
        else
            player->play();
    });
    connect(stepOne, &QPushButton::clicked, player, &RecordingPlayer::step);
    connect(speeds, &QComboBox::currentIndexChanged, this,
            [this](int index) { player->setSpeed(speeds->itemData(index).toDouble()); });
    // The slider picks the next packet; a drag shows where it would go.
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        if (value != player->position())
            player->seek(value);
    });
    // A slider the user holds stays where the hand puts it; let go, it shows the position again.
    connect(slider, &QSlider::sliderReleased, this, &ReplayBar::showPosition);
    connect(closeRecording, &QPushButton::clicked, this, &ReplayBar::closeRequested);
    connect(player, &RecordingPlayer::positionChanged, this, &ReplayBar::positionChanged);
    connect(player, &RecordingPlayer::playingChanged, this, &ReplayBar::showPlaying);
}

void ReplayBar::showRecording()
{
    title->setText(tr("Replay of %1").arg(QFileInfo(player->fileName()).fileName()));
    title->setToolTip(player->fileName());
    {
        const QSignalBlocker blocker(slider);
        slider->setRange(0, player->count());
    }
    speeds->setCurrentIndex(0);
    player->setSpeed(1.0);
    positionChanged();
    showPlaying(player->isPlaying());
}

QString ReplayBar::positionText() const
{
    const int count = player->count();
    if (count == 0)
        return QString();
    const int shown = player->position();
    const double at = shown > 0 ? double(player->elapsedUs(shown - 1)) / 1e6 : 0.0;
    const double length = double(player->elapsedUs(count - 1)) / 1e6;
    return tr("packet %1 of %2, %3 s of %4 s").arg(shown).arg(count).arg(at, 0, 'f', 2).arg(length, 0, 'f', 2);
}

// Playing as fast as possible moves the position with every packet: the text, the slider and the
// bar's layout follow once a refresh. Where a paused player stays is shown at once.
void ReplayBar::positionChanged()
{
    positionThrottle.request();
    if (!player->isPlaying())
        positionThrottle.flush();
}

void ReplayBar::showPosition()
{
    if (!slider->isSliderDown()) {
        const QSignalBlocker blocker(slider);
        slider->setValue(player->position());
    }
    where->setText(positionText());
}

void ReplayBar::showPlaying(bool playing)
{
    play->setText(playing ? tr("Pause") : tr("Play"));
    if (!playing)
        positionThrottle.flush(); // where it stopped
}
