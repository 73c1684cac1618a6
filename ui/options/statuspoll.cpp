// The status monitor: the continuous poll of the button, the input pins and the servo positions.
// One query is in flight at a time; each is started from the handler of the previous one. The
// poll holds no busy lock, so other actions run between its queries (the camera lock keeps the
// exchanges apart).

#include "optionspage.h"

#include "camerasession.h"
#include "commandrunner.h"
#include "resulttext.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QLabel>
#include <QMessageBox>

namespace {

// The poll's queries by `pollStep`: the label that shows the answer and the step after it. The
// pan servo is read in step 7 and the tilt servo in step 6, so the cycle runs 0 to 5, 7, 6.
struct StatusQuery {
    QLabel *Ui_MainWindow::*label;
    int (*query)();
    int servo; // for the servo position query (query == nullptr)
    int next;
};

const StatusQuery statusQueries[8] = {
    {&Ui_MainWindow::userButtonStateValue, cameraGetButtonState, 0, 1},
    {&Ui_MainWindow::userButtonDurationValue, cameraGetButtonDuration, 0, 2},
    {&Ui_MainWindow::userButtonPressedValue, cameraGetButtonPressed, 0, 3},
    {&Ui_MainWindow::userButtonReleasedValue, cameraGetButtonReleased, 0, 4},
    {&Ui_MainWindow::panInputValue, cameraPanInput, 0, 5},
    {&Ui_MainWindow::tiltInputValue, cameraTiltInput, 0, 7},
    {&Ui_MainWindow::tiltServoPositionValue, nullptr, 1, 0},
    {&Ui_MainWindow::panServoPositionValue, nullptr, 0, 6},
};

} // namespace

void OptionsPage::statusEnable()
{
    if (!runner->tryEnterBusy(tr("Get Status Update Error"))) {
        ui->StatusCGroupBox->setChecked(pollActive);
        return;
    }
    pollActive = ui->StatusCGroupBox->isChecked();
    if (pollActive) {
        pollStep = 0;
        startStatusQuery();
    } else {
        waitForStatusQuery();
    }
    runner->returnToReady();
}

void OptionsPage::resumeStatusPoll()
{
    if (!pollResumes)
        return;
    pollResumes = false;
    if (pollActive && !queryPending)
        startStatusQuery();
}

void OptionsPage::startStatusQuery()
{
    const StatusQuery &step = statusQueries[pollStep];
    pollFuture = step.query ? runner->start(step.query) : runner->start(cameraGetServoPosition, step.servo);
    queryPending = true;
    pollWatcher.setFuture(pollFuture);
}

void OptionsPage::statusUpdate()
{
    if (!queryPending)
        return; // a watcher replay of a query already handled
    queryPending = false;
    const int result = pollFuture.result();
    if (pollActive && runner->isBreakingOff()) {
        // The port is closed for the user's action (a frame broken off): the poll waits for the
        // action, and a query that met the closed port is asked again after it.
        if (result >= 0) {
            (ui->*statusQueries[pollStep].label)->setNum(result);
            pollStep = statusQueries[pollStep].next;
        }
        pollResumes = true;
        pollLoop.exit(0);
        return;
    }
    if (result < 0) {
        if (runner->backgroundFailureIsNews(result))
            QMessageBox::critical(window(), tr("Get Status Update Error"), trakeyeResultText(result), QMessageBox::Ok);
        // A port lost under the poll alone becomes the disconnected window now; an action in
        // flight does that as it ends.
        if (!runner->isBusy())
            runner->session()->settle();
    } else {
        (ui->*statusQueries[pollStep].label)->setNum(result);
    }

    if (!pollActive) {
        pollLoop.exit(0);
        return;
    }
    if (result < 0) {
        pollActive = false;
        ui->StatusCGroupBox->setChecked(false);
        return;
    }
    pollStep = statusQueries[pollStep].next;
    startStatusQuery();
}

// The poll's display at its defaults and the poll marked off (part of the control reset and of
// waking from sleep, both of which run only after the poll has been stopped).
void OptionsPage::resetStatusDisplay()
{
    ui->StatusCGroupBox->setChecked(false);
    for (QLabel *label : {ui->userButtonStateValue, ui->userButtonDurationValue, ui->userButtonPressedValue,
                          ui->userButtonReleasedValue, ui->panInputValue, ui->tiltInputValue,
                          ui->panServoPositionValue, ui->tiltServoPositionValue})
        label->setNum(0);
    pollActive = false;
}

void OptionsPage::stopStatusPoll()
{
    if (!pollActive)
        return;
    pollActive = false;
    ui->StatusCGroupBox->setChecked(false);
    waitForStatusQuery();
}

// While an exchange of another loop is broken off: the query in flight is handled (it holds the
// next one back until the action has ended).
void OptionsPage::waitForExchange()
{
    if (queryPending)
        CommandRunner::runNestedLoop(pollLoop);
}

// Once the poll is marked off, waits until the handler of the query in flight has shown its value
// and ended pollLoop.
void OptionsPage::waitForStatusQuery()
{
    if (queryPending)
        CommandRunner::runNestedLoop(pollLoop);
}
