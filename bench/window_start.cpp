// The window's start: from starting the process to the end of its first paint, for the real
// MainWindow and for an empty QMainWindow, each run as a process of its own, alternated.
//
//   build/bench/bench_window_start [runs]      (default 11)
//
// The children run offscreen on a 1920 x 1080 screen, unless QT_QPA_PLATFORM says otherwise.
// The child builds its window as the program does (the early read of the font configuration and
// the translations of the system's language included; the settings file is not read) and prints
// the monotonic clock at the end of the first paint, then ends at once; the parent takes the
// time from just before it started the child.
// Under callgrind (valgrind --tool=callgrind --separate-threads=yes bench_window_start --child
// window, or empty) the instructions counted are those up to the first paint.

#include "benchstats.h"
#include "fontwarmup.h"
#include "mainwindow.h"
#include "windowlanguage.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using benchstats::median;
using benchstats::now;

// Prints the time once the first paint of the window has been handled, then quits.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, [] {
                std::printf("%.6f\n", now());
                std::fflush(stdout);
                std::_Exit(0); // what the window costs to close is not measured (nor counted under callgrind)
            });
        }
        return false;
    }
    bool seen = false;
};

int child(int argc, char **argv, bool realWindow)
{
    if (realWindow)
        readFontConfiguration(); // as the program's main does
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    if (realWindow) {
        QApplication::setApplicationName(QStringLiteral("trakeye-gui"));
        installTranslations(&application, QLocale::system());
        MainWindow window;
        window.installEventFilter(&firstPaint);
        window.show();
        return application.exec();
    }
    QMainWindow window;
    window.installEventFilter(&firstPaint);
    window.show();
    return application.exec();
}

// Seconds from spawning the child to the end of its first paint.
double run(const char *self, const char *which)
{
    int output[2];
    if (pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char *argv[] = {const_cast<char *>(self), const_cast<char *>("--child"), const_cast<char *>(which), nullptr};
    const double start = now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0)
        return -1;
    ::close(output[1]);
    char text[64] = {};
    const ssize_t length = ::read(output[0], text, sizeof text - 1);
    ::close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return length > 0 ? std::atof(text) - start : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "window") == 0);
    // An offscreen screen of 1920 x 1080, from a configuration file the children's platform reads.
    char screen[] = "/tmp/window_start_screen_XXXXXX";
    const int screenFile = mkstemp(screen);
    if (screenFile < 0)
        return 1;
    const char configuration[] = "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 1920, "
                                 "\"height\": 1080, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    const bool written = ::write(screenFile, configuration, sizeof configuration - 1) == ssize_t(sizeof configuration - 1);
    ::close(screenFile);
    if (!written)
        return 1;
    setenv("QT_QPA_PLATFORM", (std::string("offscreen:configfile=") + screen).c_str(), 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    std::vector<double> window, empty;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(run(self, "empty"));
        window.push_back(run(self, "window"));
        if (empty.back() < 0 || window.back() < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            unlink(screen);
            return 1;
        }
    }
    unlink(screen);
    const double w = median(window), e = median(empty);
    std::printf("first paint (median of %d): MainWindow %.1f ms, empty QMainWindow %.1f ms, %.2f times\n", runs,
                w * 1000, e * 1000, w / e);
    return 0;
}
