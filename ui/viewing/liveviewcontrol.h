#pragma once
// LiveViewControl: the Viewing page's Live View toggle at the foot of Send Frame Control (whose
// resolution the loop uses), its frames a second beside it, and the "Live View" label for the
// status bar, shown while the loop runs. Unticking breaks off a frame in flight, so the camera is
// free at once.

#include <QObject>

class CommandRunner;
class LiveView;
class QLabel;
class QPushButton;
class Ui_MainWindow;

class LiveViewControl : public QObject
{
    Q_OBJECT

public:
    // The toggle goes into the form's Send Frame Control; `page` parents its widgets.
    LiveViewControl(Ui_MainWindow *ui, CommandRunner *runner, LiveView *live, QWidget *page);

    // "Live View" and its frames a second, for the status bar; hidden while Live View is off.
    QLabel *statusLabel() const { return status; }
    void toggle(bool on);

private:
    void showRunning(bool running);
    void showRate(double framesPerSecond);
    void followResolution();

    Ui_MainWindow *ui;
    CommandRunner *runner;
    LiveView *live;
    QPushButton *button = nullptr;
    QLabel *rate = nullptr;   // beside the toggle
    QLabel *status = nullptr; // in the status bar
};
