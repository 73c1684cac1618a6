#pragma once
// PictureReplay: the frames and tracking bitmaps of a session file (File > Record Session while
// Live View or Send Frame ran) shown again on the Viewing page, without a camera. A cycle is a
// frame with the bitmap that came after it (or a bitmap alone); the bar steps through the cycles
// or plays them at the pace they were recorded at. A frame shows as a live one does, so a
// selection and the threshold lab stay on it from cycle to cycle. The bar lies along the top of
// its parent (the image view), as wide as it.

#include "sessionpictures.h"

#include <QFrame>
#include <QTimer>

class ImageLayers;
class QLabel;
class QPushButton;
class RegionMarker;

class PictureReplay : public QFrame
{
    Q_OBJECT

public:
    PictureReplay(ImageLayers *layers, RegionMarker *marker, QWidget *parent = nullptr);

    // Reads the session's pictures and shows the first cycle; false (with the reason) when the
    // file cannot be read or holds no whole frame or bitmap.
    bool open(const QString &path, QString *error);
    void close();
    bool isActive() const { return !cycles.isEmpty(); }
    int count() const { return int(cycles.size()); }
    int position() const { return current; }
    // Shows cycle `index` (0 to count() - 1).
    void show(int index);
    void setPlaying(bool on);
    bool isPlaying() const { return timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void frameShown(); // the frame layer holds a replayed frame
    void activeChanged(bool active);

private:
    struct Cycle {
        int frame = -1, bitmap = -1; // into pictures; -1 for none
    };
    void scheduleNext();
    void showPosition();
    void placeInParent();

    ImageLayers *layers;
    RegionMarker *marker;
    QList<SessionPicture> pictures;
    QList<Cycle> cycles;
    int current = -1;
    QTimer timer;
    QLabel *title;
    QLabel *where;
    QPushButton *previousButton, *playButton, *nextButton, *closeButton;
};
