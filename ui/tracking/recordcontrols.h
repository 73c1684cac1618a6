#pragma once
// RecordControls: the Tracking page's Record toggle (`recordButton`) and the state beside it:
// the file, the packets and the bytes recorded. Each tick records into a new file named after the
// time it starts, in the folder and the format of the last recording (the first in the Documents
// folder, as CSV; the program keeps them between runs). The button's menu offers Record to…
// (`actionRecord_To`), which asks for the file and its format and records into it. While it is
// ticked, every packet the page shows is recorded (StreamRecorder). A failed write unticks it and
// says why, once.

#include "packetrecording.h"
#include "streamrecorder.h"

#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QAction;
class QDateTime;
class QLabel;
class QToolButton;

class RecordControls : public QWidget
{
    Q_OBJECT

public:
    explicit RecordControls(QWidget *parent = nullptr);

    // Records into the file, as Record to… does once the file is chosen; its folder and format
    // are the next recordings'. False (with the box) when it cannot be opened.
    bool recordTo(const QString &path);
    // Where the next tick records: a new dated file in the last recording's folder and format.
    QString nextFileName() const;
    // The dated name a recording that starts at `time` gets in `folder`, with the suffix.
    static QString datedFileName(const QString &folder, const QDateTime &time, const QString &suffix);

    bool isRecording() const { return recorder.isRecording(); }
    void stop(); // as unticking
    void record(const RecordedPacket &packet) { recorder.record(packet); }
    const StreamRecorder &recording() const { return recorder; }
    QAbstractButton *button() const;
    QAction *recordToAction() const { return recordToItem; }
    QString stateText() const;

signals:
    // A recording started or stopped (by the user or by a failed write).
    void recordingChanged(bool recording);

private:
    void toggled(bool on);
    void chooseFile();
    bool startRecording(const QString &path);
    QString recordingFolder() const;
    QString recordingSuffix() const;
    void recordingStopped(const QString &reason);
    void showState();

    StreamRecorder recorder;
    QString lastRecording; // this run's last file, the next one's folder and format
    QToolButton *recordButton;
    QAction *recordToItem;
    QLabel *stateLabel;
    QTimer stateTimer; // the counts, a few times a second while recording
};
