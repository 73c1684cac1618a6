#include "session.h"

#include "console.h"
#include "globals.h"
#include "portlist.h"
#include "resulttext.h"
#include "wrappers.h"

#include <QFileInfo>

Session::Session(const Options &options) : options(options) {}

Session::~Session()
{
    finish();
}

int Session::open()
{
    QString name = options.port;
    if (name.isEmpty()) {
        const QStringList ports = availablePortNames();
        if (ports.isEmpty()) {
            console::message(QStringLiteral("no serial port found; name one with --port"));
            return console::Usage;
        }
        if (ports.size() > 1) {
            console::message(QStringLiteral("several serial ports found; choose one with --port:"));
            console::error(ports.join(QLatin1Char('\n')).toUtf8() + '\n');
            return console::Usage;
        }
        name = ports.first();
    } else if (!name.contains(QLatin1Char('/'))) {
        // A virtual camera may be named by its link alone ("virtual-camera").
        const QFileInfo link(virtualPortFolder() + QLatin1Char('/') + name);
        if (link.isSymLink())
            name = link.absoluteFilePath();
    }
    // The link of a virtual camera that died may by now lead to another program's terminal.
    if (isStaleVirtualPort(name)) {
        console::message(QStringLiteral("%1: the virtual camera of this link is no longer running").arg(name));
        return console::Usage;
    }

    if (options.trace) {
        console::startTrace();
        serialPort.setTraceHandler([](SerialPort::Direction direction, const QByteArray &bytes) {
            console::trace(direction == SerialPort::Direction::Sent ? console::Direction::Sent
                                                                    : console::Direction::Received,
                           bytes);
        });
    }
    serialPort.setPortName(name);
    if (!serialPort.open()) {
        console::message(QStringLiteral("cannot open %1: %2").arg(name, serialPort.errorString()));
        return console::Usage;
    }
    portOpen = true;
    if (!serialPort.configureForCamera()) {
        console::message(QStringLiteral("cannot configure %1: %2").arg(name, serialPort.errorString()));
        finish();
        return console::Usage;
    }
    const int result = options.reset ? cameraBegin() : cameraAttach();
    if (result < 0) {
        finish();
        return cameraFailure(QStringLiteral("begin"), result);
    }
    connected = true;
    return console::Success;
}

int Session::finish()
{
    int status = console::Success;
    if (connected) {
        connected = false;
        const int result = cameraEnd();
        if (result < 0)
            status = cameraFailure(QStringLiteral("end"), result);
    }
    if (portOpen) {
        portOpen = false;
        serialPort.close();
    }
    if (options.trace) {
        console::startTrace();
        serialPort.setTraceHandler({});
        console::endTrace();
    }
    return status;
}

int cameraFailure(const QString &what, int code)
{
    QString text = trakeyeResultText(code);
    if (text.isEmpty())
        text = QStringLiteral("result %1").arg(code);
    console::message(what + QStringLiteral(": ") + text);
    return console::Failure;
}
