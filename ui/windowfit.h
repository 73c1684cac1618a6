#pragma once
// WindowFit: the window on screens of every size. With a desktop's usual fonts the pages need
// more room than the form's 908 x 701, more than some laptop screens have, so each page scrolls
// on its own below the tab bar; and on its first start (no size kept from an earlier run) the
// window grows, within the screen, until its pages show whole.

#include <QList>
#include <QObject>
#include <QSize>

class QMainWindow;
class QScrollArea;
class QTabWidget;
class QWidget;

class WindowFit : public QObject
{
    Q_OBJECT

public:
    // Moves each page of `tabs` into a scroll area of its own (object name: the page's and
    // "ScrollArea"); the keyboard focus chain from `focusStart` on stays as it was.
    WindowFit(QMainWindow *window, QTabWidget *tabs, QWidget *focusStart);

    // How much larger the window must be for every page to show whole: the size each page asks
    // for now.
    QSize roomMissingForPages() const;
    QScrollArea *currentScrollArea() const;
    // The window kept its size from an earlier run: the first show leaves it.
    void setSizeRestored(bool restored) { fitted = restored; }
    // Run on every show: the first one, unless the size was restored, grows the window within the
    // screen's available area until the Tracking page and the page in view show whole (the other
    // pages are laid out when first opened).
    void fitOnFirstShow();

private:
    QSize roomMissingFor(const QList<QScrollArea *> &pages) const;

    QMainWindow *window;
    QTabWidget *tabs;
    QList<QScrollArea *> scrollAreas; // by the pages' index in the tab widget
    bool fitted = false;
};

// The size the window takes on its first show: `wanted` (what its pages ask for), never smaller
// than the form's own size `current` where the screen has room for that, and never beyond the
// screen's available area less the window's frame and title bar. An empty `available` (no
// screen known) sets no bound.
QSize firstWindowSize(QSize current, QSize wanted, QSize available);

// What the window's frame and title bar take beside its contents.
inline constexpr QSize windowFrame(16, 48);
