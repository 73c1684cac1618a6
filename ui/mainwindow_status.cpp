// The status monitor: the continuous poll of the button, the input pins and the servo positions.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::statusEnable()
{
}

void MainWindow::statusUpdate()
{
}
