// TrakeyeGUI: builds the application object and the one main window, then runs the event loop.
// The program takes no options of its own but --version; the arguments go to the application
// object.

#include "fontwarmup.h"
#include "mainwindow.h"
#include "windowlanguage.h"
#include "windowsettings.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trakeye-gui %s\n", TRAKEYE_VERSION);
            return 0;
        }
    }
    readFontConfiguration(); // beside the making of the application object
    QApplication application(argc, argv);
    // The names the desktop knows the program by: its window class and its desktop entry.
    QApplication::setApplicationName(QStringLiteral("trakeye-gui"));
    QApplication::setApplicationVersion(QStringLiteral(TRAKEYE_VERSION)); // named in Record Session's files
    QApplication::setDesktopFileName(QStringLiteral(TRAKEYE_APP_ID));
    installTranslations(&application, QLocale::system());
    WindowSettings::keepBetweenRuns(true);

    MainWindow window;
    window.show();
    return application.exec();
}
