#include "liveframe.h"

#include "frameimage.h"

#include <QGraphicsPixmapItem>

namespace {
constexpr int drawIntervalMs = 33;
}

LiveFrame::LiveFrame(QObject *parent) : QObject(parent)
{
    timer.setInterval(drawIntervalMs);
    connect(&timer, &QTimer::timeout, this, &LiveFrame::update);
}

// The item belongs to the scene; a scene destroyed first has deleted it already.
LiveFrame::~LiveFrame() = default;

void LiveFrame::start(QGraphicsItem *layer, const uint16_t *buffer, int frameWidth, int frameHeight,
                      const std::atomic<uint64_t> *columns, const std::atomic<uint64_t> *total,
                      const QImage &previous)
{
    stop();
    pixels = buffer;
    complete = columns;
    expected = total;
    staleExpected = total->load(std::memory_order_acquire);
    staleComplete = columns->load(std::memory_order_acquire);
    fresh = staleComplete == 0;
    width = frameWidth;
    height = frameHeight;
    drawn = 0;
    if (previous.isNull()) {
        picture = QImage(width, height, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    } else {
        picture = previous.size() == QSize(width, height)
                      ? previous.convertToFormat(QImage::Format_ARGB32)
                      : previous.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    }
    item = new QGraphicsPixmapItem(QPixmap::fromImage(picture), layer);
    timer.start();
}

void LiveFrame::stop()
{
    timer.stop();
    delete item;
    item = nullptr;
    pixels = nullptr;
    complete = nullptr;
    expected = nullptr;
}

void LiveFrame::update()
{
    if (!item)
        return;
    // The total first: a transfer resets the count before it sets the total, so once either
    // differs from what start() found, the count read after it is the new transfer's.
    const uint64_t total = expected->load(std::memory_order_acquire);
    // Acquire pairs with the worker's release store after each column: every pixel of the
    // columns below the count is written before we read it.
    const uint64_t count = complete->load(std::memory_order_acquire);
    if (!fresh && (total != staleExpected || count != staleComplete))
        fresh = true;
    if (!fresh)
        return;
    const int available = int(std::min<uint64_t>(count, uint64_t(width)));
    if (available <= drawn)
        return;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const uint16_t *row = pixels + qsizetype(y) * width;
        for (int x = drawn; x < available; ++x)
            line[x] = rgb565ToRgb(row[x]);
    }
    drawn = available;
    item->setPixmap(QPixmap::fromImage(picture));
}
