#pragma once
// CancelClicker: clicks the Cancel button that the window's status bar shows during a long
// command, as a user does once it shows, and notes what the status bar said at that moment.

#include "mainwindowtest.h"

#include <QObject>
#include <QPushButton>
#include <QTimer>

#include <functional>

class CancelClicker : public QObject
{
public:
    enum class Moment {
        OnceShown,   // as a user: once the button shows (a second into the command)
        WhenReadyOnly // at once when `ready` holds: a click before it shows is the same click
    };

    // Clicks once, when `ready` has held (it is asked at every look until it does) and, unless
    // the moment says otherwise, the button shows. Looks every few milliseconds, also while the
    // window waits for the command in a nested event loop.
    explicit CancelClicker(QWidget *window, std::function<bool()> ready = {}, Moment moment = Moment::OnceShown)
        : window(window), ready(std::move(ready)), moment(moment)
    {
        connect(&looks, &QTimer::timeout, this, &CancelClicker::look);
        looks.start(5);
    }

    bool hasClicked() const { return clicked; }
    // The status bar's notice as Cancel was clicked.
    QString noticeWhenClicked() const { return notice; }

private:
    void look()
    {
        readied = readied || !ready || ready();
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        if (!readied || (moment == Moment::OnceShown && !cancel->isVisible()))
            return;
        looks.stop();
        notice = statusBarLabel(window, "noticeLabel")->text();
        clicked = true;
        cancel->click();
    }

    QWidget *window;
    std::function<bool()> ready;
    Moment moment;
    QTimer looks;
    bool readied = false;
    bool clicked = false;
    QString notice;
};
