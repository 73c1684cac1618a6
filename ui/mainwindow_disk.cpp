// The disk explorer and the card file transfers: the slots of the "Disk" page.

#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::diskInformation()
{
}

void MainWindow::diskSpace()
{
}

void MainWindow::formatDisk()
{
}

void MainWindow::unmountDisk()
{
}

void MainWindow::itemActivated()
{
}

void MainWindow::itemActivated(QTreeWidgetItem *, int)
{
}

void MainWindow::currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *)
{
}

void MainWindow::removeEntry()
{
}

void MainWindow::moveEntry()
{
}

void MainWindow::changeAttributes()
{
}

void MainWindow::listDirectory()
{
}

void MainWindow::changeDirectory(QTreeWidgetItem *)
{
}

void MainWindow::filePrint(QTreeWidgetItem *)
{
}

void MainWindow::removeEntry(QTreeWidgetItem *)
{
}

void MainWindow::moveEntry(QTreeWidgetItem *)
{
}

void MainWindow::changeAttributes(QTreeWidgetItem *)
{
}

void MainWindow::printLine()
{
}

void MainWindow::makeDirectory()
{
}
