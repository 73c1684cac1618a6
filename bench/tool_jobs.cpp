// The command-line tool against a plain pyserial script (pyserial_jobs.py) at four everyday jobs,
// whole processes, alternated, against the replay camera (replaycamera.h: replies computed
// before the run and written as fast as the pseudo-terminal takes them), plus a direct C read()
// loop for the file and the tool at the real line's pace.
//
//   taskset -c 0,1 build/bench/bench_tool_jobs [runs] [--paced]
//   build/bench/bench_tool_jobs --serve     (the camera alone, for a profile: prints its port)
//
// Jobs: ls of 65,536 entries, get of a 16 MiB file, 500 register reads in one call, a 640 x 480
// frame to PNG. For each: the median wall time of `runs` runs (default 7) of each program, and
// for get the context switches per MiB of the whole process. --paced then runs the tool once on
// a frame and once on a 1 MiB file with the camera at 230400 baud (23,040 bytes a second) and
// gives its time over the time the bytes take on that line.

#include "benchstats.h"
#include "replaycamera.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

using benchstats::median;
using benchstats::now;

constexpr int listingEntries = 65536;
constexpr int bigFile = 16 << 20;
constexpr int pacedFile = 1 << 20;
constexpr int registerReads = 500;
constexpr double lineRate = 23040.0;

struct Run {
    double seconds = 0;
    long switches = 0; // voluntary and involuntary context switches of the whole process
    int status = -1;
};

// Runs argv with standard output into `output`; the wall time from spawn to exit.
Run runProcess(const QByteArrayList &arguments, const QByteArray &output)
{
    std::vector<char *> argv;
    for (const QByteArray &word : arguments)
        argv.push_back(const_cast<char *>(word.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run run;
    const double start = now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        return run;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = now() - start;
    run.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The direct reader: idle step, "PR", then a blocking read() loop into the file, nothing else.
int directGet(const char *path, const char *name, const char *outputPath)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY);
    struct termios mode;
    tcgetattr(fd, &mode);
    cfmakeraw(&mode);
    cfsetspeed(&mode, B230400);
    tcsetattr(fd, TCSANOW, &mode);
    const char idle[] = "\0\0\0\rGV\r";
    (void)!::write(fd, idle, sizeof idle - 1);
    const std::string echo = ":ACK\rTrakeye v1.02\r:";
    std::string seen;
    char byte;
    while (seen.size() < echo.size() || seen.compare(seen.size() - echo.size(), echo.size(), echo) != 0) {
        if (::read(fd, &byte, 1) != 1)
            return 1;
        seen += byte;
    }
    const std::string command = std::string("PR \"") + name + "\"\r";
    (void)!::write(fd, command.data(), command.size());
    std::string header;
    int carriageReturns = 0;
    while (carriageReturns < 2 && ::read(fd, &byte, 1) == 1) {
        header += byte;
        carriageReturns += byte == '\r';
    }
    const long size = std::atol(header.c_str() + 4);
    const int out = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 16);
    long left = size + 1; // the prompt
    while (left > 0) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<long>(left, long(buffer.size()))));
        if (n <= 0)
            return 1;
        const long data = std::min<long>(n, left - 1);
        if (data > 0 && ::write(out, buffer.data(), size_t(data)) != data)
            return 1;
        left -= n;
    }
    ::close(out);
    ::close(fd);
    return 0;
}

QByteArray listingReply()
{
    QByteArray reply = "ACK\r";
    reply.reserve(listingEntries * 30);
    char line[64];
    for (int i = 0; i < listingEntries; ++i) {
        const int length = std::snprintf(line, sizeof line, "\"F%07d.TXT\" ----A- %d\r", i, i * 7);
        reply.append(line, length);
    }
    return reply + ":";
}

QByteArray fileReply(int size)
{
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 29 + i / 4096);
    return "ACK\r" + QByteArray::number(size) + "\r" + content + ":";
}

