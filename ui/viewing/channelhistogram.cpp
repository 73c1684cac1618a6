/*
 * Paints 256 bars, one per channel value, over a shaded band that shows which values are tracked.
 * The setters only store their data and ask for a repaint; paintEvent() derives everything from
 * the stored state, so they can be called in any order. It paints from back to front: background,
 * shading, bars, range ends and outline.
 */
#include "channelhistogram.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ChannelHistogram::ChannelHistogram(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void ChannelHistogram::setColour(const QColor &c)
{
    colour = c;
    update();
}

void ChannelHistogram::setCounts(const Counts &counts)
{
    values = counts;
    update();
}

void ChannelHistogram::setRange(int minimum, int maximum, bool inverted)
{
    low = minimum;
    high = maximum;
    outside = inverted;
    update();
}

void ChannelHistogram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Moving the edges in by half a pixel keeps the one-pixel outline inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(rect(), palette().base());
    const double unit = area.width() / 256.0;
    auto x = [&](double value) { return area.left() + value * unit; };

    // The tracked values, shaded.
    const QColor shade = palette().highlight().color().lighter(170);
    // Both ends belong to the range, hence the added 1: 10 to 12 shades three units. Inverted, a
    // range of 50 to 200 shades the 50 values below it and the 55 above it.
    if (!outside) {
        painter.fillRect(QRectF(x(low), area.top(), (high - low + 1) * unit, area.height()), shade);
    } else {
        painter.fillRect(QRectF(x(0), area.top(), low * unit, area.height()), shade);
        painter.fillRect(QRectF(x(high + 1), area.top(), (255 - high) * unit, area.height()), shade);
    }

    // The counts on a square-root scale, so that a small selected colour beside a large
    // background still shows.
    const int largest = *std::max_element(values.begin(), values.end());
    // With all counts at zero there is no bar to draw, and the scale would divide by zero.
    if (largest > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const double scale = area.height() / std::sqrt(double(largest));
        for (int v = 0; v < 256; ++v)
            if (values[size_t(v)] > 0) {
                // With a largest count of 10000, a count of 100 reaches a tenth of the height
                // instead of a hundredth. Any count above zero gets at least one pixel.
                const double h = std::max(1.0, std::sqrt(double(values[size_t(v)])) * scale);
                painter.drawRect(QRectF(x(v), area.bottom() - h, std::max(unit, 1.0), h));
            }
    }

    // The range's two ends.
    painter.setPen(QPen(palette().text().color(), 1));
    painter.drawLine(QPointF(x(low), area.top()), QPointF(x(low), area.bottom()));
    // The upper line lies at high + 1, the right edge of the last tracked value's bar, so that bar
    // falls between the two lines.
    painter.drawLine(QPointF(x(high + 1), area.top()), QPointF(x(high + 1), area.bottom()));
    painter.setPen(palette().mid().color());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}
