// TrakeyeGUI: builds the application object and the one main window, then runs the event loop.
// The program takes no options of its own; the arguments go to the application object.

#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    return application.exec();
}
