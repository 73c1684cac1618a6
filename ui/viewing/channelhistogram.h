#pragma once
// ChannelHistogram: a small histogram of one channel's values (0 to 255) with the tracked range
// marked: the range is shaded (everything outside it with the inverted filter) and its two ends
// are drawn as lines.

#include <QColor>
#include <QWidget>

#include <array>

class ChannelHistogram : public QWidget
{
    Q_OBJECT

public:
    using Counts = std::array<int, 256>;
    explicit ChannelHistogram(QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setCounts(const Counts &counts);
    void setRange(int minimum, int maximum, bool inverted);
    const Counts &counts() const { return values; }

    QSize sizeHint() const override { return QSize(180, 36); }
    QSize minimumSizeHint() const override { return QSize(64, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Counts values = {};
    QColor colour = Qt::darkGray;
    int low = 0, high = 255;
    bool outside = false;
};
