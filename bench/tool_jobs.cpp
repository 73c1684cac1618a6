// The command-line tool against a plain C client (plain_client.c) at five everyday jobs, whole
// processes in alternated pairs, against the replay camera (replaycamera.h: replies computed
// before the run and written as fast as the pseudo-terminal takes them), and the tool at the real
// line's pace.
//
//   taskset -c 0,1 build/bench/bench_tool_jobs [pairs] [--paced]
//   build/bench/bench_tool_jobs --serve     (the camera alone, for a profile: prints its port)
//
// Jobs: ls of 65,536 entries, get of a 16 MiB file to standard output, 500 register reads in one
// call, a 640 x 480 frame to PNG, a stream of 100,000 tracking packets as CSV, and the join alone
// (`version`). Each pair runs the tool and the C client once each, the one that goes first
// alternating from pair to pair; the figures are the medians of `pairs` pairs (default 7) of each
// time and of the pair's ratio. The first pair's outputs are compared, so both did the same job.
// The CPU columns give the user and system time of each whole process (wait4), which a loaded
// machine moves less than the wall time. --paced then runs the tool once on a frame and once on a
// 1 MiB file with the camera at 230400 baud (23,040 bytes a second) and gives its time over the
// time the bytes take on that line.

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
#include <memory>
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
constexpr int streamPackets = 100000;
constexpr double lineRate = 23040.0;

