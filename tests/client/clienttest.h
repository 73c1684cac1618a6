#pragma once
// Helpers shared by the client tests: operations as table cells, a connected fake camera per
// test function, and reply texts.

#include "fakecamera.h"
#include "globals.h"
#include "wrappers.h"

#include <QtTest>

#include <functional>
#include <memory>

// A camera operation bound to its arguments, so that one table can hold operations of any shape.
using Operation = std::function<int()>;
Q_DECLARE_METATYPE(Operation)

// A fake camera with the client connected to it and nothing recorded yet.
inline std::unique_ptr<FakeCamera> connectedFake(const QString &firmware = QStringLiteral("1.02"))
{
    auto fake = std::make_unique<FakeCamera>(firmware);
    if (!fake->connectClient())
        return nullptr;
    fake->clearWritten();
    return fake;
}

inline void disconnectFake(std::unique_ptr<FakeCamera> &fake)
{
    camera.end();
    serialPort.close();
    fake.reset();
}

// The text of an "ERR" line whose signed byte sum is `sum` (readable characters only).
inline QByteArray errorLine(int sum)
{
    QByteArray line = "ERR";
    int rest = sum - ('E' + 'R' + 'R');
    while (rest >= 2 * 'z')
        line += 'z', rest -= 'z';
    if (rest > 'z') { // split the rest into two readable characters
        line += char(rest / 2);
        rest -= rest / 2;
    }
    if (rest >= ' ')
        line += char(rest);
    return line;
}
