#pragma once
// RecordControls: the Tracking page's Record toggle (`recordButton`) and the state beside it:
// the file, the packets and the bytes recorded. Ticking it the first time asks for the file (CSV
// or JSON lines); later ticks go on in the same file until the window closes. While it is ticked,
// every packet the page shows is recorded (StreamRecorder). A failed write unticks it and says
// why, once.

#include "streamrecorder.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

class RecordControls : public QWidget
{
    Q_OBJECT

public:
    explicit RecordControls(QWidget *parent = nullptr);

    // The file, without asking (the first tick asks when none is set).
    void setFileName(const QString &path) { recorder.setFileName(path); }
    bool isRecording() const { return recorder.isRecording(); }
    void record(const RecordedPacket &packet) { recorder.record(packet); }
    QPushButton *button() const { return recordButton; }
    QString stateText() const;

private:
    void toggled(bool on);
    void recordingStopped(const QString &reason);
    void showState();
    QString askForFile();

    StreamRecorder recorder;
    QPushButton *recordButton;
    QLabel *stateLabel;
    QTimer stateTimer; // the counts, a few times a second while recording
};
