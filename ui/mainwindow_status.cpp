// The status monitor: the continuous poll of the button, the input pins and the servo positions.
// One query is in flight at a time; each is started from the handler of the previous one. The
// poll holds no busy lock, so other actions run between its queries (the camera lock keeps the
// exchanges apart).

#include "mainwindow.h"

#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QLabel>
#include <QMessageBox>
#include <QtConcurrent>

namespace {

// The poll's queries by `statusStep`: the label that shows the answer and the step after it. The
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

void MainWindow::statusEnable()
{
    if (!tryEnterBusy(tr("Get Status Update Error"))) {
        ui->StatusCGroupBox->setChecked(statusPollActive);
        return;
    }
    statusPollActive = ui->StatusCGroupBox->isChecked();
    if (statusPollActive) {
        statusStep = 0;
        startStatusQuery();
    } else {
        waitForStatusQuery();
    }
    returnToReady();
}

void MainWindow::startStatusQuery()
{
    const StatusQuery &step = statusQueries[statusStep];
    statusFuture = step.query ? QtConcurrent::run(step.query) : QtConcurrent::run(cameraGetServoPosition, step.servo);
    statusQueryPending = true;
    statusWatcher.setFuture(statusFuture);
}

void MainWindow::statusUpdate()
{
    if (!statusQueryPending)
        return; // a watcher replay of a query already handled
    statusQueryPending = false;
    const int result = statusFuture.result();
    statusResult = result;
    if (result < 0 && !portLossExplainsFailure())
        QMessageBox::critical(this, tr("Get Status Update Error"), errorText(result), QMessageBox::Ok);
    else
        (ui->*statusQueries[statusStep].label)->setNum(result);

    if (!statusPollActive) {
        statusLoop.exit(0);
        return;
    }
    if (result < 0) {
        statusPollActive = false;
        ui->StatusCGroupBox->setChecked(false);
        return;
    }
    statusStep = statusQueries[statusStep].next;
    startStatusQuery();
}

// The poll's display at its defaults and the poll marked off (part of the control reset and of
// waking from sleep, both of which run only after the poll has been stopped).
void MainWindow::resetStatusDisplay()
{
    ui->StatusCGroupBox->setChecked(false);
    for (QLabel *label : {ui->userButtonStateValue, ui->userButtonDurationValue, ui->userButtonPressedValue,
                          ui->userButtonReleasedValue, ui->panInputValue, ui->tiltInputValue,
                          ui->panServoPositionValue, ui->tiltServoPositionValue})
        label->setNum(0);
    statusPollActive = false;
}
