#pragma once
// TransferProgress: the status bar's progress of a long camera transfer (a frame's columns, a
// card file's bytes). It polls the camera's two progress counters with a GUI timer while the
// worker runs the transfer, shows "312 of 640 columns" in a progress bar and, from the rate so
// far, the time left beside it. Hidden while no transfer runs.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;

class TransferProgress : public QWidget
{
    Q_OBJECT

public:
    explicit TransferProgress(QWidget *parent = nullptr);

    // Shows the component and follows the counters until finish(). `unit` names what is counted
    // ("columns", "bytes"). Values the counters still hold from an earlier transfer are not
    // shown: until either counter changes, the bar only says it is waiting.
    void start(const QString &unit, const std::atomic<uint64_t> *done, const std::atomic<uint64_t> *total);
    // Stops following the counters and hides.
    void finish();

    bool isRunning() const { return timer.isActive(); }
    // Reads the counters and updates the display now (the timer does this about ten times a second).
    void poll();

    // The two texts, for a transfer at `done` of `total` after `elapsedMs`. The time left is
    // empty until the rate is known.
    static QString countText(uint64_t done, uint64_t total, const QString &unit);
    static QString timeLeftText(uint64_t done, uint64_t total, qint64 elapsedMs);

    QProgressBar *progressBar() const { return bar; }
    QLabel *timeLeftLabel() const { return timeLabel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void reserveTimeLeftWidth();

    QProgressBar *bar = nullptr;
    QLabel *timeLabel = nullptr;
    QTimer timer;
    QElapsedTimer clock;
    QString unitName;
    const std::atomic<uint64_t> *doneCounter = nullptr;
    const std::atomic<uint64_t> *totalCounter = nullptr;
    uint64_t staleDone = 0, staleTotal = 0; // the counters as start() found them
    bool fresh = false;                     // the counters have moved since start()
};
