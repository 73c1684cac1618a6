/*
 * Turns the bytes a host sends into command lines and answers them as the camera board. run()
 * repeats step(), which carries out control commands and then sends a due stream frame, ends a
 * reboot or a speed change, or hands one byte to receive(). That collects a line up to its CR, and
 * execute() offers it to the card, setting, query and data handlers until one takes the name. The
 * settings they share are members without a lock, so commands must run on the camera thread.
 */
#include "camera.h"

#include "errortexts.h"
#include "wire.h"

#include <QThread>

#include <cstdio>

namespace sim {

namespace {

constexpr int kResetSpeed = 19200;
constexpr int kLineLimit = 255; // longer command lines are refused
constexpr double kSpeedConfirmSeconds = 1.0;
// After "RS" the camera reboots for this long: what arrives meanwhile is lost, then the banner.
constexpr double kRebootSeconds = 0.1;
// The MSG line after the banner stays well inside the 255 characters a host's reply buffer holds,
// however long the camera's name or its scene's.
constexpr int kBannerMessageLimit = 200;

bool parseNumber(const QByteArray &text, long *number)
{
    bool ok = false;
    const long v = text.toLong(&ok, 10);
    if (ok)
        *number = v;
    return ok;
}

// Splits a command line into words; a double-quoted text is one word (without its quotes).
QList<QByteArray> splitWords(const QByteArray &line, bool *ok)
{
    // A quote opens a text only at the start of a word: ab"c stays one word, while "ab"c gives
    // two, ab and c. An empty pair of quotes gives an empty word.
    QList<QByteArray> words;
    *ok = true;
    int i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const int end = line.indexOf('"', i + 1);
            if (end < 0) {
                *ok = false;
                return words;
            }
            words.append(line.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        int end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        words.append(line.mid(i, end - i));
        i = end;
    }
    return words;
}

// Version number of a firmware text read as the host reads it ("1.02" -> 102, "1.3" -> 103).
int versionOf(const QByteArray &text)
{
    int major = 0, minor = 0;
    if (std::sscanf(text.constData(), "%1d.%2d", &major, &minor) == 2)
        return major * 100 + minor;
    return 0;
}

} // namespace

VirtualCamera::VirtualCamera(Wire *w, const CameraOptions &o)
    : wire(w), options(o), version(versionOf(o.firmware)), card(o.seed)
{
    clock.start();
}

VirtualCamera::~VirtualCamera() = default;

bool VirtualCamera::prepare(QString *errorText)
{
    if (!options.scenePath.isEmpty() && !scene.loadPictures(options.scenePath, errorText))
        return false;
    if (!options.cardFolder.isEmpty()) {
        QList<FatSkipped> skipped;
        card.importFolder(options.cardFolder, &skipped);
        for (const FatSkipped &file : skipped)
            std::fprintf(stderr, "trakeye-sim: warning: %s\n", qPrintable(FatVolume::skippedText(file)));
    }
    return true;
}

double VirtualCamera::now() const
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// Setting the flag under controlMutex keeps a thread that waits on controlsPosted from testing it,
// missing the notification and sleeping on. run() looks at the flag between steps.
void VirtualCamera::stop()
{
    {
        std::lock_guard<std::mutex> lock(controlMutex);
        stopping = true;
    }
    controlsPosted.notify_all();
    wire->wake();
}

void VirtualCamera::powerOn()
{
    reset();
    banner();
}

// Serves power-on and "RS". The button state, the frame count and faults still waiting for a
// command are left as they are.
void VirtualCamera::reset()
{
    rebooting = false;
    wire->setSpeed(kResetSpeed);
    awaitingSpeedConfirm = false;
    asleep = false;
    line.clear();
    lineOverflow = false;
    messages = true;
    sensor = SensorSettings();
    // The full ranges and the whole frame: nothing is singled out until the host sets thresholds.
    thresholds = Thresholds();
    window = TrackingWindow();
    pollMode = lineMode = switchingMode = histogramTracking = invertedFilter = false;
    noiseFilter = 0;
    monitor = true;
    monitorFreeze = true;
    monitorSignal = false;
    for (Servo &servo : servos) {
        const int input = servo.inputLevel; // the level on the pin comes from outside
        servo = Servo();
        servo.inputLevel = input;
    }
    ledOn = true; // lit steadily (frequency 0) from power-on
    ledFrequency = 0;
    for (int i = 0; i < 256; ++i)
        registers[i] = 0;
    registers[0x0A] = 0x54; // module identification
    registers[0x0B] = 0x45;
    outputsMask = outputsValue = 0;
    stream = Stream::None;
    // A rebooted camera mounts its card afresh, at the root.
    cardMounted = true;
    card.changeDirectory("/");
}

void VirtualCamera::banner()
{
    send("\rTrakeye v" + options.firmware + "\r");
    QByteArray text = "MSG virtual camera '" + options.name.toUtf8() + "', scene: " + scene.description().toUtf8();
    if (text.size() > kBannerMessageLimit) {
        // Three bytes are kept free for the dots. If a two-byte character C3 A9 lies across the
        // cut, C3 is byte 197 and goes, giving 196 + 3 = 199 bytes. If A9 is byte 197 the whole
        // character still goes, giving 198.
        text.truncate(kBannerMessageLimit - 3);
        // Cut before a character, not inside one.
        while ((uchar(text.back()) & 0xC0) == 0x80)
            text.chop(1);
        if (uchar(text.back()) >= 0xC0)
            text.chop(1);
        text += "...";
    }
    send(text + "\r");
    prompt();
}

// --- Replies -------------------------------------------------------------------------------

void VirtualCamera::send(const QByteArray &bytes)
{
    wire->send(bytes, false);
}

// When this returns false, sendFrame() leaves its frame there, without a prompt.
bool VirtualCamera::sendInterruptible(const QByteArray &bytes)
{
    return wire->send(bytes, true);
}

void VirtualCamera::prompt() { send(":"); }
void VirtualCamera::ack() { send("ACK\r"); }
// The refusal carries its own prompt, so a caller must not add one; after ack() the caller still
// owes it.
void VirtualCamera::nck() { send("NCK\r:"); }

void VirtualCamera::value(long number)
{
    ack();
    send(QByteArray::number(qlonglong(number)) + "\r");
    prompt();
}

// Sends the line without a prompt, which the caller adds. With `alternative` it takes the first
// other text listed under the same code; if there is none, the usual one stays.
void VirtualCamera::error(int code, bool alternative)
{
    QByteArray text = errorLine(code);
    if (alternative)
        for (const ErrorText &e : errorTexts())
            if (e.code == code && e.line != text) {
                text = e.line;
                break;
            }
    send(text + "\r");
}

void VirtualCamera::message(const QByteArray &text)
{
    if (messages)
        send("MSG " + text + "\r");
}

// --- Input ---------------------------------------------------------------------------------

void VirtualCamera::receive(int byte)
{
    // The order of these tests matters: each state uses up the byte, so one that ends a stream or
    // wakes the camera cannot also begin a command.
    if (rebooting)
        return; // lost while the camera boots
    if (stream != Stream::None) {
        // Any byte from the host ends a stream; the byte itself is used up.
        stream = Stream::None;
        message("stream stopped");
        prompt();
        return;
    }
    if (asleep) {
        asleep = false; // the byte that wakes the camera is lost
        return;
    }
    if (awaitingSpeedConfirm) {
        awaitingSpeedConfirm = false;
        if (byte == '\r') {
            ack();
            message("line speed " + QByteArray::number(wire->speed()) + " baud");
            prompt();
        } else {
            wire->setSpeed(previousSpeed); // no confirmation at the new speed: back to the old
        }
        return;
    }
    // A host may end its lines with CR LF: if kept, the LF would become the first character of the
    // next command's name.
    if (byte == 0 || byte == '\n')
        return;
    if (byte == '\r') {
        // Copied before clearing, because execute() takes a reference and "RS" empties `line`
        // through reset() while the command runs.
        const QByteArray command = line;
        const bool overflow = lineOverflow;
        line.clear();
        lineOverflow = false;
        if (overflow)
            nck();
        else
            execute(command);
        return;
    }
    // 255 bytes fit. The 256th sets the flag and the rest is dropped, so the CR brings one NCK
    // instead of a cut command being carried out.
    if (line.size() >= kLineLimit)
        lineOverflow = true;
    else
        line.append(char(byte));
}

void VirtualCamera::run(const std::function<void()> &ready)
{
    powerOn();
    if (ready)
        ready();
    while (!stopping)
        step(50);
}

void VirtualCamera::step(int waitMs)
{
    runControls();
    int timeout = waitMs;
    const double t = now();
    if (rebooting) {
        if (t >= rebootEnds) {
            // Bytes still queued from the boot must go before `rebooting` is cleared, or receive()
            // would take them as commands.
            wire->discardInput();
            rebooting = false;
            banner();
            return;
        }
        // int() cuts off the fraction, so 1 is added: with 12.4 ms left the wait is 13 ms, and the
        // next turn finds the reboot over.
        timeout = std::min(timeout, int((rebootEnds - t) * 1000) + 1);
    } else if (stream != Stream::None) {
        // A waiting byte goes before a due frame, so the host can stop a stream even when its
        // frames run late.
        if (t >= nextFrameAt && !wire->inputWaiting()) {
            streamFrame();
            return;
        }
        timeout = std::min(timeout, int((nextFrameAt - t) * 1000) + 1);
    } else if (awaitingSpeedConfirm) {
        // The old speed comes back without a reply, as it does after a wrong byte in receive().
        if (t >= speedConfirmDeadline) {
            awaitingSpeedConfirm = false;
            wire->setSpeed(previousSpeed);
            return;
        }
        timeout = std::min(timeout, int((speedConfirmDeadline - t) * 1000) + 1);
    }
    const int byte = wire->readByte(timeout);
    if (byte >= 0)
        receive(byte);
}

void VirtualCamera::execute(const QByteArray &commandLine)
{
    if (commandLine.trimmed().isEmpty()) {
        prompt();
        return;
    }
    bool ok = false;
    const QList<QByteArray> words = splitWords(commandLine, &ok);
    if (!ok || words.isEmpty()) {
        nck();
        return;
    }
    // Faults for "the next command" skip the host's idle step ("GV"), so they hit a real command.
    if (words.first().toUpper() != "GV") {
        // There is no return here: the command is still answered after the delay, and a fault
        // below can hit the same one.
        if (stallMs > 0) {
            const int ms = stallMs;
            stallMs = 0;
            stall(ms);
        }
        if (longLineNext) {
            longLineNext = false;
            QByteArray text = "MSG";
            // The text starts at 3 characters and grows by 47 a turn, so it ends at 332. The
            // command itself is dropped.
            while (text.size() < 300)
                text += " this line is longer than any reply line may be";
            send(text + "\r:");
            return;
        }
        if (nckNext) {
            nckNext = false;
            nck();
            return;
        }
    }
    const QByteArray name = words.first().toUpper();
    // This fault waits for its named command and, standing outside the test above, can also refuse
    // a "GV".
    if (!refuseNext.isEmpty() && name == refuseNext) {
        refuseNext.clear();
        nck();
        return;
    }
    const Arguments rest = words.mid(1);
    // Card commands go first because their arguments are names and text, which the conversion
    // below would refuse.
    if (cardCommand(name, rest))
        return;
    QList<long> numbers;
    for (const QByteArray &word : rest) {
        long n = 0;
        if (!parseNumber(word, &n)) {
            nck();
            return;
        }
        numbers.append(n);
    }
    // A handler returns true once it has dealt with the line, even by an NCK, and false for a name
    // it does not know. Returning false after a reply would send the host a second one.
    if (settingCommand(name, numbers) || queryCommand(name, numbers) || dataCommand(name, numbers))
        return;
    nck();
}

// --- Settings ------------------------------------------------------------------------------

namespace {

struct Range { long low, high; };

// The count must match, and both ends of a range are allowed. Callers index `args` only after this
// has returned true, so it stands first in their conditions.
bool fits(const QList<long> &args, std::initializer_list<Range> ranges)
{
    if (args.size() != int(ranges.size()))
        return false;
    int i = 0;
    for (const Range &r : ranges) {
        if (args[i] < r.low || args[i] > r.high)
            return false;
        ++i;
    }
    return true;
}

constexpr Range kFlag = {0, 1};
constexpr Range kByte = {0, 255};

} // namespace

// Looks for the name among the on/off settings, then goes through the other commands. Arguments
// are checked before anything is changed, so a refused command leaves the settings as they were.
bool VirtualCamera::settingCommand(const QByteArray &name, const QList<long> &a)
{
    // On/off settings: one argument, 0 or 1.
    struct Flag { const char *name; bool *target; };
    const Flag flags[] = {
        {"AG", &sensor.automaticGain}, {"AW", &sensor.automaticWhiteBalance},
        {"HM", &sensor.mirror},        {"VF", &sensor.flip},
        {"BW", &sensor.blackAndWhite}, {"NG", &sensor.negative},
        {"TM", &sensor.testPattern},   {"CT", &sensor.yCbCr},
        {"PM", &pollMode},             {"LM", &lineMode},
        {"SM", &switchingMode},        {"HT", &histogramTracking},
        {"IF", &invertedFilter},       {"MF", &monitorFreeze},
        {"MS", &monitorSignal},        {"DM", &messages},
    };
    for (const Flag &flag : flags) {
        if (name != flag.name)
            continue;
        if (!fits(a, {kFlag}))
            nck();
        else {
            *flag.target = a[0] != 0;
            ack();
            prompt();
        }
        return true;
    }

    // `return refuse(), true` sends the NCK and still reports the name as known, which keeps
    // execute() from sending another.
    auto done = [this] { ack(); prompt(); };
    auto refuse = [this] { nck(); };

    if (name == "GV") {
        if (!a.isEmpty())
            return refuse(), true;
        send("ACK\rTrakeye v" + options.firmware + "\r:");
        return true;
    }
    if (name == "RS") {
        if (!a.isEmpty())
            return refuse(), true;
        ack();
        // Everything that came after the command, and anything more during the boot, is lost, so
        // the resets a host sends at other speeds meanwhile get no second banner.
        reset();
        wire->discardInput();
        // reset() clears this flag, so it has to be set afterwards. No prompt is sent here: step()
        // sends the banner, which ends in one, when the time is up.
        rebooting = true;
        rebootEnds = now() + kRebootSeconds;
        return true;
    }
    if (name == "BM") {
        static const long speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
        if (a.size() != 1 || std::find(std::begin(speeds), std::end(speeds), a[0]) == std::end(speeds))
            return refuse(), true;
        // Acknowledged at the old speed; the CR that confirms must come at the new one.
        previousSpeed = wire->speed();
        wire->sendThenSetSpeed("ACK\r", int(a[0]));
        // From 19200, "BM 115200" gets its ACK at 19200. A CR at 115200 within a second gets
        // another ACK and the prompt; otherwise the camera goes back to 19200.
        awaitingSpeedConfirm = true;
        speedConfirmDeadline = now() + kSpeedConfirmSeconds;
        return true;
    }
    if (name == "SL" || name == "SD") {
        if (!a.isEmpty())
            return refuse(), true;
        ack();
        asleep = true; // no prompt: the next byte wakes the camera
        return true;
    }
    if (name == "CW") {
        if (!fits(a, {kByte, kByte, kByte}))
            return refuse(), true;
        // The arguments are register, value and mask, and bits outside the mask are kept: with
        // 0x54 in register 10, "CW 10 3 15" gives 0x50 | 0x03 = 0x53.
        uint8_t &reg = registers[a[0]];
        reg = uint8_t((reg & ~a[2]) | (a[1] & a[2]));
        return done(), true;
    }
    if (name == "CB") {
        if (!fits(a, {{-127, 127}}))
            return refuse(), true;
        sensor.brightness = int(a[0]);
        return done(), true;
    }
    if (name == "CC") {
        if (!fits(a, {{-31, 31}}))
            return refuse(), true;
        sensor.contrast = int(a[0]);
        return done(), true;
    }
    if (name == "NF") {
        if (!fits(a, {kByte}))
            return refuse(), true;
        noiseFilter = int(a[0]);
        return done(), true;
    }
    // New thresholds or a new window unfreeze the monitor, so that it shows what is now tracked.
    if (name == "ST") {
        if (!a.isEmpty() && (!fits(a, {kByte, kByte, kByte, kByte, kByte, kByte}) || a[0] > a[1] || a[2] > a[3] || a[4] > a[5]))
            return refuse(), true;
        thresholds = a.isEmpty() ? Thresholds()
                                 : Thresholds{int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5])};
        monitorFreeze = false;
        return done(), true;
    }
    if (name == "SW") {
        // The corners come as x, y, x, y, so the first number is compared with the third, unlike
        // the neighbouring pairs of "ST". The limits are those of the 160 by 120 tracking picture.
        if (!a.isEmpty() && (!fits(a, {{0, 159}, {0, 119}, {0, 159}, {0, 119}}) || a[0] > a[2] || a[1] > a[3]))
            return refuse(), true;
        window = a.isEmpty() ? TrackingWindow() : TrackingWindow{int(a[0]), int(a[1]), int(a[2]), int(a[3])};
        monitorFreeze = false;
        return done(), true;
    }
    if (name == "M1" || name == "M0") {
        if (!a.isEmpty())
            return refuse(), true;
        monitor = name == "M1";
        return done(), true;
    }
    if (name == "SS") {
        if (!fits(a, {kFlag, kFlag, {750, 2250}}))
            return refuse(), true;
        // `automatic` is not touched, so on a steered servo this pulse is the point from which
        // steerServos() goes on.
        Servo &servo = servos[a[0]];
        servo.active = a[1] != 0;
        servo.pulse = int(a[2]);
        if (servo.active)
            servo.pinOutput = false;
        return done(), true;
    }
    if (name == "AP" || name == "AT") {
        if (!fits(a, {kFlag, kFlag}))
            return refuse(), true;
        Servo &servo = servos[name == "AP" ? 0 : 1];
        servo.automatic = a[0] != 0;
        servo.reversed = a[1] != 0;
        // With the old error cleared, the derivative term of the first tracked frame counts the
        // whole error, not the change from a stale one.
        servo.lastError = 0;
        if (servo.automatic) {
            servo.active = true;
            servo.pinOutput = false;
        }
        return done(), true;
    }
    if (name == "PP" || name == "TP") {
        if (!fits(a, {{0, 1000}, {0, 1000}}))
            return refuse(), true;
        Servo &servo = servos[name == "PP" ? 0 : 1];
        // Both gains are in thousandths. At 400 and 100, a first horizontal error of 16 pixels
        // gives (6400 + 1600) / 1000 * 9.375 = 75 microseconds.
        servo.proportional = int(a[0]);
        servo.derivative = int(a[1]);
        return done(), true;
    }
    if (name == "PO" || name == "TO") {
        if (!fits(a, {kFlag, kFlag}))
            return refuse(), true;
        Servo &servo = servos[name == "PO" ? 0 : 1];
        // The servo's pin becomes a digital pin: an output at the given level, or an input.
        servo.active = false;
        servo.automatic = false;
        servo.pinOutput = a[0] != 0;
        servo.pinHigh = a[1] != 0;
        return done(), true;
    }
    if (name == "SO") {
        if (!fits(a, {{0, 3}, {0, 3}}))
            return refuse(), true;
        outputsMask = int(a[0]);
        outputsValue = int(a[1]);
        // Bit 0 is servo 0's pin and bit 1 servo 1's. "SO 3 1" sets the first high and the second
        // low; a pin that is not a digital output is passed over.
        for (int i = 0; i < 2; ++i)
            if ((outputsMask & (1 << i)) && servos[i].pinOutput)
                servos[i].pinHigh = outputsValue & (1 << i);
        return done(), true;
    }
    if (name == "L1") {
        if (!fits(a, {{-1, 10000000}}))
            return refuse(), true;
        ledOn = true;
        ledFrequency = a[0];
        return done(), true;
    }
    if (name == "L0") {
        if (!a.isEmpty())
            return refuse(), true;
        ledOn = false;
        return done(), true;
    }
    return false;
}

