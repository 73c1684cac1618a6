#pragma once
// RecordingLoader: reads a packet recording on a thread of its own, so that a file of millions of
// packets never holds up the window, and shows how far it has come with a Cancel button while it
// takes longer than a moment. The reading is the library's (readRecording): only a regular file,
// within the memory a replay may take.

#include "packetrecording.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <thread>

class QProgressDialog;
class QWidget;

class RecordingLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingLoader(QWidget *window);
    ~RecordingLoader() override; // cancels a reading and waits for its thread

    // Starts reading; finished() follows, on the GUI thread.
    void start(const QString &path, qint64 memoryLimit);
    bool isLoading() const { return thread.joinable(); }
    void cancel();
    Recording takeRecording() { return std::move(result); }

signals:
    // The reading has ended: takeRecording() holds what was read (Recording::cancelled after
    // Cancel, with an error where it failed).
    void finished(const QString &path);

private:
    void showProgress();
    void end();

    QWidget *window;
    QProgressDialog *dialog = nullptr;
    QTimer progressTimer;
    std::thread thread;
    std::atomic<bool> cancelling{false};
    std::atomic<qint64> done{0}, total{0};
    Recording result;
    QString path;
};
