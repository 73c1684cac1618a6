#pragma once
// Runs the command-line tool as a child process, as a user or a script would.

#include "childprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct ToolRun {
    int status = -1;     // exit status, -1 when it did not exit normally in time
    QByteArray out;      // standard output
    QByteArray err;      // standard error
};

inline QString toolPath()
{
    return QStringLiteral(TRAKEYE_CLI_PATH);
}

inline ToolRun runTool(const QStringList &arguments, int timeoutMs = 60000,
                       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    ChildProcess process;
    process.setProcessEnvironment(environment);
    process.start(toolPath(), arguments);
    ToolRun run;
    if (!process.waitForStarted(timeoutMs))
        return run;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
