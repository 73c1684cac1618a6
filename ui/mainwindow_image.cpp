// Image view, image files and track selection: the slots of the "Viewing" page and of the File
// menu.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::dumpBitmap()
{
}

void MainWindow::dumpFrame()
{
}

void MainWindow::sendBitmap()
{
}

void MainWindow::sendFrame()
{
}

void MainWindow::open()
{
}

void MainWindow::clearBitmap()
{
}

void MainWindow::clearFrame()
{
}

void MainWindow::saveBitmap()
{
}

void MainWindow::saveFrame()
{
}

void MainWindow::sentBitmapOpacity(double)
{
}

void MainWindow::sentFrameOpacity(double)
{
}

void MainWindow::trackSelection()
{
}

void MainWindow::clearSelection()
{
}

void MainWindow::changedSelection()
{
}
