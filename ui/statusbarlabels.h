#pragma once
// StatusBarLabels: the window's status bar and what it says. From the left: the connection
// ("Connected "/"Disconnected ", the port in its tool tip), the runner's Ready/Busy, a stream's
// packet rate, the passing notices (a lost port, "Asleep", where a file went), the progress of a
// long transfer, the runner's Cancel, and the frame pixel under the mouse; on the right the
// camera's firmware version and the program's. Every part has an object name of its own.

#include <QCoreApplication>
#include <QObject>

class CommandRunner;
class QLabel;
class QStatusBar;
class QTimer;
class TransferProgress;

class StatusBarLabels : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    StatusBarLabels(QStatusBar *bar, CommandRunner *runner);

    // How long a passing notice stays.
    static constexpr int noticeMs = 5000;

    void showConnected(const QString &port);
    // The camera's version as its getVersion result gives it (100 for 1.00); an unknown one
    // leaves the label as it was.
    void showCameraVersion(int version);
    void showDisconnected();
    // A notice beside the Ready/Busy label: for `milliseconds`, or until the next one when 0;
    // `details` is its tool tip.
    void showNotice(const QString &text, int milliseconds = 0, const QString &details = QString());

    QLabel *packetRateLabel() const { return packetRate; }
    QLabel *pixelLabel() const { return pixel; }
    TransferProgress *transferProgress() const { return progress; }

private:
    QLabel *connection;
    QLabel *cameraVersion;
    QLabel *programVersion;
    QLabel *notice;
    QTimer *noticeTimer;
    QLabel *packetRate;
    TransferProgress *progress;
    QLabel *pixel;
};
