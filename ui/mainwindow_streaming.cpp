// The streaming displays: colour and window tracking, colour statistics and histograms.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::trackColor()
{
}

void MainWindow::trackWindow()
{
}

void MainWindow::getMean()
{
}

void MainWindow::getHistogram()
{
}

void MainWindow::idleCamera()
{
}

void MainWindow::getTypeDataPacket()
{
}
