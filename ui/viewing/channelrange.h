#pragma once
// ChannelRange: the minimum and maximum of one colour channel, each a slider with a spin box
// (0 to 255). The minimum never passes the maximum: moving one past the other takes the other
// along, as the camera refuses a range whose minimum is above its maximum.

#include <QWidget>

class QLabel;
class QSlider;
class QSpinBox;

class ChannelRange : public QWidget
{
    Q_OBJECT

public:
    // `key` names the children for the tests and for accessibility ("labRedMin", ...).
    ChannelRange(const QString &key, QWidget *parent = nullptr);

    void setName(const QString &name);
    int minimum() const;
    int maximum() const;
    // Sets both ends without emitting changed().
    void setRange(int minimum, int maximum);

signals:
    void changed(); // once per change by the user, after both ends are in order

private:
    void minimumMoved(int value);
    void maximumMoved(int value);

    QLabel *nameLabel;
    QSlider *minSlider, *maxSlider;
    QSpinBox *minBox, *maxBox;
    bool adjusting = false;
};
