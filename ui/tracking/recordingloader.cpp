#include "recordingloader.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {
constexpr int progressSteps = 1000;
constexpr int shownAfterMs = 300; // a small file is read before the dialog would show
constexpr int refreshMs = 50;
} // namespace

RecordingLoader::RecordingLoader(QWidget *window) : QObject(window), window(window)
{
    progressTimer.setInterval(refreshMs);
    connect(&progressTimer, &QTimer::timeout, this, &RecordingLoader::showProgress);
}

RecordingLoader::~RecordingLoader()
{
    cancelling = true;
    if (thread.joinable())
        thread.join();
}

void RecordingLoader::start(const QString &fileName, qint64 memoryLimit)
{
    cancel();
    if (thread.joinable())
        thread.join();
    path = fileName;
    cancelling = false;
    done = 0;
    total = QFileInfo(fileName).size();
    delete dialog;
    dialog = new QProgressDialog(tr("Reading %1...").arg(QDir::toNativeSeparators(fileName)), tr("Cancel"), 0,
                                 progressSteps, window);
    dialog->setObjectName(QStringLiteral("recordingProgress"));
    dialog->setWindowTitle(tr("Open Recording"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(shownAfterMs);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    connect(dialog, &QProgressDialog::canceled, this, &RecordingLoader::cancel);
    progressTimer.start();
    thread = std::thread([this, fileName, memoryLimit] {
        Recording read = readRecording(fileName, memoryLimit, [this](qint64 now, qint64 size) {
            done = now;
            total = size;
            return !cancelling.load();
        });
        result = std::move(read);
        QMetaObject::invokeMethod(this, &RecordingLoader::end, Qt::QueuedConnection);
    });
}

void RecordingLoader::cancel()
{
    cancelling = true;
}

void RecordingLoader::showProgress()
{
    if (!dialog)
        return;
    const qint64 size = total.load();
    dialog->setValue(size > 0 ? int(double(done.load()) / double(size) * (progressSteps - 1)) : 0);
}

void RecordingLoader::end()
{
    if (thread.joinable())
        thread.join();
    progressTimer.stop();
    if (dialog) {
        dialog->deleteLater();
        dialog = nullptr;
    }
    if (cancelling && !result.cancelled) {
        result = Recording(); // cancelled after the last look: dropped all the same
        result.cancelled = true;
    }
    emit finished(path);
}
