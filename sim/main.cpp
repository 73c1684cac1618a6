// trakeye-sim: a virtual Trakeye camera on a pseudo-terminal.
//
// Usage: trakeye-sim [--name NAME] [--pace real|off|N] [--fps N] [--firmware TEXT] [--scene FILE|FOLDER]
//                    [--card FOLDER | --no-card] [--seed N] [--still] [--CONTROL ARGS...]
//        trakeye-sim --replay FILE [--name NAME] [--pace real|off|N]
// It prints the pseudo-terminal's path, advertises it as a link in the "trakeye-ports" folder of
// the runtime directory and runs until SIGINT or SIGTERM, reading control commands on standard
// input. With --replay it plays a recorded wire session back instead of modelling the camera.

#include "camera.h"
#include "replay.h"
#include "virtualport.h"
#include "wiresession.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void usage(FILE *to)
{
    std::fprintf(to,
                 "Usage: trakeye-sim [options] [control flags]\n"
                 "  --name NAME          link name in the runtime folder trakeye-ports (default virtual-camera)\n"
                 "  --pace real|off|N    reply at the camera's line speed, as fast as possible, or N times real\n"
                 "  --fps N              stream frames a second (default 30; 0: as fast as the line)\n"
                 "  --firmware TEXT      version text of the banner and of GV (default 1.02)\n"
                 "  --scene FILE|FOLDER  show these pictures instead of the rendered scene\n"
                 "  --card FOLDER        put these files on the card at start (8.3 names only)\n"
                 "  --no-card            no card in the slot\n"
                 "  --seed N             seed of the random faults and of the card's identifiers\n"
                 "  --still              a still scene: the ball at rest, steady light, no sensor noise\n"
                 "  --trace              write every chunk on the line to standard error\n"
                 "  --version            show the program's version and exit\n"
                 "  --replay FILE        play a recorded wire session back (trakeye --record) instead;\n"
                 "                       --pace then scales the recorded timing (off: none)\n"
                 "Control commands (standard input, one a line; or as flags: --press, --pin pan 1, ...):\n");
    for (const QString &line : sim::VirtualCamera::controlHelp())
        std::fprintf(to, "  %s\n", qPrintable(line));
}