bool VirtualCamera::queryCommand(const QByteArray &name, const QList<long> &a)
{
    auto pinLevel = [this](int i) {
        // An output reads back the level it drives, an input the level put on it from outside.
        const Servo &servo = servos[i];
        return servo.pinOutput ? int(servo.pinHigh) : servo.inputLevel;
    };
    const bool none = a.isEmpty();
    if (name == "GB") {
        none ? value(buttonDown ? 1 : 0) : nck();
        return true;
    }
    if (name == "GD") {
        // While the button is down the time still runs; otherwise the stored length counts. The
        // conversion cuts to whole milliseconds, so 1.2345 s is reported as 1234.
        const double held = buttonDown ? now() - buttonPressedAt : buttonHeld;
        none ? value(long(held * 1000)) : nck();
        return true;
    }
    if (name == "GP" || name == "GR") {
        if (!none)
            return nck(), true;
        // Reading clears the flag, so the same press or release is not reported twice. A line
        // refused above leaves it set.
        bool &flag = name == "GP" ? buttonPressedFlag : buttonReleasedFlag;
        value(flag ? 1 : 0);
        flag = false;
        return true;
    }
    if (name == "PI" || name == "TI") {
        none ? value(pinLevel(name == "PI" ? 0 : 1)) : nck();
        return true;
    }
    if (name == "GI") {
        // Bit 0 is servo 0's pin, bit 1 servo 1's and bit 2 the button: the second pin at 1 and
        // the button down give 2 | 4 = 6.
        none ? value(pinLevel(0) | pinLevel(1) << 1 | (buttonDown ? 4 : 0)) : nck();
        return true;
    }
    if (name == "GS") {
        fits(a, {kFlag}) ? value(servos[a.value(0)].pulse) : nck();
        return true;
    }
    if (name == "CR") {
        fits(a, {kByte}) ? value(registers[a.value(0)]) : nck();
        return true;
    }
    if (name == "GT") {
        if (!none)
            return nck(), true;
        // Sent in the order "ST" takes, so the host can hand the numbers straight back.
        const Thresholds &t = thresholds;
        ack();
        send(QStringLiteral("%1 %2 %3 %4 %5 %6\r").arg(t.redMin).arg(t.redMax).arg(t.greenMin)
                 .arg(t.greenMax).arg(t.blueMin).arg(t.blueMax).toLatin1());
        prompt();
        return true;
    }
    if (name == "GW") {
        if (!none)
            return nck(), true;
        ack();
        send(QStringLiteral("%1 %2 %3 %4\r").arg(window.xMin).arg(window.yMin).arg(window.xMax)
                 .arg(window.yMax).toLatin1());
        prompt();
        return true;
    }
    return false;
}

} // namespace sim
