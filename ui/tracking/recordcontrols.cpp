/*
 * Joins a checkable button to a StreamRecorder and shows the recorder's state beside it. Ticks and
 * unticks, by the user or by the code, go through toggled(), which starts or stops the recorder; a
 * stop reported by the recorder itself comes in through recordingStopped(). The timer that
 * refreshes the counts runs from a successful start to the next stop.
 */
#include "recordcontrols.h"

#include "windowsettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

RecordControls::RecordControls(QWidget *parent) : QWidget(parent)
{
    recordButton = new QPushButton(tr("Record"), this);
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setCheckable(true);
    recordButton->setToolTip(tr("Records every packet of the streams to a file (CSV or JSON lines) until unticked"));
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("recordStateLabel"));
    stateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(recordButton);
    layout->addWidget(stateLabel, 1);

    stateTimer.setInterval(250);
    connect(recordButton, &QPushButton::toggled, this, &RecordControls::toggled);
    connect(&recorder, &StreamRecorder::stopped, this, &RecordControls::recordingStopped);
    connect(&stateTimer, &QTimer::timeout, this, &RecordControls::showState);
    showState();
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
    stateLabel->setToolTip(recorder.fileName());
}

QString RecordControls::askForFile()
{
    // In the folder of the file last chosen in any of the window's file dialogs. The filter chosen
    // gives a name without a suffix its suffix, so this dialog is asked for directly.
    const QString folder =
        WindowSettings::fileDialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString selected;
    QString name = QFileDialog::getSaveFileName(this, tr("Record Packets"), folder + QStringLiteral("/packets.csv"),
                                                tr("CSV (*.csv);;JSON lines (*.jsonl *.json)"), &selected);
    // A cancelled dialog gives an empty name, which must stay empty for toggled() to notice.
    // Typing "log" under the JSON filter gives "log.jsonl".
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += selected.startsWith(QLatin1String("JSON")) ? QStringLiteral(".jsonl") : QStringLiteral(".csv");
    WindowSettings::rememberFileDialogFolder(name);
    return name;
}

void RecordControls::toggled(bool on)
{
    if (!on) {
        recorder.stop();
        stateTimer.stop();
        showState();
        return;
    }
    if (recorder.fileName().isEmpty()) {
        const QString name = askForFile();
        if (name.isEmpty()) {
            // Unticking emits toggled(false), so this method runs again, nested, and takes the
            // stop branch before returning here. recorder.stop() is therefore also called when
            // nothing was started.
            recordButton->setChecked(false);
            return;
        }
        recorder.setFileName(name);
    }
    QString error;
    if (!recorder.start(&error)) {
        // Untick before the message: the box blocks until it is closed, and the button should not
        // show a recording meanwhile.
        recordButton->setChecked(false);
        QMessageBox::warning(window(), tr("Record"),
                             tr("Cannot record to %1: %2").arg(QDir::toNativeSeparators(recorder.fileName()), error));
        return;
    }
    stateTimer.start();
    showState();
}

void RecordControls::recordingStopped(const QString &reason)
{
    // The recorder has already stopped, so the blocker keeps the untick from reaching toggled()
    // and stopping it again. The timer and the label are therefore brought up to date by hand
    // below.
    const QSignalBlocker blocker(recordButton);
    recordButton->setChecked(false);
    stateTimer.stop();
    showState();
    QMessageBox::warning(window(), tr("Record"),
                         tr("The recording to %1 stopped: %2. What was recorded until then is kept.")
                             .arg(QDir::toNativeSeparators(recorder.fileName()), reason));
}
