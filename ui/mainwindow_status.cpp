// The status monitor: the continuous poll of the button, the input pins and the servo positions.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::statusEnable()
{
}

// One step of the poll. Once statusPollActive is false it must end statusLoop, in which
// stopStatusPoll() waits for the query in flight.
void MainWindow::statusUpdate()
{
}
