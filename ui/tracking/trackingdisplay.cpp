#include "trackingdisplay.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace TrackingDisplay {

namespace {
constexpr int bitmapRows = 60;
constexpr int bitmapColumns = 80;

// Each run of tracked pixels in a bitmap row becomes one filled rectangle of 2 x 2 blocks: the
// same pixels as a block a pixel, at a fraction of the calls for a large tracked area.
void paintBitmap(QPainter &painter, const Trakeye_image_data_t &bitmap)
{
    for (int row = 0; row < bitmapRows; ++row) {
        int column = 0;
        while (column < bitmapColumns) {
            if (!bitmapBit(bitmap, row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < bitmapColumns && bitmapBit(bitmap, row, column))
                ++column;
            painter.fillRect(2 * start, 2 * row, 2 * (column - start), 2, Qt::blue);
        }
    }
}
} // namespace

void paint(QPixmap *pixmap, const Trakeye_image_data_t *bitmap, const Trakeye_tracking_data_t *tracking)
{
    pixmap->fill(Qt::black);
    QPainter painter(pixmap);
    if (bitmap)
        paintBitmap(painter, *bitmap);
    if (!tracking)
        return;
    if (tracking->pixels != 0) {
        // A one-pixel pen strokes a QRect's right and bottom edges one pixel outside it, so this
        // outline covers the corners (x1, y1) and (x2, y2) both.
        painter.setPen(Qt::red);
        painter.drawRect(QRect(QPoint(tracking->x1, tracking->y1), QPoint(tracking->x2 - 1, tracking->y2 - 1)));
        painter.setPen(Qt::white);
        painter.drawPoint(tracking->mx, tracking->my);
        return;
    }
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::green);
    painter.drawText(QRect(QPoint(0, 0), QPoint(pixmap->width() - 2, pixmap->height() - 2)),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     QCoreApplication::translate("MainWindow", "Tracking Colors Lost"));
}

} // namespace TrackingDisplay
