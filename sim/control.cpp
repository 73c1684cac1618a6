// The control channel: the button, the input pins, faults on the line and the status report,
// given on standard input one command a line (or as start-up flags with the same words).
#include "camera.h"

#include "virtualport.h"
#include "wire.h"

#include <cmath>

namespace sim {

namespace {

// One row of the command table. `arguments` is the exact number of words that must follow `word`.
// `help` opens with the usage form and then at least two blanks before the explanation, because
// checkControl() cuts its usage message at the first double blank.
struct ControlWord {
    const char *word;
    int arguments;
    const char *help;
};

const ControlWord kWords[] = {
    {"press", 0, "press              press the user button (and hold it)"},
    {"release", 0, "release            release the user button"},
    {"pin", 2, "pin pan|tilt 0|1   level on the pan or tilt pin read as an input"},
    {"status", 0, "status             print the camera's state"},
    {"drop", 1, "drop P             lose each byte on the line with probability P (0..1)"},
    {"garble", 1, "garble P           flip a bit of each byte with probability P (0..1)"},
    {"stall", 1, "stall MS           wait MS milliseconds before the next reply"},
    {"nck", 0, "nck                answer the next command with NCK"},
    {"refuse", 1, "refuse NAME        answer the next command NAME (\"ST\", \"L1\"...) with NCK"},
    {"err", 1, "err CODE           answer the next card command with ERR code CODE (-10..-27)"},
    {"longline", 0, "longline           answer the next command with an over-long line"},
    {"hangup", 1, "hangup N           pull the cable after N more bytes from the camera"},
    {"truth", 1, "truth FILE         write which target each tracking pixel shows (indexed PNG)"},
    {"help", 0, "help               list these commands"},
};

} // namespace

QStringList VirtualCamera::controlHelp()
{
    QStringList lines;
    for (const ControlWord &w : kWords)
        lines << QString::fromLatin1(w.help);
    return lines;
}

// Returns an empty string when the command is valid, else the message to show. It changes no
// camera state, so postControl() can call it before taking the lock.
QString VirtualCamera::checkControl(const QString &text)
{
    // simplified() reduces runs of blanks to one, and postControl() and runControls() split the
    // same way, so the word positions checked here are the ones control() later indexes. Words are
    // compared with their case: "Press" is unknown.
    const QStringList words = text.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("empty command");
    for (const ControlWord &w : kWords) {
        if (words[0] != QLatin1String(w.word))
            continue;
        // "pin pan" has one argument where two are needed and yields "usage: pin pan|tilt 0|1".
        // Past this test words[1] and words[2] exist for "pin".
        if (words.size() - 1 != w.arguments)
            return QStringLiteral("usage: %1").arg(QString::fromLatin1(w.help).section("  ", 0, 0));
        bool ok = true;
        // value(1) gives an empty string for commands without an argument, where words[1] would be
        // out of range.
        const QString argument = words.value(1);
        if (words[0] == "pin")
            ok = (words[1] == "pan" || words[1] == "tilt") && (words[2] == "0" || words[2] == "1");
        else if (words[0] == "drop" || words[0] == "garble") {
            const double p = argument.toDouble(&ok);
            // Both ends of the range are allowed, and a NaN fails the comparisons.
            ok = ok && p >= 0 && p <= 1;
        } else if (words[0] == "stall" || words[0] == "hangup") {
            // toInt() gives 0 for text that is not a number, and 0 passes the comparison. The `&&
            // ok` on the right is read after the call has set it and turns such text down.
            ok = argument.toInt(&ok) >= 0 && ok;
        } else if (words[0] == "refuse") {
            ok = argument.size() == 2 && argument.at(0).isLetter() && argument.at(1).isLetterOrNumber();
        } else if (words[0] == "err") {
            const int code = argument.toInt(&ok);
            ok = ok && code <= -10 && code >= -27;
        }
        return ok ? QString() : QStringLiteral("bad argument in: %1").arg(text.simplified());
    }
    return QStringLiteral("unknown command: %1").arg(words[0]);
}

// The callback lets queued commands run while a long reply is going out. It holds `this`, so the
// camera must outlive the port's use of it.
void VirtualCamera::setPort(VirtualPort *port)
{
    virtualPort = port;
    if (port)
        port->setBetweenChunks([this] { runControls(); });
}

// Called from a thread other than the one that runs the commands. checkControl() has to come
// before lineFault(), which reads w[1] unchecked. An invalid command is queued too, so that
// runControls() reports it through the output like other replies.
void VirtualCamera::postControl(const QString &text)
{
    // Faults on the line act at once, from this thread (the port guards them), so they also meet
    // a long reply that is going out.
    if (virtualPort && checkControl(text).isEmpty() && lineFault(text.simplified().split(' ')))
        return;
    {
        // The lock covers just the append and is released before the waiting thread is woken, so
        // that thread does not wake up only to wait for the mutex.
        std::lock_guard<std::mutex> lock(controlMutex);
        controls.append(text);
    }
    // stall() waits on this condition, so a command posted during a stall is carried out before
    // the stall ends.
    controlsPosted.notify_all();
    wire->wake();
}

// While no output is set, replies and error messages are dropped; the callers test for that before
// calling it.
void VirtualCamera::setControlOutput(std::function<void(const QString &)> output)
{
    controlOutput = std::move(output);
}

// Carries out the queued commands in the order they were posted, on the calling thread. An invalid
// one is reported and skipped, and the rest still run.
void VirtualCamera::runControls()
{
    QStringList pending;
    {
        std::lock_guard<std::mutex> lock(controlMutex);
        // Swapping empties the queue in one step, so the commands run without the lock and posters
        // need not wait for them. A command posted meanwhile stays for the next call. stall()
        // relies on the queue being emptied, or its wait would return at once again and again.
        pending.swap(controls);
    }
    for (const QString &text : pending) {
        const QString problem = checkControl(text);
        if (!problem.isEmpty()) {
            if (controlOutput)
                controlOutput(problem);
            continue;
        }
        control(text.simplified().split(' '));
    }
}

// Holds up an answer for `ms`, carrying out control commands meanwhile; stop() ends it at once.
void VirtualCamera::stall(int ms)
{
    // The deadline is absolute, so running commands in between does not lengthen the stall.
    // stallEnds holds the same moment on the now() clock, in seconds, for status() to show the
    // time left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    stallEnds = now() + ms / 1000.0;
    std::unique_lock<std::mutex> lock(controlMutex);
    // wait_until() returns the value of the condition: false at the deadline with nothing queued,
    // which ends the loop, and true when a command is queued or the camera is stopping. The second
    // test tells those two apart.
    while (controlsPosted.wait_until(lock, until, [this] { return stopping || !controls.isEmpty(); })
           && !stopping) {
        // runControls() locks the same mutex, which is not recursive, so holding it here would
        // deadlock.
        lock.unlock();
        runControls();
        lock.lock();
    }
    // Zero means that no stall is running; status() tests for it.
    stallEnds = 0;
}

void VirtualCamera::control(const QStringList &w)
{
    auto say = [this](const QString &text) {
        if (controlOutput)
            controlOutput(text);
    };
    const QString &word = w[0];
    if (word == "press") {
        if (!buttonDown) {
            buttonDown = true;
            buttonPressedFlag = true;
            buttonPressedAt = now();
        }
    } else if (word == "release") {
        if (buttonDown) {
            buttonDown = false;
            buttonReleasedFlag = true;
            buttonHeld = now() - buttonPressedAt;
        }
    } else if (word == "pin") {
        servos[w[1] == "pan" ? 0 : 1].inputLevel = w[2].toInt();
    } else if (word == "status") {
        say(status());
    } else if (word == "drop" || word == "garble" || word == "hangup") {
        if (!virtualPort)
            return say(word == "hangup" ? QStringLiteral("no line to pull") : QStringLiteral("no line to put faults on"));
        lineFault(w);
    } else if (word == "stall") {
        stallMs = w[1].toInt();
    } else if (word == "nck") {
        nckNext = true;
    } else if (word == "refuse") {
        refuseNext = w[1].toUpper().toLatin1();
    } else if (word == "err") {
        errorNextCard = w[1].toInt();
    } else if (word == "longline") {
        longLineNext = true;
    } else if (word == "truth") {
        say(writeTruth(w[1]));
    } else if (word == "help") {
        say(controlHelp().join('\n'));
    }
}

// Needs a port and checked arguments. The result tells postControl() whether the word was a line
// fault; false sends the command to the queue. "hangup 0" pulls the cable at once instead of
// counting bytes.
bool VirtualCamera::lineFault(const QStringList &w)
{
    const QString &word = w[0];
    if (word == "drop")
        virtualPort->setDropProbability(w[1].toDouble());
    else if (word == "garble")
        virtualPort->setGarbleProbability(w[1].toDouble());
    else if (word == "hangup" && w[1].toInt() == 0)
        virtualPort->pullCable();
    else if (word == "hangup")
        virtualPort->hangUpAfter(w[1].toInt());
    else
        return false;
    return true;
}

QString VirtualCamera::status() const
{
    auto onOff = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    // Indexed by the numeric value of `stream`, so the order and number of names must follow that
    // enumeration.
    const char *streams[] = {"none", "tracking", "statistics", "histogram"};
    QStringList lines;
    lines << QStringLiteral("firmware %1, camera speed %2 baud%3%4")
                 .arg(QString::fromLatin1(options.firmware))
                 .arg(wire->speed())
                 .arg(virtualPort ? QStringLiteral(", host speed %1 baud").arg(virtualPort->hostSpeed()) : QString())
                 .arg(asleep ? QStringLiteral(", asleep") : QString());
    if (virtualPort)
        lines << QStringLiteral("port %1, cable pulled %2 times").arg(virtualPort->devicePath()).arg(virtualPort->cablePulls());
    // The arg() overload with several values takes strings only, so numbers in the lines below are
    // chained in separate calls. Each call fills the lowest markers still left, so the order of
    // the calls must match the numbering.
    lines << QStringLiteral("stream %1, poll %2, line %3, switching %4, histogram tracking %5")
                 .arg(QLatin1String(streams[int(stream)]), onOff(pollMode), onOff(lineMode),
                      onOff(switchingMode), onOff(histogramTracking));
    lines << QStringLiteral("AGC %1, AWB %2, mirror %3, flip %4, B/W %5, negative %6, test %7, YCbCr %8, "
                            "brightness %9, contrast %10")
                 .arg(onOff(sensor.automaticGain), onOff(sensor.automaticWhiteBalance), onOff(sensor.mirror),
                      onOff(sensor.flip), onOff(sensor.blackAndWhite), onOff(sensor.negative),
                      onOff(sensor.testPattern), onOff(sensor.yCbCr))
                 .arg(sensor.brightness)
                 .arg(sensor.contrast);
    lines << QStringLiteral("thresholds %1-%2 %3-%4 %5-%6, window %7,%8-%9,%10, inverted %11, noise filter %12")
                 .arg(thresholds.redMin).arg(thresholds.redMax).arg(thresholds.greenMin)
                 .arg(thresholds.greenMax).arg(thresholds.blueMin).arg(thresholds.blueMax)
                 .arg(window.xMin).arg(window.yMin).arg(window.xMax).arg(window.yMax)
                 .arg(onOff(invertedFilter)).arg(noiseFilter);
    for (int i = 0; i < 2; ++i) {
        const Servo &s = servos[i];
        lines << QStringLiteral("%1: pulse %2 us, servo %3, automatic %4%5 (P %6, D %7), pin %8, input %9")
                     .arg(i == 0 ? "pan" : "tilt").arg(s.pulse).arg(onOff(s.active)).arg(onOff(s.automatic))
                     .arg(s.reversed ? QStringLiteral(" reversed") : QString())
                     .arg(s.proportional).arg(s.derivative)
                     .arg(s.pinOutput ? (s.pinHigh ? QStringLiteral("output high") : QStringLiteral("output low"))
                                      : QStringLiteral("input"))
                     .arg(s.inputLevel);
    }
    lines << QStringLiteral("button %1, LED %2 (%3), monitor %4, freeze %5, signal %6, messages %7")
                 .arg(buttonDown ? QStringLiteral("pressed") : QStringLiteral("released"), onOff(ledOn))
                 .arg(ledFrequency)
                 .arg(onOff(monitor), onOff(monitorFreeze), onOff(monitorSignal), onOff(messages));
    // Pending faults share one line, which is left out when there are none.
    QStringList faults;
    // With stallEnds at 12.0 and now() at 11.25 this shows 750 ms. The lower bound of 0 covers a
    // status command that runs just after the deadline, before stall() has cleared the value.
    if (stallEnds > 0)
        faults << QStringLiteral("answer stalled, %1 ms left").arg(std::max(0L, std::lround((stallEnds - now()) * 1000)));
    if (stallMs > 0)
        faults << QStringLiteral("next answer stalled %1 ms").arg(stallMs);
    if (nckNext)
        faults << QStringLiteral("next command refused");
    if (!refuseNext.isEmpty())
        faults << QStringLiteral("next %1 refused").arg(QString::fromLatin1(refuseNext));
    if (longLineNext)
        faults << QStringLiteral("next answer over-long");
    if (errorNextCard != 0)
        faults << QStringLiteral("next card command fails with %1").arg(errorNextCard);
    if (!faults.isEmpty())
        lines << faults.join(QStringLiteral(", "));
    // A missing card takes precedence over the mounted flag. The path and the free sectors come
    // from the volume in either case.
    lines << QStringLiteral("card %1, directory %2, %3 free sectors")
                 .arg(options.noCard ? QStringLiteral("absent")
                                     : cardMounted ? QStringLiteral("mounted") : QStringLiteral("unmounted"))
                 .arg(QString::fromLatin1(card.currentPath()))
                 .arg(card.freeSectors());
    return lines.join('\n');
}

} // namespace sim
