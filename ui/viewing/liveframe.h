#pragma once
// LiveFrame: draws a frame while it is still arriving. The worker fills the frame buffer column by
// column and publishes the count of complete columns (stored with release order after each
// column's pixels); a GUI timer of about 30 Hz converts the columns below that count (read with
// acquire order, so their pixels are complete) into a picture shown over the frame layer, so the
// new picture builds from left to right over the previous frame (scaled to the new size when it
// had another one): the picture never flickers through a blank. Without a previous frame the
// columns not yet received are transparent.

#include "trakeye_records.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>

class QGraphicsItem;
class QGraphicsPixmapItem;

class LiveFrame : public QObject
{
    Q_OBJECT

public:
    explicit LiveFrame(QObject *parent = nullptr);
    ~LiveFrame() override;

    // Starts drawing `buffer` (width x height RGB565 values, row after row) as a child of `layer`,
    // so it sits over the layer's own picture and under the layers above it. `columns` counts the
    // complete columns of `total`; what the two counters hold from an earlier transfer is ignored
    // until they change. `previous` (null: none) is what the columns not yet received show.
    void start(QGraphicsItem *layer, const uint16_t *buffer, int width, int height,
               const std::atomic<uint64_t> *columns, const std::atomic<uint64_t> *total,
               const QImage &previous = QImage());
    // Stops drawing and removes the picture.
    void stop();

    bool isRunning() const { return item != nullptr; }
    // Converts the columns completed since the last call (the timer calls it).
    void update();
    // The picture so far and how many of its columns are drawn.
    const QImage &image() const { return picture; }
    int drawnColumns() const { return drawn; }

private:
    QTimer timer;
    QGraphicsPixmapItem *item = nullptr;
    const uint16_t *pixels = nullptr;
    const std::atomic<uint64_t> *complete = nullptr;
    const std::atomic<uint64_t> *expected = nullptr;
    uint64_t staleComplete = 0, staleExpected = 0;
    bool fresh = false;
    int width = 0, height = 0;
    int drawn = 0;
    QImage picture;
};
