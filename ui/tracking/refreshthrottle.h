#pragma once
// RefreshThrottle: runs a drawing at most once per display refresh. A request that comes a
// refresh or more after the last drawing draws at once; later ones wait for the end of that
// refresh and are drawn together, once. flush() draws what still waits.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

class RefreshThrottle : public QObject
{
public:
    // `widget` tells the screen whose refresh rate counts; `draw` does the drawing.
    RefreshThrottle(QWidget *widget, std::function<void()> draw);

    void request();
    void flush();
    int drawings() const { return drawCount; }

private:
    void draw();
    qint64 refreshNanoseconds() const;

    QWidget *widget;
    std::function<void()> drawing;
    bool pending = false;
    QTimer timer;
    QElapsedTimer sinceDrawing;
    int drawCount = 0;
};
