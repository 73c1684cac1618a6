#include "session.h"

#include "portinuse.h"

#include "console.h"
#include "globals.h"
#include "portaddress.h"
#include "portlist.h"
#include "resulttext.h"
#include "wrappers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <thread>

Session::Session(const Options &options) : options(options) {}

Session::~Session()
{
    finish();
}

int Session::open()
{
    QString name = options.port;
    if (name.isEmpty()) {
        // Only a port a camera is likely on is taken unasked: a machine's own port (ttyS0) may
        // belong to anything, and the begin sequence would be sent there for seconds.
        const QStringList ports = availablePortNames();
        const QStringList candidates = preferredPortNames(ports);
        if (candidates.size() != 1) {
            console::message(candidates.isEmpty()
                                 ? QStringLiteral("no virtual camera or USB serial port found; name a port with --port")
                                 : QStringLiteral("several virtual cameras or USB serial ports found; choose one with --port"));
            const QStringList listed = candidates.isEmpty() ? ports : candidates;
            if (!listed.isEmpty())
                console::error(listed.join(QLatin1Char('\n')).toUtf8() + '\n');
            return console::Usage;
        }
        name = candidates.first();
    } else if (isNetworkPortName(name)) {
        // Checked before anything else happens: a malformed address reaches no network.
        QString why;
        if (!parseNetworkAddress(name, &why)) {
            console::message(QStringLiteral("%1 is not a camera address: %2").arg(name, why));
            return console::Usage;
        }
        if (options.reset && name.startsWith(QLatin1String("socket://"))) {
            console::message(QStringLiteral("--reset changes the line speed, which a raw TCP server (%1) cannot carry; "
                                            "use rfc2217:// for it").arg(name));
            return console::Usage;
        }
    } else if (!name.contains(QLatin1Char('/'))) {
        // A virtual camera may be named by its link alone ("virtual-camera").
        const QFileInfo link(virtualPortFolder() + QLatin1Char('/') + name);
        if (link.isSymLink())
            name = link.absoluteFilePath();
    }

    if (!options.record.isEmpty()) {
        const QString path = options.record;
        recorder.file().setFailureHandler([path](const QString &reason) {
            console::message(QStringLiteral("the session recording to %1 stopped: %2").arg(path, reason));
        });
        QString error;
        const QString about = QStringLiteral("port %1, trakeye %2").arg(name, QCoreApplication::applicationVersion());
        if (!recorder.start(path, about, &error)) {
            console::message(QStringLiteral("cannot record the session to %1: %2").arg(path, error));
            return console::Failure;
        }
    }
    if (options.trace || recorder.isRecording()) {
        const bool trace = options.trace;
        if (trace)
            console::startTrace();
        serialPort.setTraceHandler([this, trace](SerialPort::Direction direction, const QByteArray &bytes) {
            const bool sent = direction == SerialPort::Direction::Sent;
            if (trace)
                console::trace(sent ? console::Direction::Sent : console::Direction::Received, bytes);
            recorder.record(sent, bytes, serialPort.baudRate());
        });
    }
    serialPort.setPortName(name);
    // At the camera's connection speed, where an earlier run or the window left it: the attach
    // then needs no change of speed.
    serialPort.setBaudRate(230400);
    if (!serialPort.open()) {
        // A port another program holds fails as a permission error (as root too, by the device
        // lock): say who holds it, as the window does.
        const PortHolder holder = serialPort.error() == QSerialPort::PermissionError ? findPortHolder(name) : PortHolder();
        if (holder.pid != 0)
            console::message(QStringLiteral("cannot open %1: in use by %2, process %3").arg(name, holder.name).arg(holder.pid));
        else
            console::message(QStringLiteral("cannot open %1: %2").arg(name, serialPort.errorString()));
        switch (serialPort.openFailure()) {
        case PortOpenFailure::HostNotFound: return console::HostNotFound;
        case PortOpenFailure::Refused:
        case PortOpenFailure::Unreachable: return console::Refused;
        case PortOpenFailure::Silent: return console::Silent;
        default: return console::Usage;
        }
    }
    portOpen = true;
    if (!serialPort.configureForCamera()) {
        console::message(QStringLiteral("cannot configure %1: %2").arg(name, serialPort.errorString()));
        finish();
        return console::Usage;
    }
    const int result = options.reset ? cameraBegin() : cameraAttach();
    if (result < 0) {
        const int status = networkBeginFailure(name);
        finish();
        return status >= 0 ? status : cameraFailure(QStringLiteral("begin"), result);
    }
    connected = true;
    return console::Success;
}

int Session::networkBeginFailure(const QString &name)
{
    if (!serialPort.isNetwork() || serialPort.hasFailed())
        return -1; // a lost connection is told as any lost line (cameraFailure)
    const bool raw = !serialPort.carriesLineSettings();
    const QString speedHint = QStringLiteral("a raw TCP server cannot change the speed as begin needs, so the camera must "
                                             "already run at its connection speed and the server's line with it; "
                                             "use rfc2217:// for anything else");
    if (!serialPort.hasReceived()) {
        console::message(raw ? QStringLiteral("begin: the server at %1 accepted the connection but sent nothing from the "
                                              "camera: it may be off, or at another speed than the server's line (%2)")
                                   .arg(name, speedHint)
                             : QStringLiteral("begin: the server at %1 accepted the connection but sent nothing from the "
                                              "camera (is the camera on and wired to the server?)")
                                   .arg(name));
        return console::Silent;
    }
    // Bytes at the wrong speed arrive as noise: whatever reply that noise seemed to be (none in
    // time, an unexpected line, a refusal), the cause to tell is the speed.
    if (raw) {
        console::message(QStringLiteral("begin: the camera behind %1 does not answer at its connection speed (it may be "
                                        "at another speed than the server's line): %2")
                             .arg(name, speedHint));
        return console::Failure;
    }
    return -1;
}

int Session::finish()
{
    int status = console::Success;
    // Cleared before the call, so a second finish() does not send the end again.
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
    if (options.trace || recorder.isRecording()) {
        if (options.trace)
            console::startTrace();
        // The handler holds this object's address and must be gone before the object is.
        serialPort.setTraceHandler({});
        if (options.trace)
            console::endTrace();
    }
    // The recording's failure was reported when it happened; the run then fails as for any file.
    if (recorder.isRecording() && !recorder.stop() && status == console::Success)
        status = console::Failure;
    return status;
}

int Session::finishWhile(const std::function<int()> &work)
{
    if (options.trace) {
        // A trace shows the end's bytes before what follows, and its writer is ended by finish().
        const int ended = finish();
        const int status = work();
        return ended ? ended : status;
    }
    int ended = console::Success;
    std::thread end([&] { ended = finish(); });
    const int status = work();
    end.join();
    return ended ? ended : status;
}

int cameraFailure(const QString &what, int code)
{
    QString text = trakeyeResultText(code);
    if (text.isEmpty())
        text = QStringLiteral("result %1").arg(code);
    // A lost network connection says what happened to it.
    if (serialPort.isNetwork() && serialPort.hasFailed() && !serialPort.errorString().isEmpty())
        text += QStringLiteral(" (%1)").arg(serialPort.errorString());
    console::message(what + QStringLiteral(": ") + text);
    return console::Failure;
}