struct Run {
    double seconds = 0;
    double cpu = 0; // user and system time of the whole process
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
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

QByteArray listingReply()
{
    QByteArray reply = "ACK\r";
    reply.reserve(listingEntries * 30);
    char line[64];
    for (int i = 0; i < listingEntries; ++i) {
        const int length = std::snprintf(line, sizeof line, "\"F%07d.TXT\" _____A %d\r", i, i * 7);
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

// 100,000 tracking packets after the acknowledgement of "TC": the tool and the client stop reading
// there and idle the camera.
QByteArray streamReply()
{
    QByteArray reply = "ACK\r";
    reply.reserve(streamPackets * 40);
    char line[96];
    for (int i = 0; i < streamPackets; ++i) {
        const int x = i % 80, y = i / 80 % 60;
        const int length = std::snprintf(line, sizeof line, "T %d %d %d %d %d %d %d %d\r", x, y, x / 2, y / 2,
                                         std::min(79, x + 10), std::min(59, y + 8), i % 4800, i % 256);
        reply.append(line, length);
    }
    return reply;
}

QByteArray fileBytes(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ReplayCamera *newJobCamera(double rate = 0)
{
    auto *camera = new ReplayCamera(rate);
    camera->setReply("LS", listingReply());
    camera->setReply("PR \"BIG.BIN\"", fileReply(bigFile));
    camera->setReply("PR \"ONE.BIN\"", fileReply(pacedFile));
    camera->setReply("SF 0 0", frameReply());
    camera->setReply("TC", streamReply());
    camera->start();
    return camera;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        // The camera alone, for a profile of one job: prints its port, runs until standard input ends.
        std::unique_ptr<ReplayCamera> camera(newJobCamera());
        std::printf("%s\n", camera->path().toLocal8Bit().constData());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    int pairs = 7;
    bool paced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else
            pairs = std::max(1, std::atoi(argv[i]));
    }
    const QByteArray tool = TRAKEYE_CLI_PATH;
    const QByteArray client = TRAKEYE_PLAIN_CLIENT_PATH;
    QTemporaryDir dir;
    auto temporary = [&](const char *name) { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); };
    const QByteArray toolOut = temporary("tool.out"), clientOut = temporary("client.out");
    const QByteArray toolPng = temporary("tool.png"), clientPng = temporary("client.png");

    std::unique_ptr<ReplayCamera> camera(newJobCamera());
    const QByteArray port = camera->path().toLocal8Bit();

    QByteArrayList callArguments{tool, "-p", port, "call"};
    for (int i = 0; i < registerReads; ++i) {
        if (i)
            callArguments += ",";
        callArguments += {"registerRead", QByteArray::number(i)};
    }
    struct Job {
        const char *name;
        QByteArrayList toolArguments;
        QByteArrayList clientArguments;
        bool sameOutput; // both print the same bytes
    };
    const QByteArray packets = QByteArray::number(streamPackets);
    const std::vector<Job> jobs = {
        {"ls of 65,536 entries", {tool, "-p", port, "ls"}, {client, port, "ls"}, true},
        {"get of 16 MiB to standard output", {tool, "-p", port, "get", "BIG.BIN"}, {client, port, "get", "BIG.BIN"}, true},
        {"500 register reads in one call", callArguments, {client, port, "call", QByteArray::number(registerReads)}, true},
        {"640 x 480 frame to PNG", {tool, "-p", port, "frame", "--output", toolPng}, {client, port, "frame", clientPng}, false},
        {"stream of 100,000 tracking packets as CSV",
         {tool, "-p", port, "stream", "color", "--count", packets, "--format", "csv"}, {client, port, "stream", packets}, true},
        {"the join alone: version", {tool, "-p", port, "version"}, {client, port, "version"}, true},
    };
    // One tool run first: it attaches the camera (and the page cache holds every program).
    runProcess({tool, "-p", port, "version"}, "/dev/null");

    std::printf("| Job | tool | plain C | tool / plain C (median of the pairs' ratios) | CPU: tool | plain C | tool / plain C |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const Job &job : jobs) {
        std::vector<double> toolTimes, clientTimes, ratios, toolCpu, clientCpu, cpuRatios;
        for (int i = 0; i < pairs; ++i) {
            Run t, c;
            if (i % 2 == 0) {
                t = runProcess(job.toolArguments, toolOut);
                c = runProcess(job.clientArguments, clientOut);
            } else {
                c = runProcess(job.clientArguments, clientOut);
                t = runProcess(job.toolArguments, toolOut);
            }
            if (t.status != 0 || c.status != 0) {
                std::fprintf(stderr, "%s: tool %d, plain client %d\n", job.name, t.status, c.status);
                return 1;
            }
            if (i == 0 && job.sameOutput && fileBytes(toolOut) != fileBytes(clientOut)) {
                std::fprintf(stderr, "%s: the tool and the plain client printed different bytes\n", job.name);
                return 1;
            }
            toolTimes.push_back(t.seconds);
            clientTimes.push_back(c.seconds);
            ratios.push_back(t.seconds / c.seconds);
            toolCpu.push_back(t.cpu);
            clientCpu.push_back(c.cpu);
            cpuRatios.push_back(t.cpu / std::max(c.cpu, 1e-6));
        }
        std::printf("| %s | %.4f s | %.4f s | %.2f | %.4f s | %.4f s | %.2f |\n", job.name, median(toolTimes),
                    median(clientTimes), median(ratios), median(toolCpu), median(clientCpu), median(cpuRatios));
        std::fflush(stdout);
    }
    camera.reset();
    if (!paced)
        return 0;

    std::unique_ptr<ReplayCamera> line(newJobCamera(lineRate));
    const QByteArray linePort = line->path().toLocal8Bit();
    const QByteArray file = temporary("file.bin");
    runProcess({tool, "-p", linePort, "version"}, "/dev/null");
    const std::vector<std::pair<const char *, QByteArrayList>> pacedJobs = {
        {"640 x 480 frame to PNG", {tool, "-p", linePort, "frame", "--output", toolPng}},
        {"get of 1 MiB", {tool, "-p", linePort, "get", "ONE.BIN", "--output", file}},
    };
    for (const auto &job : pacedJobs) {
        line->resetCounts();
        const Run run = runProcess(job.second, toolOut);
        const double wire = double(line->lineBytes()) / lineRate;
        std::printf("paced %s: %.3f s, wire time %.3f s (%llu bytes), %.4f times\n", job.first, run.seconds,
                    wire, (unsigned long long)line->lineBytes(), run.seconds / wire);
        std::fflush(stdout);
    }
    return 0;
}
