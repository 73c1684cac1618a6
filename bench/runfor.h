#pragma once
// Runs the event loop for `milliseconds` as the program does (QTest::qWait would sleep 10 ms
// between its rounds of events).

#include <QEventLoop>
#include <QTimer>

inline void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
