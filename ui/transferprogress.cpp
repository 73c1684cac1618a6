#include "transferprogress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr int pollIntervalMs = 100;
constexpr int barSteps = 10000;   // QProgressBar counts in int; large byte counts are scaled
constexpr qint64 rateAfterMs = 500; // the rate of the first moments says little
}

TransferProgress::TransferProgress(QWidget *parent)
    : QWidget(parent), bar(new QProgressBar), timeLabel(new QLabel)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar->setTextVisible(true);
    bar->setMinimumWidth(220);
    layout->addWidget(bar);
    layout->addWidget(timeLabel);
    reserveTimeLeftWidth();
    timer.setInterval(pollIntervalMs);
    connect(&timer, &QTimer::timeout, this, &TransferProgress::poll);
    hide();
}

// The time left takes the width of its widest text from the start, so that the widgets beside it
// (Cancel) keep their places while the text changes.
void TransferProgress::reserveTimeLeftWidth()
{
    const QFontMetrics metrics(timeLabel->font());
    const QString widest[] = {tr("about %1 s left").arg(88), tr("about %1 min %2 s left").arg(88).arg(88),
                              tr("about %1 h %2 min left").arg(888).arg(88)};
    int width = 0;
    for (const QString &text : widest)
        width = std::max(width, metrics.horizontalAdvance(text));
    timeLabel->setMinimumWidth(width);
}

void TransferProgress::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        reserveTimeLeftWidth();
}

void TransferProgress::start(const QString &unit, const std::atomic<uint64_t> *done,
                             const std::atomic<uint64_t> *total)
{
    unitName = unit;
    doneCounter = done;
    totalCounter = total;
    staleDone = done ? done->load(std::memory_order_acquire) : 0;
    staleTotal = total ? total->load(std::memory_order_acquire) : 0;
    fresh = staleDone == 0 && staleTotal == 0;
    clock.start();
    poll();
    show();
    timer.start();
}

void TransferProgress::finish()
{
    timer.stop();
    doneCounter = nullptr;
    totalCounter = nullptr;
    hide();
}

void TransferProgress::poll()
{
    // A count read just as a new transfer sets its total may belong to either: keep it within the total.
    const uint64_t total = totalCounter ? totalCounter->load(std::memory_order_acquire) : 0;
    const uint64_t done = doneCounter ? std::min(doneCounter->load(std::memory_order_acquire), total) : 0;
    if (!fresh && (done != staleDone || total != staleTotal))
        fresh = true;
    if (!fresh || total == 0) {
        // Nothing counted yet: a busy bar and no estimate.
        bar->setRange(0, 0);
        bar->setValue(0);
        timeLabel->clear();
        return;
    }
    bar->setRange(0, barSteps);
    bar->setValue(int(double(done) / double(total) * barSteps));
    QString format = countText(done, total, unitName);
    bar->setFormat(format.replace(QLatin1Char('%'), QLatin1String("%%")));
    timeLabel->setText(timeLeftText(done, total, clock.elapsed()));
}

QString TransferProgress::countText(uint64_t done, uint64_t total, const QString &unit)
{
    const QLocale locale;
    return tr("%1 of %2 %3").arg(locale.toString(qulonglong(done)), locale.toString(qulonglong(total)), unit);
}

QString TransferProgress::timeLeftText(uint64_t done, uint64_t total, qint64 elapsedMs)
{
    if (done == 0 || done >= total || elapsedMs < rateAfterMs)
        return QString();
    const double leftMs = double(elapsedMs) * double(total - done) / double(done);
    const qint64 seconds = qint64(std::ceil(leftMs / 1000.0));
    if (seconds < 60)
        return tr("about %1 s left").arg(seconds);
    if (seconds < 3600)
        return tr("about %1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
    return tr("about %1 h %2 min left").arg(seconds / 3600).arg(seconds / 60 % 60);
}
