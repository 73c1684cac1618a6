// The Help menu's manual, web pages and About boxes.

#include "helpmenu.h"

#include "helpaddress.h"
#include "helpwindow.h"
#include "manualsections.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTabWidget>
#include <QUrl>

HelpMenu::HelpMenu(QWidget *window, const QTabWidget *pages) : QObject(window), window(window), pages(pages)
{
    // F1 opens the manual at the section of the page shown; Trakeye Documents at its start.
    auto *pageHelpAction = new QAction(tr("Help for This Page"), window);
    pageHelpAction->setShortcut(QKeySequence::HelpContents);
    connect(pageHelpAction, &QAction::triggered, this, &HelpMenu::showPageHelp);
    window->addAction(pageHelpAction);
}

void HelpMenu::showManual(const QString &anchor)
{
    if (!helpWindow)
        helpWindow = new HelpWindow(window);
    helpWindow->showSection(anchor);
}

void HelpMenu::showDocuments()
{
    showManual(QString());
}

void HelpMenu::showPageHelp()
{
    showManual(manual::sectionOfPage(pages->currentWidget()->objectName()));
}

// A page of the project's site, below the base address the build was given.
void HelpMenu::openSitePage(const char *path, const char *title, const char *text)
{
    const QUrl url = helpSiteAddress(path);
    if (QDesktopServices::openUrl(url))
        return;
    // The address goes into the details, so that the user can copy it into a browser.
    QMessageBox box(QMessageBox::Critical, tr(title), tr(text), QMessageBox::Ok, window);
    box.setDetailedText(url.toString());
    box.exec();
}

void HelpMenu::openWiki()
{
    openSitePage("/wiki/", QT_TRANSLATE_NOOP("MainWindow", "Open Wiki URL Error"),
                 QT_TRANSLATE_NOOP("MainWindow", "Unable to open the URL to the Trakeye wiki web page"));
}

void HelpMenu::openForums()
{
    openSitePage("/boards/", QT_TRANSLATE_NOOP("MainWindow", "Open Forums URL Error"),
                 QT_TRANSLATE_NOOP("MainWindow", "Unable to open the URL to the Trakeye forums web page"));
}

void HelpMenu::openFiles()
{
    openSitePage("/files/", QT_TRANSLATE_NOOP("MainWindow", "Open Files URL Error"),
                 QT_TRANSLATE_NOOP("MainWindow", "Unable to open the URL to the Trakeye files web page"));
}

void HelpMenu::showAbout()
{
    const QString forums = helpSiteAddress("/boards/").toString();
    QMessageBox::about(
        window, tr("About TrakeyeGUI"),
        tr("<h3>About TrakeyeGUI</h3>"
           "<p>Copyright &copy; the TrakeyeGUI developers. TrakeyeGUI is free software under the GNU General "
           "Public License, version 3 or later, and comes with no warranty.</p>"
           "<p>TrakeyeGUI is built with <a href=\"https://www.qt.io/\">Qt</a>, the GUI toolkit, "
           "<a href=\"https://doc.qt.io/qt-6/qtserialport-index.html\">Qt Serial Port</a>, the serial port "
           "library, and <a href=\"https://www.qcustomplot.com/\">QCustomPlot</a>, the plotting widget.</p>"
           "<p>The icons were drawn for TrakeyeGUI.</p>"
           "<h4>Acknowledgments</h4>"
           "<p>Thanks to the project's sponsors and to its host institution for their support.</p>"
           "<h4>Questions or Comments?</h4>"
           "<p>Ask on the <a href=\"%1\">Trakeye forums</a>.</p>")
            .arg(forums));
}

void HelpMenu::showAboutQt()
{
    QMessageBox::aboutQt(window, tr("About Qt"));
}
