// trakeye: the command-line tool. It drives the camera through the same client library,
// wrappers and port object as the window, one connection per run.

#include "arguments.h"
#include "call.h"
#include "commands.h"
#include "console.h"
#include "session.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace {

// run receives the global options and the words that follow the command name. Its return value
// becomes the exit status unless standard output has failed; it may also throw UsageError, which
// main turns into status 2.
struct Command {
    const char *name;
    int (*run)(const Options &, const QByteArrayList &);
};

// main scans this table from the top and runs the first exact match, so names must stay unique,
// while their order has no effect. Nothing ties the rows to the help text: a new command needs a
// row here and its own entry in commandHelp.
const Command commands[] = {
    {"ports", portsCommand},   {"version", versionCommand}, {"call", runCall},
    {"frame", frameCommand},   {"bitmap", bitmapCommand},   {"ls", lsCommand},
    {"get", getCommand},       {"cd", cdCommand},           {"mkdir", mkdirCommand},
    {"rm", rmCommand},         {"mv", mvCommand},           {"append", appendCommand},
    {"df", dfCommand},         {"info", infoCommand},       {"dump", dumpCommand},
    {"stream", streamCommand}, {"settings", settingsCommand},
};

const char commandHelp[] = R"(
Commands:
  ports                      The serial ports, in the order the window offers them.
  version                    The camera's firmware version, for example 1.02.
  call OPERATION [ARG...] [, OPERATION [ARG...]]...
                             Runs client operations by name, in order, in one
                             connection; a lone "," separates them. Each prints one
                             line: its integer result, or the record it fills as
                             name=value pairs (texts quoted; histogram bins, bitmap
                             bytes and frame pixels as comma-separated numbers).
                             listDirectory prints its count, then one line per
                             entry. Stops at the first failure. Texts are sent
                             unchanged (one holding a double quote or a control
                             character is refused).
  frame [--hres 0..3] [--vres 0..3] [--png-level 0..9] --output FILE
                             Sends a frame (640 >> hres by 480 >> vres) and saves it;
                             the format follows the file's suffix (png, bmp, jpg...).
                             --png-level: PNG compression, 0 (none) to 9 (smallest
                             file); by default quality 50 (level 4).
  bitmap [--png-level 0..9] --output FILE
                             Saves the 80 x 60 tracking bitmap, tracked pixels white
                             on black.
  ls                         The current card directory: name, tab, size (empty for a
                             directory), tab, attributes.
  get NAME [--output FILE] [--verify]
                             The whole card file, to FILE or standard output, as it
                             arrives (any size, in constant memory). FILE appears
                             only once the whole file has arrived. The line has no
                             checksum: --verify reads the file twice and writes no
                             FILE when the two reads differ.
  cd NAME | mkdir NAME | rm NAME | mv OLD NEW | append NAME TEXT
                             Card commands (append adds TEXT as a line to NAME).
                             As in the window, a double quote becomes "_".
  df | info                  Disk space | disk information, as name=value pairs.
  dump frame [HRES VRES] | dump bitmap
                             Saves a frame (default 0 0) or the bitmap on the card.
  stream color | track | window R G B | mean | histogram CHANNEL EXPONENT
         [--count N] [--format text|csv|json] [--timestamps]
                             Starts a stream and prints each packet on a line
                             (text as name=value pairs, CSV with a header line,
                             JSON one object a line) until N packets, Ctrl-C or a
                             failure; the camera is idled in every case.
                             --timestamps adds the elapsed seconds, the local time
                             and the packet type: a recording the window reads.
  settings load FILE         Applies a settings profile saved by the window (File >
                             Save Settings...) in the window's order, stopping at the
                             first setting the camera refuses. A file of a newer
                             format, with an unknown key or an unusable value is
                             refused and nothing is sent.
  frame and get show a progress bar on standard error while it is a terminal.

Operations of call:
%1

  getTypeHDataPacket reads a histogram of BINS bins (1, 2, 4, ... 64); without BINS
  it uses the exponent of the last getHistogram of the same call. The bitmap
  helpers work on the bitmaps fetched earlier in the call (sendBitmap,
  getTypeFDataPacket): and/or/xorBitmaps combine the previous one with the last
  one and print the result, which becomes the last one. The is... tests look NAME
  up in the last listDirectory of the call.

