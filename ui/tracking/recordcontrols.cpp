#include "recordcontrols.h"

#include "windowsettings.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>

namespace {
const QString csvSuffix = QStringLiteral("csv");
const QString jsonSuffix = QStringLiteral("jsonl");
} // namespace

RecordControls::RecordControls(QWidget *parent) : QWidget(parent)
{
    recordButton = new QToolButton(this);
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setText(tr("Record"));
    recordButton->setCheckable(true);
    recordButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    recordButton->setPopupMode(QToolButton::MenuButtonPopup);
    recordButton->setToolTip(tr("Records every packet of the streams to a new file, named after the time it starts, "
                                "until unticked; the arrow chooses the file and its format"));
    auto *menu = new QMenu(recordButton);
    recordToItem = menu->addAction(tr("Record to…"));
    recordToItem->setObjectName(QStringLiteral("actionRecord_To"));
    recordToItem->setToolTip(tr("Asks for the file and its format (CSV or JSON lines) and records into it"));
    recordButton->setMenu(menu);
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("recordStateLabel"));
    stateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(recordButton);
    layout->addWidget(stateLabel, 1);

    stateTimer.setInterval(250);
    connect(recordButton, &QToolButton::toggled, this, &RecordControls::toggled);
    connect(recordToItem, &QAction::triggered, this, &RecordControls::chooseFile);
    connect(&recorder, &StreamRecorder::stopped, this, &RecordControls::recordingStopped);
    connect(&stateTimer, &QTimer::timeout, this, &RecordControls::showState);
    showState();
}

QAbstractButton *RecordControls::button() const
{
    return recordButton;
}

QString RecordControls::datedFileName(const QString &folder, const QDateTime &time, const QString &suffix)
{
    // packets-20270104-183012.csv; a second one in the same second gets -2, and so on.
    const QString stem = QDir(folder).filePath(QStringLiteral("packets-") + time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = stem + QLatin1Char('.') + suffix;
    for (int count = 2; QFileInfo::exists(name); ++count)
        name = QStringLiteral("%1-%2.%3").arg(stem).arg(count).arg(suffix);
    return name;
}

// The last recording's folder and format: of this run, else the one the program kept from an
// earlier run; the first recording goes where the file dialogs start, as CSV.
QString RecordControls::recordingFolder() const
{
    const QString last = lastRecording.isEmpty() ? WindowSettings::lastRecording() : lastRecording;
    const QString folder = QFileInfo(last).absolutePath();
    if (!last.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return WindowSettings::fileDialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString RecordControls::recordingSuffix() const
{
    const QString last = lastRecording.isEmpty() ? WindowSettings::lastRecording() : lastRecording;
    RecordingFormat format = RecordingFormat::Csv;
    return recordingFormatForPath(last, &format) ? QFileInfo(last).suffix().toLower() : csvSuffix;
}

QString RecordControls::nextFileName() const
{
    return datedFileName(recordingFolder(), QDateTime::currentDateTime(), recordingSuffix());
}

QString RecordControls::stateText() const
{
    if (recorder.fileName().isEmpty())
        return tr("Not recording");
    const QLocale locale;
    // Passing all four texts in one arg() call replaces the markers in a single pass, so a file
    // name containing "%3" is not itself filled in.
    return tr("%1%2: %3 packets, %4")
        .arg(QFileInfo(recorder.fileName()).fileName(), recorder.isRecording() ? QString() : tr(" (stopped)"),
             locale.toString(recorder.packets()), locale.formattedDataSize(qint64(recorder.bytes())));
}

void RecordControls::showState()
{
    stateLabel->setText(stateText());
    stateLabel->setToolTip(QDir::toNativeSeparators(recorder.fileName()));
}

bool RecordControls::startRecording(const QString &path)
{
    QString error;
    if (!recorder.start(path, &error)) {
        {
            const QSignalBlocker blocker(recordButton);
            recordButton->setChecked(false);
        }
        showState();
        QMessageBox::warning(window(), tr("Record"),
                             tr("Cannot record to %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    {
        const QSignalBlocker blocker(recordButton);
        recordButton->setChecked(true);
    }
    lastRecording = path;
    WindowSettings::rememberLastRecording(path);
    stateTimer.start();
    showState();
    emit recordingChanged(true);
    return true;
}

void RecordControls::toggled(bool on)
{
    if (on) {
        startRecording(nextFileName());
        return;
    }
    recorder.stop();
    stateTimer.stop();
    showState();
    emit recordingChanged(false);
}

bool RecordControls::recordTo(const QString &path)
{
    if (recorder.isRecording()) {
        recorder.stop();
        emit recordingChanged(false);
    }
    return startRecording(path);
}

void RecordControls::chooseFile()
{
    // In the folder of the file last chosen in any of the window's file dialogs, offering a dated
    // name in the last recording's format. The filter chosen gives a name without a suffix its
    // suffix, so this dialog is asked for directly.
    const QString filters = tr("CSV (*.csv);;JSON lines (*.jsonl *.json *.ndjson)");
    QString selected = recordingSuffix() == csvSuffix ? filters.section(QStringLiteral(";;"), 0, 0)
                                           : filters.section(QStringLiteral(";;"), 1, 1);
    const QString folder =
        WindowSettings::fileDialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString name = QFileDialog::getSaveFileName(
        this, tr("Record To"), datedFileName(folder, QDateTime::currentDateTime(), recordingSuffix()), filters, &selected);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + (selected.startsWith(QLatin1String("JSON")) ? jsonSuffix : csvSuffix);
    WindowSettings::rememberFileDialogFolder(name);
    recordTo(name);
}

void RecordControls::stop()
{
    recordButton->setChecked(false);
}

void RecordControls::recordingStopped(const QString &reason)
{
    {
        const QSignalBlocker blocker(recordButton);
        recordButton->setChecked(false);
    }
    stateTimer.stop();
    showState();
    emit recordingChanged(false);
    QMessageBox::warning(window(), tr("Record"),
                         tr("The recording to %1 stopped: %2. What was recorded until then is kept.")
                             .arg(QDir::toNativeSeparators(recorder.fileName()), reason));
}
