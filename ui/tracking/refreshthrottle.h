#pragma once
// RefreshThrottle: runs a drawing at most once per display refresh. A request that comes a
// refresh or more after the last drawing draws at once; later ones wait for the end of that
// refresh and are drawn together, once. flush() draws what still waits. While its widget is
// hidden in a shown window (its page or tab is not the current one), nothing is drawn: what waits
// is drawn once, when the widget shows again.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

class RefreshThrottle : public QObject
{
public:
    // `widget` is what the drawing draws into: its screen's refresh rate counts, and it must be in
    // view for a drawing; `draw` does the drawing.
    RefreshThrottle(QWidget *widget, std::function<void()> draw);

    void request();
    void flush();
    int drawings() const { return drawCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw();
    bool hiddenInView() const;
    qint64 refreshNanoseconds() const;

    QWidget *widget;
    std::function<void()> drawing;
    bool pending = false;
    QTimer timer;
    QElapsedTimer sinceDrawing;
    int drawCount = 0;
    bool waitingForShow = false;
};