Without --port the only virtual camera or USB serial port (ttyUSB, ttyACM, COM)
of the list is used; with none or several the tool lists them and sends nothing.
The camera keeps its settings from one run to the next: when it already answers
at its connection speed (left there by an earlier run or the window), the tool
joins it without the reset that begin sends, so `trakeye call negativeMode 1`
followed by `trakeye frame ...` grabs a negative frame. Otherwise, and always
with --reset, the tool runs the full begin, which resets every setting.
A camera on another machine, behind a serial-to-network server such as ser2net,
is named by a URL: rfc2217://HOST:PORT (RFC 2217: the line speed travels with
the bytes, so everything works as on a local port) or socket://HOST:PORT (raw
TCP: the server fixes the speed, so the tool can only join a camera already at
its connection speed, and --reset is refused). Any other URL is refused before
anything is sent. Example: trakeye -p rfc2217://robot:4000 stream track
Exit status: 0 success (also a stream ended with Ctrl-C); 1 a camera operation
or a local file failed, or standard output could not be written (a closed pipe),
with the reason on standard error; 2 a usage error or a port that cannot be
opened; 3 ls printed the first 65,536 entries of a longer listing (the count is
on standard error); 4 a network camera's host name does not resolve; 5 nothing
accepts connections at its address, or the connection did not come about in
5 s; 6 its server accepted the connection but did not answer.
)";

QByteArray helpText(const QCommandLineParser &parser)
{
    // The template already breaks the line after %1, so the last character of the operation list
    // is dropped to avoid an extra blank line. That list must therefore end in a character that
    // can be spared, such as its final newline.
    return parser.helpText().toUtf8()
        + QString::fromLatin1(commandHelp).arg(QString::fromLatin1(callOperationsHelp()).chopped(1)).toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trakeye"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAKEYE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives a Trakeye camera over a serial port."));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Shows the tool's version."));
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Serial port: a name of the port list, a device path, a virtual camera's name, or a network camera's rfc2217://HOST:PORT or socket://HOST:PORT."),
                                        QStringLiteral("PORT"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("Writes every byte sent (>) and received (<) to standard error."));
    const QCommandLineOption resetOption(QStringLiteral("reset"),
                                         QStringLiteral("Resets the camera first (the full begin), even when it already answers at its connection speed."));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("Appends every byte sent and received, with its time, direction and line speed, to a session file (for trakeye-sim --replay and bug reports)."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption lineBufferedOption(QStringLiteral("line-buffered"),
                                                QStringLiteral("Flushes standard output after every stream packet and call result, also into a pipe or a file."));
    parser.addOptions({helpOption, versionOption, portOption, traceOption, recordOption, resetOption, lineBufferedOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run (below)."),
                                 QStringLiteral("COMMAND [ARGS...]"));

    if (!parser.parse(QCoreApplication::arguments())) {
        console::message(parser.errorText() + QStringLiteral("\nTry 'trakeye --help'."));
        return console::Usage;
    }
    console::setUpOutput(parser.isSet(lineBufferedOption));
    if (parser.isSet(helpOption)) {
        console::out(helpText(parser));
        console::flushOut();
        return console::Success;
    }
    if (parser.isSet(versionOption)) {
        console::outLine(QStringLiteral("trakeye %1").arg(QCoreApplication::applicationVersion()).toUtf8());
        return console::Success;
    }

    // The command and its words, byte for byte as given (the positional arguments are the
    // tail of argv, since options end at the first of them).
    const int positionalCount = int(parser.positionalArguments().size());
    if (positionalCount == 0) {
        console::message(QStringLiteral("no command given\nTry 'trakeye --help'."));
        return console::Usage;
    }
    QByteArrayList words;
    for (int i = argc - positionalCount; i < argc; ++i)
        words += QByteArray(argv[i]);
    const QByteArray name = words.takeFirst();

    Options options;
    options.port = parser.value(portOption);
    options.trace = parser.isSet(traceOption);
    options.reset = parser.isSet(resetOption);
    options.record = parser.value(recordOption);

    // A reader that goes away (`| head`) makes writes fail with EPIPE instead of killing the tool
    // between two camera exchanges; each command then stops with the camera idle.
    std::signal(SIGPIPE, SIG_IGN);

    for (const Command &command : commands) {
        if (name != command.name)
            continue;
        try {
            const int status = command.run(options, words);
            // A result nobody could write is a failure, a closed pipe included.
            const int error = console::outputError();
            if (error != 0 && status != console::Usage) {
                console::message(QStringLiteral("cannot write to standard output: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(error))));
                return console::Failure;
            }
            return status;
        } catch (const UsageError &error) {
            console::message(error.text() + QStringLiteral("\nTry 'trakeye --help'."));
            return console::Usage;
        }
    }
    console::message(QStringLiteral("unknown command \"%1\"\nTry 'trakeye --help'.").arg(QString::fromLocal8Bit(name)));
    return console::Usage;
}