QByteArray frameReply()
{
    QByteArray reply = "ACK\r";
    for (int x = 0; x < 640; ++x) {
        reply += "DAT: ";
        for (int y = 0; y < 480; ++y) {
            const int pixel = (x * 31 / 640) << 11 | (y * 63 / 480) << 5 | ((x + y) & 31);
            reply += char(pixel & 0xFF);
            reply += char(pixel >> 8);
        }
        reply += '\r';
    }
    return reply + ":";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--direct-get") == 0)
        return directGet(argv[2], argv[3], argv[4]);
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        // The camera alone, for a profile of one job: prints its port, runs until standard input ends.
        ReplayCamera camera;
        camera.setReply("LS", listingReply());
        camera.setReply("PR \"BIG.BIN\"", fileReply(bigFile));
        camera.setReply("SF 0 0", frameReply());
        camera.start();
        std::printf("%s\n", camera.path().toLocal8Bit().constData());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    int runs = 7;
    bool paced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const QByteArray tool = TRAKEYE_CLI_PATH;
    const QByteArray script = TRAKEYE_BENCH_DIR "/pyserial_jobs.py";
    const QByteArray self = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath());
    QTemporaryDir dir;
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("file.bin")));
    const QByteArray png = QFile::encodeName(dir.filePath(QStringLiteral("frame.png")));

    ReplayCamera camera;
    camera.setReply("LS", listingReply());
    camera.setReply("PR \"BIG.BIN\"", fileReply(bigFile));
    camera.setReply("SF 0 0", frameReply());
    camera.start();
    const QByteArray port = camera.path().toLocal8Bit();

    QByteArrayList callArguments{tool, "-p", port, "call"};
    for (int i = 0; i < registerReads; ++i) {
        if (i)
            callArguments += ",";
        callArguments += {"registerRead", QByteArray::number(i)};
    }
    struct Job {
        const char *name;
        QByteArrayList toolArguments;
        QByteArrayList scriptArguments;
        QByteArrayList directArguments; // empty: no direct reader
        QByteArray toolOutput;          // where the tool's standard output goes
    };
    const std::vector<Job> jobs = {
        {"ls of 65,536 entries", {tool, "-p", port, "ls"}, {"/usr/bin/python3", script, port, "ls"}, {}, out},
        {"get of 16 MiB into a file", {tool, "-p", port, "get", "BIG.BIN"},
         {"/usr/bin/python3", script, port, "get", "BIG.BIN", file}, {self, "--direct-get", port, "BIG.BIN", file},
         file + ".tool"},
        {"get of 16 MiB with --output (synced to disk)", {tool, "-p", port, "get", "BIG.BIN", "--output", file},
         {"/usr/bin/python3", script, port, "get", "BIG.BIN", file}, {self, "--direct-get", port, "BIG.BIN", file}, out},
        {"500 register reads in one call", callArguments,
         {"/usr/bin/python3", script, port, "call", QByteArray::number(registerReads)}, {}, out},
        {"640 x 480 frame to PNG", {tool, "-p", port, "frame", "--output", png},
         {"/usr/bin/python3", script, port, "frame", png}, {}, out},
        {"the tool's fixed cost: version", {tool, "-p", port, "version"}, {}, {}, out},
    };
    // One tool run first: it attaches the camera (and the page cache holds every program).
    runProcess({tool, "-p", port, "version"}, "/dev/null");

    std::printf("| Job | tool | pyserial | tool / pyserial | direct read() | tool / direct |\n|---|---|---|---|---|---|\n");
    for (const Job &job : jobs) {
        std::vector<double> toolTimes, scriptTimes, directTimes;
        std::vector<double> toolSwitches, directSwitches;
        for (int i = 0; i < runs; ++i) {
            const Run t = runProcess(job.toolArguments, job.toolOutput);
            const Run s = job.scriptArguments.isEmpty() ? t : runProcess(job.scriptArguments, out + ".py");
            if (t.status != 0 || s.status != 0) {
                std::fprintf(stderr, "%s: tool %d, pyserial %d\n", job.name, t.status, s.status);
                return 1;
            }
            toolTimes.push_back(t.seconds);
            toolSwitches.push_back(double(t.switches));
            scriptTimes.push_back(s.seconds);
            if (!job.directArguments.isEmpty()) {
                const Run d = runProcess(job.directArguments, "/dev/null");
                if (d.status != 0) {
                    std::fprintf(stderr, "%s: direct reader %d\n", job.name, d.status);
                    return 1;
                }
                directTimes.push_back(d.seconds);
                directSwitches.push_back(double(d.switches));
            }
        }
        const double t = median(toolTimes), s = median(scriptTimes);
        if (job.scriptArguments.isEmpty()) {
            std::printf("| %s | %.3f s | | | | |\n", job.name, t);
        } else if (directTimes.empty()) {
            std::printf("| %s | %.3f s | %.3f s | %.2f | | |\n", job.name, t, s, t / s);
        } else {
            const double d = median(directTimes);
            std::printf("| %s | %.3f s | %.3f s | %.2f | %.3f s | %.2f |\n", job.name, t, s, t / s, d, t / d);
            const double mebibytes = double(bigFile) / (1 << 20);
            std::printf("context switches per MiB: tool %.0f, direct reader %.0f (%.2f times)\n",
                        median(toolSwitches) / mebibytes, median(directSwitches) / mebibytes,
                        median(toolSwitches) / median(directSwitches));
        }
        std::fflush(stdout);
    }
    camera.stop();
    if (!paced)
        return 0;

    ReplayCamera line(lineRate);
    line.setReply("PR \"ONE.BIN\"", fileReply(pacedFile));
    line.setReply("SF 0 0", frameReply());
    line.start();
    const QByteArray linePort = line.path().toLocal8Bit();
    runProcess({tool, "-p", linePort, "version"}, "/dev/null");
    const std::vector<std::pair<const char *, QByteArrayList>> pacedJobs = {
        {"640 x 480 frame to PNG", {tool, "-p", linePort, "frame", "--output", png}},
        {"get of 1 MiB", {tool, "-p", linePort, "get", "ONE.BIN", "--output", file}},
    };
    for (const auto &job : pacedJobs) {
        line.resetCounts();
        const Run run = runProcess(job.second, out);
        const double wire = double(line.lineBytes()) / lineRate;
        std::printf("paced %s: %.3f s, wire time %.3f s (%llu bytes), %.4f times\n", job.first, run.seconds,
                    wire, (unsigned long long)line.lineBytes(), run.seconds / wire);
        std::fflush(stdout);
    }
    return 0;
}