void printLine(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait() below, so the link is removed however the camera is stopped.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    sim::CameraOptions options;
    double pace = 1.0;
    bool trace = false;
    QString replayPath;
    QStringList startControls;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        auto next = [&](QString *value) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "trakeye-sim: %s needs a value\n", qPrintable(arg));
                std::exit(2);
            }
            *value = args[++i];
        };
        QString value;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--version") {
            printLine(QStringLiteral("trakeye-sim " TRAKEYE_VERSION));
            return 0;
        } else if (arg == "--name") {
            next(&value);
            if (value.isEmpty() || value.contains('/') || value.startsWith('.')) {
                std::fprintf(stderr, "trakeye-sim: the name must be a plain file name\n");
                return 2;
            }
            options.name = value;
        } else if (arg == "--pace") {
            next(&value);
            bool ok = true;
            pace = value == "real" ? 1.0 : value == "off" ? 0.0 : value.toDouble(&ok);
            if (!ok || !std::isfinite(pace) || pace < 0) {
                std::fprintf(stderr, "trakeye-sim: --pace takes real, off or a positive factor\n");
                return 2;
            }
        } else if (arg == "--fps") {
            next(&value);
            bool ok = false;
            options.fps = value.toDouble(&ok);
            if (!ok || options.fps < 0 || !std::isfinite(options.fps)) {
                std::fprintf(stderr, "trakeye-sim: --fps takes a number of frames a second, 0 for no limit\n");
                return 2;
            }
        } else if (arg == "--firmware") {
            next(&value);
            options.firmware = value.toLatin1();
        } else if (arg == "--scene") {
            next(&options.scenePath);
        } else if (arg == "--card") {
            next(&options.cardFolder);
            if (!QFileInfo(options.cardFolder).isDir()) {
                std::fprintf(stderr, "trakeye-sim: --card: %s is not a folder\n", qPrintable(options.cardFolder));
                return 2;
            }
        } else if (arg == "--no-card") {
            options.noCard = true;
        } else if (arg == "--still") {
            options.still = true;
        } else if (arg == "--replay") {
            next(&replayPath);
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--seed") {
            next(&value);
            options.seed = value.toUInt();
        } else if (arg.startsWith("--")) {
            // A control command as a flag: the word and as many arguments as it takes.
            QStringList words{arg.mid(2)};
            QString problem;
            while ((problem = sim::VirtualCamera::checkControl(words.join(' '))).startsWith("usage")
                   && i + 1 < args.size() && !args[i + 1].startsWith("--"))
                words << args[++i];
            if (!problem.isEmpty()) {
                std::fprintf(stderr, "trakeye-sim: %s\n", qPrintable(problem));
                usage(stderr);
                return 2;
            }
            startControls << words.join(' ');
        } else {
            std::fprintf(stderr, "trakeye-sim: unknown argument %s\n", qPrintable(arg));
            usage(stderr);
            return 2;
        }
    }

    const bool replaying = !replayPath.isEmpty();

    // A replay keeps the recorded timing itself and sends what the host heard, at its speed.
    sim::VirtualPort port(replaying ? 0.0 : pace, options.seed);
    port.setFollowHost(replaying);
    port.setTrace(trace);
    std::unique_ptr<sim::VirtualCamera> camera;
    std::unique_ptr<sim::SessionReplay> replay;
    if (replaying) {
        replay = std::make_unique<sim::SessionReplay>(&port, replayPath, pace);
        // The stop signals are blocked (sigwait below takes them): while the session is read
        // through, a pending one ends the reading and the program.
        auto stopAsked = [&stopSignals] {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                if (sigismember(&stopSignals, signal) && sigismember(&pending, signal))
                    return true;
            return false;
        };
        QString problem;
        if (!replay->prepare(&problem, stopAsked)) {
            if (stopAsked())
                return 0;
            std::fprintf(stderr, "trakeye-sim: --replay %s: %s\n", qPrintable(replayPath), qPrintable(problem));
            return 2;
        }
        if (replay->torn())
            std::fprintf(stderr, "trakeye-sim: --replay %s: the session ends inside a record; it is played up to "
                                 "its last whole one\n", qPrintable(replayPath));
        replay->setReports([](const QString &text) { std::fprintf(stderr, "trakeye-sim: %s\n", qPrintable(text)); },
                           printLine);
    } else {
        camera = std::make_unique<sim::VirtualCamera>(&port, options);
        camera->setPort(&port);
        camera->setControlOutput(printLine);
        QString problem;
        if (!camera->prepare(&problem)) {
            std::fprintf(stderr, "trakeye-sim: %s\n", qPrintable(problem));
            return 1;
        }
    }
    QString problem;

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                           + QStringLiteral("/trakeye-ports");
    const QString link = folder + '/' + options.name;
    // One camera per name: a second one would take over the first one's link. The lock file is
    // never removed, so every camera of a name locks the same file; the lock (an open file
    // description lock) ends with the process however it ends, which is how the port list tells
    // a running camera's link from a dead one's.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "trakeye-sim: cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    const QByteArray lockPath = (folder + "/." + options.name + ".lock").toLocal8Bit();
    const int lockFd = ::open(lockPath.constData(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        std::fprintf(stderr, "trakeye-sim: cannot create the lock file %s: %s\n", lockPath.constData(),
                     std::strerror(errno));
        return 1;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(lockFd, F_OFD_SETLK, &whole) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            std::fprintf(stderr, "trakeye-sim: a virtual camera named '%s' is already running\n",
                         qPrintable(options.name));
        else
            std::fprintf(stderr, "trakeye-sim: cannot lock %s: %s\n", lockPath.constData(), std::strerror(errno));
        return 1;
    }
    if (!port.open(link, &problem)) {
        std::fprintf(stderr, "trakeye-sim: %s\n", qPrintable(problem));
        return 1;
    }
    for (const QString &control : startControls) {
        if (camera)
            camera->postControl(control);
    }

    std::atomic<int> exitCode{0};
    // The link appears once the camera has booted, so no host reads its power-on banner.
    auto published = [&] {
        QString error;
        if (!port.publish(&error)) {
            std::fprintf(stderr, "trakeye-sim: %s\n", qPrintable(error));
            exitCode = 1;
            ::kill(getpid(), SIGTERM);
            return;
        }
        if (replaying)
            printLine(QStringLiteral("trakeye-sim: virtual camera '%1' replaying %2 (%3 commands) on %4 (link %5)")
                          .arg(options.name, replayPath).arg(replay->commandCount()).arg(port.devicePath(), link));
        else
            printLine(QStringLiteral("trakeye-sim: virtual camera '%1' on %2 (link %3), firmware %4")
                          .arg(options.name, port.devicePath(), link, QString::fromLatin1(options.firmware)));
    };
    // The link appears once the camera has booted, so no host reads its power-on banner.
    std::thread cameraThread([&] {
        if (replaying)
            replay->run(published);
        else
            camera->run(published);
    });
    // Standard input may be closed (as under ./run.sh); the camera runs on regardless. A replay
    // answers "status" only.
    std::thread controlThread([&camera, &replay] {
        std::string text;
        while (std::getline(std::cin, text)) {
            const QString line = QString::fromStdString(text).trimmed();
            if (line.isEmpty())
                continue;
            if (camera)
                camera->postControl(line);
            else if (line == QLatin1String("status"))
                printLine(replay->status());
            else
                std::fprintf(stderr, "trakeye-sim: a replay takes no control commands but status\n");
        }
    });
    controlThread.detach();

    int received = 0;
    sigwait(&stopSignals, &received);
    port.halt();
    if (camera)
        camera->stop();
    else
        replay->stop();
    cameraThread.join();
    port.close();
    if (replay && replay->differed())
        exitCode = 1;
    std::fflush(stdout);
    ::_exit(exitCode);
}
