#pragma once
// SimProcess: a trakeye-sim child process for one test, unpaced by default, with a unique name
// and a private runtime directory, so tests running in parallel never meet (or, given a runtime
// folder, in that one: beside another camera, or where the test's own window looks). Control
// commands go to its standard input; control() waits until the camera has carried them out. A
// camera that cannot start has ended once the constructor returns: its exit code and standard
// error tell why.

#include "childprocess.h"
#include "globals.h"
#include "runtimefolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <memory>

// Where a camera starts when not in a private runtime folder: another camera's runtime folder or
// this program's, and the folder its relative paths (--scene, --card) start from.
struct SimFolders {
    QString runtime;
    QString working = QString(); // empty: the test's own
    // The runtime folder this test program uses itself: its window lists the cameras there.
    static SimFolders ofThisProgram() { return {qEnvironmentVariable("XDG_RUNTIME_DIR")}; }
};

class SimProcess
{
public:
    explicit SimProcess(const QStringList &arguments = {}, const QString &pace = QStringLiteral("off"))
        : ownRuntime(std::make_unique<RuntimeFolder>()), runtime(ownRuntime->path())
    {
        start(arguments, pace);
    }
    SimProcess(const SimFolders &folders, const QStringList &arguments, const QString &pace = QStringLiteral("off"))
        : runtime(folders.runtime)
    {
        if (!folders.working.isEmpty())
            process.setWorkingDirectory(folders.working);
        start(arguments, pace);
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Ends the camera as Ctrl-C does: its link goes with it.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }

    // Whether the camera has ended (as one that cannot start does), waiting up to `ms` for it.
    bool hasEnded(int ms = 10000)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
    }

    // A camera name no other test uses, and the environment that gives a camera this one's
    // runtime directory (for the tests' own further trakeye-sim processes and tools).
    static QString uniqueName()
    {
        static int counter = 0;
        return QStringLiteral("test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    }
    QProcessEnvironment environment() const { return RuntimeFolder::environmentFor(runtime); }
    bool started() const { return !device.isEmpty(); }
    QString link() const { return RuntimeFolder::portFolderOf(runtime) + QLatin1Char('/') + name; }
    QString runtimePath() const { return runtime; }

    // Sends control lines, then "status", and waits for the status report: the camera takes its
    // controls in order, so by then it has carried out all of them. Returns the report.
    QString control(const QByteArray &lines = QByteArray())
    {
        const int before = output.count("\ncard ") + output.startsWith("card ");
        process.write(lines + (lines.isEmpty() || lines.endsWith('\n') ? "" : "\n") + "status\n");
        QDeadlineTimer deadline(10000);
        while (output.count("\ncard ") <= before && !deadline.hasExpired()) {
            if (process.waitForReadyRead(100))
                output += process.readAllStandardOutput();
        }
        const int start = output.lastIndexOf("firmware ");
        return QString::fromLatin1(output.mid(start));
    }

    // Opens the client's port on this camera as the window does and begins a connection.
    bool connectClient()
    {
        return openClientPort() && camera.begin() == 0;
    }
    bool openClientPort()
    {
        serialPort.close();
        serialPort.setPortName(link());
        return serialPort.open() && serialPort.configureForCamera();
    }
    static void disconnectClient()
    {
        camera.end();
        serialPort.close();
    }
    // The thresholds that pick out the rendered scene's red ball; the camera itself starts with
    // the full ranges, which track every pixel.
    static int trackTheBall() { return camera.setTrackingParameters(130, 255, 0, 90, 0, 90); }

    ChildProcess process;
    QByteArray output;
    QString name;
    QString device;

private:
    void start(const QStringList &arguments, const QString &pace)
    {
        // A name given in the arguments is used as it is.
        const int named = arguments.indexOf(QStringLiteral("--name"));
        name = named >= 0 ? arguments.value(named + 1) : uniqueName();
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const bool traced = qEnvironmentVariableIsSet("TRAKEYE_SIM_TRACE"); // the line, for a failing test
        if (traced)
            process.setStandardErrorFile(QStringLiteral("%1/%2.trace").arg(qEnvironmentVariable("TRAKEYE_SIM_TRACE"), name));
        process.start(QStringLiteral(TRAKEYE_SIM_PATH),
                      QStringList{"--pace", pace} + (named >= 0 ? QStringList() : QStringList{"--name", name})
                          + (traced ? QStringList{"--trace"} : QStringList()) + arguments);
        // The start line names the pseudo-terminal once the link is in place.
        QDeadlineTimer deadline(10000);
        while (!output.contains("virtual camera") && !deadline.hasExpired()
               && process.state() != QProcess::NotRunning)
            if (process.waitForReadyRead(100))
                output += process.readAllStandardOutput();
        const int on = output.indexOf(" on /dev/");
        if (on >= 0)
            device = QString::fromLatin1(output.mid(on + 4, output.indexOf(' ', on + 4) - on - 4));
    }

    std::unique_ptr<RuntimeFolder> ownRuntime; // none when started in a given folder
    QString runtime;
};
