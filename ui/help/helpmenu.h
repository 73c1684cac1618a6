#pragma once
// HelpMenu: what the Help menu's items do. The manual opens in the help window (made when first
// asked for), at its start or, with F1, at the section of the page in view; Forums, Wiki and
// Files open the project's pages in the browser, and a box gives the address when none opens;
// the two About boxes. None of it touches the camera.

#include <QCoreApplication>
#include <QObject>

class HelpWindow;
class QTabWidget;
class QWidget;

class HelpMenu : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // `pages` tells which page is in view; the F1 action is added to `window`.
    HelpMenu(QWidget *window, const QTabWidget *pages);

    void showDocuments();
    void showPageHelp();
    void openWiki();
    void openForums();
    void openFiles();
    void showAbout();
    void showAboutQt();

private:
    void openSitePage(const char *path, const char *title, const char *text);
    void showManual(const QString &anchor);

    QWidget *window;
    const QTabWidget *pages;
    HelpWindow *helpWindow = nullptr;
};
