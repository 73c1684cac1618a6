#pragma once
// ReplayBar: the controls of a recording played back on the Tracking page, on a tinted bar that
// says "Replay" so the window's state is plain: play or pause, the speed (1x, 4x, as fast as
// possible), one packet at a time, a position slider, where it is (packet and time), and Close.
// While it plays, the position is shown at most once a display refresh (RefreshThrottle); a
// paused player's position (after a pause, a step, a seek or the last packet) is shown at once.

#include "refreshthrottle.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class RecordingPlayer;

class ReplayBar : public QWidget
{
    Q_OBJECT

public:
    ReplayBar(RecordingPlayer *player, QWidget *parent = nullptr);

    void showRecording(); // after the player has loaded a recording
    QString positionText() const;
    int positionDrawings() const { return positionThrottle.drawings(); }

    QPushButton *playButton() const { return play; }
    QPushButton *stepButton() const { return stepOne; }
    QComboBox *speedBox() const { return speeds; }
    QSlider *positionSlider() const { return slider; }
    QPushButton *closeButton() const { return closeRecording; }

signals:
    void closeRequested();

private:
    void makeConnections();
    void positionChanged();
    void showPosition();
    void showPlaying(bool playing);

    RecordingPlayer *player;
    QLabel *title;
    QPushButton *play;
    QPushButton *stepOne;
    QComboBox *speeds;
    QSlider *slider;
    QLabel *where;
    QPushButton *closeRecording;
    RefreshThrottle positionThrottle;
};
