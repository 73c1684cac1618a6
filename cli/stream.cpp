// "trakeye stream": starts a stream and prints its packets until the count is reached or the
// user interrupts it; either way the camera is idled before the connection ends.

#include "commands.h"

#include "arguments.h"
#include "console.h"
#include "globals.h"
#include "packetrecording.h"
#include "packets.h"
#include "records.h"
#include "session.h"
#include "wrappers.h"

#include <QCommandLineParser>

#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <semaphore.h>
#include <functional>

namespace {

std::atomic<bool> interrupted{false};

// SIGINT and SIGTERM only raise the flag; the packet loop sees it after the packet it is reading
// (at most one packet budget, 1000 ms) and idles the camera. A second signal ends the program at
// once, as the default action would.
//
// The signal may come to any of the tool's threads, not to the loop's, which may then sit in a
// write to standard output that a reader holds up. So once it has come, a thread of the guard's
// own pokes the loop's thread with SIGUSR1 (caught without SA_RESTART) until the loop has ended:
// each poke ends a write that waits with EINTR, whenever it began.
sem_t interruptPosted;

void onSignal(int)
{
    interrupted.store(true);
    sem_post(&interruptPosted); // safe in a handler
}

void onPoke(int)
{
}

class SignalGuard
{
public:
    SignalGuard() : loop(pthread_self())
    {
        interrupted.store(false);
        sem_init(&interruptPosted, 0, 0);
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt);
        sigaction(SIGTERM, &action, &oldTerm);
        struct sigaction poke {};
        poke.sa_handler = onPoke;
        sigemptyset(&poke.sa_mask);
        sigaction(SIGUSR1, &poke, &oldPoke);
        poker = std::thread([this] { pokeWhileInterrupted(); });
    }
    ~SignalGuard()
    {
        loopEnded();
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigaction(SIGUSR1, &oldPoke, nullptr);
        sem_destroy(&interruptPosted);
    }
    // No poke comes after this returns: the camera's idle step runs undisturbed.
    void loopEnded()
    {
        if (!poker.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        changed.notify_all();
        sem_post(&interruptPosted);
        poker.join();
    }

private:
    void pokeWhileInterrupted()
    {
        while (sem_wait(&interruptPosted) != 0) {
        }
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended) {
            pthread_kill(loop, SIGUSR1);
            changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    struct sigaction oldInt {}, oldTerm {}, oldPoke {};
    const pthread_t loop;
    std::thread poker;
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};

struct Stream {
    const char *start;                // operation name for messages
    const char *reader;
    std::function<int()> begin;
    std::function<int(RecordedPacket &)> read; // one packet
};

} // namespace

int streamCommand(const Options &options, const QByteArrayList &words)
{
    const QString usage = QStringLiteral(
        "usage: trakeye stream color | track | window R G B | mean | histogram CHANNEL EXPONENT "
        "[--count N] [--format text|csv|json] [--timestamps]");
    QCommandLineParser parser;
    const QCommandLineOption countOption({QStringLiteral("n"), QStringLiteral("count")},
                                         QStringLiteral("Packets to print."), QStringLiteral("N"));
    const QCommandLineOption formatOption({QStringLiteral("f"), QStringLiteral("format")},
                                          QStringLiteral("Output format."), QStringLiteral("FORMAT"),
                                          QStringLiteral("text"));
    const QCommandLineOption timestampsOption(QStringLiteral("timestamps"),
                                              QStringLiteral("Elapsed and local time on every line."));
    parser.addOptions({countOption, formatOption, timestampsOption});
    QStringList arguments{QStringLiteral("trakeye stream")};
    for (const QByteArray &word : words)
        arguments += QString::fromLocal8Bit(word);
    if (!parser.parse(arguments))
        throw UsageError(QStringLiteral("stream: ") + parser.errorText());
    QByteArrayList positional;
    for (const QString &word : parser.positionalArguments())
        positional += word.toLocal8Bit();
    if (positional.isEmpty())
        throw UsageError(usage);

    const long long count = parser.isSet(countOption)
        ? intArgument(parser.value(countOption).toLocal8Bit(), QStringLiteral("stream --count"), 1, INT_MAX)
        : 0;
    const QString formatName = parser.value(formatOption);
    RecordingFormat format;
    if (formatName == QLatin1String("text"))
        format = RecordingFormat::Text;
    else if (formatName == QLatin1String("csv"))
        format = RecordingFormat::Csv;
    else if (formatName == QLatin1String("json"))
        format = RecordingFormat::Json;
    else
        throw UsageError(QStringLiteral("stream --format: \"%1\" is not text, csv or json").arg(formatName));
    const bool timestamps = parser.isSet(timestampsOption);

    const QByteArray kind = positional.first();
    Stream stream;
    auto trackingReader = [](RecordedPacket &packet) {
        packet.type = RecordedPacket::Tracking;
        return cameraGetTypeTDataPacket(&packet.tracking);
    };
    // "track" is the tracking stream by its plain name: the camera's current colour thresholds.
    if ((kind == "color" || kind == "track") && positional.size() == 1) {
        stream = {"trackColor", "getTypeTDataPacket", [] { return cameraTrackColor(); }, trackingReader};
    } else if (kind == "window" && positional.size() == 4) {
        const int r = intArgument(positional.at(1), QStringLiteral("stream window R"));
        const int g = intArgument(positional.at(2), QStringLiteral("stream window G"));
        const int b = intArgument(positional.at(3), QStringLiteral("stream window B"));
        stream = {"trackWindow", "getTypeTDataPacket", [=] { return cameraTrackWindow(r, g, b); },
                  trackingReader};
    } else if (kind == "mean" && positional.size() == 1) {
        stream = {"getMean", "getTypeSDataPacket", [] { return cameraGetMean(); }, [](RecordedPacket &packet) {
                      packet.type = RecordedPacket::Statistics;
                      return cameraGetTypeSDataPacket(&packet.statistics);
                  }};
    } else if (kind == "histogram" && positional.size() == 3) {
        const int channel = intArgument(positional.at(1), QStringLiteral("stream histogram CHANNEL"));
        const int exponent = intArgument(positional.at(2), QStringLiteral("stream histogram EXPONENT"), 0, 6);
        stream = {"getHistogram", "getTypeHDataPacket",
                  [=] { return cameraGetHistogram(channel, exponent); }, [=](RecordedPacket &packet) {
                      packet.type = RecordedPacket::Histogram;
                      packet.channel = channel;
                      uint8_t bins[64] = {};
                      const int result = readHistogramPacket(exponent, bins);
                      packet.setBins(bins, 1 << exponent);
                      return result;
                  }};
    } else {
        throw UsageError(usage);
    }

    SignalGuard signalGuard;
    Session session(options);
    if (const int status = session.open())
        return status;

    int status = console::Success;
    if (interrupted.load())
        return session.finish(); // Ctrl-C while connecting: nothing was started
    int result = stream.begin();
    if (result < 0) {
        status = cameraFailure(QLatin1String(stream.start), result);
        session.finish();
        return status;
    }
    PacketEncoder encoder(format, timestamps);
    QByteArray line; // one line a packet, reused
    line.reserve(1024);
    for (long long printed = 0; !interrupted.load() && (count == 0 || printed < count); ++printed) {
        RecordedPacket packet;
        result = stream.read(packet);
        if (result < 0) {
            if (!interrupted.load())
                status = cameraFailure(QLatin1String(stream.reader), result);
            break;
        }
        if (interrupted.load())
            break; // a reader that holds up the output would hold up the end too
        line.resize(0);
        encoder.encode(packet, line);
        line.chop(1); // its '\n', in place: outLiveLine adds one
        // Into a pipe or a file a line goes out as soon as the next packet is not there yet:
        // a slow stream is seen as it comes, and a reader that has gone away (`| head`) is
        // noticed, while a fast one is written in large blocks, with no clock reading a packet.
        if (!console::outLiveLine(line, false) || (!serialPort.hasBytesWaiting() && !console::flushOut()))
            break; // nobody reads any more, or Ctrl-C cut the write short
    }
    signalGuard.loopEnded();
    if (interrupted.load())
        console::dropInterruptedOutput();

    // Stop the stream; the connection then ends with the camera at its prompt.
    result = cameraIdle();
    if (result < 0 && status == console::Success)
        status = cameraFailure(QStringLiteral("idleCamera"), result);
    const int finished = session.finish();
    return status ? status : finished;
}
