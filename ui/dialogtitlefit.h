#pragma once
// DialogTitleFit: makes every dialog and message box of the program at least as wide as its title
// needs, so the window manager does not cut the title short ("Tracking Par… s Apply Error"). A
// message box sizes itself to its text, and a short text under a long title (an error box named
// after its action, longer still in German) gave a box narrower than its title bar's text. It
// watches the application's dialogs as they are shown; install() is called once, by the window.

#include <QObject>

class QDialog;
class QString;

class DialogTitleFit : public QObject
{
    Q_OBJECT

public:
    static void install();
    // The width a dialog needs for its title: the title in the title bar's bold font, and room
    // for the window's icon and its buttons.
    static int titleWidth(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static void widen(QDialog *dialog);
};
