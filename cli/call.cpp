/*
 * Runs a comma-separated list of camera operations given on the command line, in one session. The
 * words are first parsed completely against a table of operations, which also checks that a step
 * relying on an earlier result has a step before it that provides one. Only then is the session
 * opened and the steps run in order, sharing one Call that carries bitmaps, the listing and the
 * histogram size forward. Each success prints one result; the first negative result ends the run.
 * The same table supplies the help text.
 */
#include "call.h"

#include "arguments.h"
#include "console.h"
#include "globals.h"
#include "packets.h"
#include "records.h"
#include "session.h"
#include "wrappers.h"

#include <iterator>
#include <optional>
#include <vector>

namespace {

// What an operation needs from an earlier operation of the same call.
enum class Needs { Nothing, Histogram, Bitmap, Listing };

// One operation being run: its arguments, what it prints, and what earlier operations left.
struct Call {
    QByteArrayList words;  // the arguments as given
    QList<int> numbers;    // the same, converted where the signature says 'i'
    QByteArray output;     // printed instead of the integer result when not empty
    QString failure;       // set with a negative result that is not the camera's: the message

    // Stays -1 until a getHistogram has succeeded, and is kept across steps.
    int histogramExponent = -1;                 // of the last getHistogram
    std::optional<Trakeye_image_data_t> bitmap; // the last bitmap fetched or computed
    // Empty until a second bitmap has been kept.
    std::optional<Trakeye_image_data_t> previousBitmap;
    std::vector<Trakeye_directory_entry_t> listing; // the last listDirectory

    // n counts all arguments of the step, texts included, because numbers has an entry for each
    // word.
    int i(int n) const { return numbers.at(n); }
    // The pointer leads into words and so holds only until runCall loads the next step.
    const char *t(int n) const { return words.at(n).constData(); }

    // The old bitmap must move back before it is overwritten. After fetching A and then B,
    // previousBitmap is A; combining them into R leaves B and R.
    void keepBitmap(const Trakeye_image_data_t &image)
    {
        previousBitmap = bitmap;
        bitmap = image;
    }
};

// A row is found by its name together with the length of its signature. The indexes used in run
// must stay below that length, and each letter must suit the accessor: i() for 'i', t() for 't'.
struct Operation {
    const char *name;
    const char *signature; // one letter per argument: 'i' whole number, 't' text
    const char *help;      // argument names for --help
    int (*run)(Call &);
    Needs needs = Needs::Nothing;
};

// Fetches a record and prints its fields. Record is deduced from both function pointers, so a
// wrapper paired with the formatter of another record does not compile. On failure output stays
// empty and the code goes back to runCall.
template <typename Record>
int record(Call &call, int (*wrapper)(Record *), Fields (*fields)(const Record &))
{
    Record value{};
    const int result = wrapper(&value);
    if (result >= 0)
        call.output = formatPairs(fields(value));
    return result;
}

// The exponent gives the number of bins printed: 3 prints 1 << 3 = 8 of them. The buffer has room
// for 64, the count for exponent 6.
int histogram(Call &call, int exponent)
{
    uint8_t bins[64] = {};
    const int result = readHistogramPacket(exponent, bins);
    if (result >= 0)
        call.output = formatPairs(histogramFields(bins, 1 << exponent));
    return result;
}

int bitmapRecord(Call &call, int (*wrapper)(Trakeye_image_data_t *))
{
    Trakeye_image_data_t image{};
    const int result = wrapper(&image);
    if (result >= 0) {
        // Kept only after a success, so later bitmap steps never work on a half-filled image.
        call.keepBitmap(image);
        call.output = formatPairs(imageDataFields(image));
    }
    return result;
}

// and/or/xor of the previous and the last bitmap; the result becomes the last bitmap.
int combineBitmaps(Call &call, int (Trakeye::*combine)(Trakeye_image_data_t *, const Trakeye_image_data_t *,
                                                        const Trakeye_image_data_t *))
{
    // The result gets its own image, because both operands still belong to the call and are read
    // during the operation.
    Trakeye_image_data_t result{};
    // With just one bitmap so far, it serves as both operands. These are references into call, so
    // keepBitmap, which overwrites both, has to wait until combine has returned.
    const Trakeye_image_data_t &first = call.previousBitmap ? *call.previousBitmap : *call.bitmap;
    const int code = (camera.*combine)(&result, &first, &*call.bitmap);
    if (code >= 0) {
        call.keepBitmap(result);
        call.output = formatPairs(imageDataFields(result));
    }
    return code;
}

// Looks the name up twice, first exactly and then ignoring case. With README.TXT listed before
// readme.txt, asking for readme.txt still finds the second entry, while Readme.txt falls to the
// first.
int attributeTest(Call &call, int (Trakeye::*test)(const Trakeye_directory_entry_t *))
{
    for (const Trakeye_directory_entry_t &entry : call.listing) {
        if (entryName(entry) == call.words.at(0))
            return (camera.*test)(&entry);
    }
    for (const Trakeye_directory_entry_t &entry : call.listing) {
        if (entryName(entry).compare(call.words.at(0), Qt::CaseInsensitive) == 0)
            return (camera.*test)(&entry);
    }
    // Only known once the camera has listed: a failure of the call, not a usage error.
    call.failure = QStringLiteral("%1 is not in the listing of this call").arg(QString::fromLocal8Bit(call.words.at(0)));
    // Any negative value would stop the run; the failure text set above keeps runCall from
    // reporting this one as a camera error code.
    return -1;
}

int listDirectory(Call &call)
{
    constexpr unsigned capacity = 65536;
    // Allocated at full capacity up front, on the heap, since this many records could overrun a
    // stack.
    std::vector<Trakeye_directory_entry_t> entries(capacity);
    const int count = cameraListDirectory(entries.data(), capacity, 0);
    if (count < 0)
        return count;
    // Trims the unused tail. The count is also capped, so a larger one cannot add blank entries:
    // 70000 would print as 70000, followed by 65536 lines.
    entries.resize(qMin<unsigned>(unsigned(count), capacity));
    call.output = QByteArray::number(count);
    for (const Trakeye_directory_entry_t &entry : entries)
        call.output += '\n' + formatDirectoryEntry(entry);
    // Moved only after the output has been built from it; the attribute tests search this copy
    // later in the call.
    call.listing = std::move(entries);
    return count;
}

int sendFrame(Call &call)
{
    const int h = call.i(0), v = call.i(1);
    // Each resolution step halves the size: h = 2 gives 640 >> 2 = 160 pixels, and v = 1 gives 240
    // lines. Shifting by a negative or too large number is undefined, so values outside 0..15 give
    // 0 instead. The camera call is still made and its result decides.
    const int width = h >= 0 && h < 16 ? 640 >> h : 0;
    const int height = v >= 0 && v < 16 ? 480 >> v : 0;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    const int result = cameraSendFrame(h, v, pixels.data(), unsigned(width), unsigned(height));
    if (result >= 0)
        call.output = formatPairs(frameFields(pixels.data(), width, height));
    return result;
}

// The order here is the order in the help. A name may have several rows if their argument counts
// differ; with equal counts the later row would win. The lambdas capture nothing, which is what
// lets them convert to plain function pointers.
const Operation operations[] = {
    // Connection
    {"reset", "", "", [](Call &) { return cameraReset(); }},
    {"getVersion", "", "", [](Call &) { return cameraGetVersion(); }},
    {"idleCamera", "", "", [](Call &) { return cameraIdle(); }},
    {"sleepLightly", "", "", [](Call &) { return cameraSleepLightly(); }},
    {"sleepDeeply", "", "", [](Call &) { return cameraSleepDeeply(); }},
    // Status and register queries
    {"getButtonState", "", "", [](Call &) { return cameraGetButtonState(); }},
    {"getButtonDuration", "", "", [](Call &) { return cameraGetButtonDuration(); }},
    {"getButtonPressed", "", "", [](Call &) { return cameraGetButtonPressed(); }},
    {"getButtonReleased", "", "", [](Call &) { return cameraGetButtonReleased(); }},
    {"panInput", "", "", [](Call &) { return cameraPanInput(); }},
    {"tiltInput", "", "", [](Call &) { return cameraTiltInput(); }},
    {"getInputs", "", "", [](Call &) { return cameraGetInputs(); }},
    {"getServoPosition", "i", "SERVO", [](Call &c) { return cameraGetServoPosition(c.i(0)); }},
    {"registerRead", "i", "ADDRESS", [](Call &c) { return cameraRegisterRead(c.i(0)); }},
    // Camera module
    {"registerWrite", "iii", "ADDRESS VALUE MASK",
     [](Call &c) { return cameraRegisterWrite(c.i(0), c.i(1), c.i(2)); }},
    {"setBrightness", "i", "VALUE", [](Call &c) { return cameraSetBrightness(c.i(0)); }},
    {"setContrast", "i", "VALUE", [](Call &c) { return cameraSetContrast(c.i(0)); }},
    {"automaticGainControl", "i", "ACTIVE", [](Call &c) { return cameraAutomaticGainControl(c.i(0)); }},
    {"automaticWhiteBalance", "i", "ACTIVE", [](Call &c) { return cameraAutomaticWhiteBalance(c.i(0)); }},
    {"horizontalMirror", "i", "ACTIVE", [](Call &c) { return cameraHorizontalMirror(c.i(0)); }},
    {"verticalFlip", "i", "ACTIVE", [](Call &c) { return cameraVerticalFlip(c.i(0)); }},
    {"blackAndWhiteMode", "i", "ACTIVE", [](Call &c) { return cameraBlackAndWhiteMode(c.i(0)); }},
    {"negativeMode", "i", "ACTIVE", [](Call &c) { return cameraNegativeMode(c.i(0)); }},
    {"testMode", "i", "ACTIVE", [](Call &c) { return cameraTestMode(c.i(0)); }},
    {"colorTracking", "i", "ACTIVE", [](Call &c) { return cameraColorTracking(c.i(0)); }},
    // Tracking
    {"pollMode", "i", "ACTIVE", [](Call &c) { return cameraPollMode(c.i(0)); }},
    {"lineMode", "i", "ACTIVE", [](Call &c) { return cameraLineMode(c.i(0)); }},
    {"switchingMode", "i", "ACTIVE", [](Call &c) { return cameraSwitchingMode(c.i(0)); }},
    {"histogramTracking", "i", "ACTIVE", [](Call &c) { return cameraHistogramTracking(c.i(0)); }},
    {"invertedFilter", "i", "ACTIVE", [](Call &c) { return cameraInvertedFilter(c.i(0)); }},
    {"noiseFilter", "i", "THRESHOLD", [](Call &c) { return cameraNoiseFilter(c.i(0)); }},
    {"setTrackingParameters", "", "", [](Call &) { return cameraResetTrackingParameters(); }},
    {"setTrackingParameters", "iiiiii", "RMIN RMAX GMIN GMAX BMIN BMAX",
     [](Call &c) {
         // The words come as min/max pairs per channel but the wrapper wants two arrays: 10 20 30
         // 40 50 60 becomes minimums {10, 30, 50} and maximums {20, 40, 60}.
         int minimums[3] = {c.i(0), c.i(2), c.i(4)};
         int maximums[3] = {c.i(1), c.i(3), c.i(5)};
         return cameraSetTrackingParameters(minimums, maximums);
     }},
    {"setTrackingWindow", "", "", [](Call &) { return cameraResetTrackingWindow(); }},
    {"setTrackingWindow", "iiii", "XMIN YMIN XMAX YMAX",
     [](Call &c) { return cameraSetTrackingWindow(c.i(0), c.i(1), c.i(2), c.i(3)); }},
    {"getTrackingParameters", "", "",
     [](Call &c) { return record(c, cameraGetTrackingParameters, trackingParametersFields); }},
    {"getTrackingWindow", "", "",
     [](Call &c) { return record(c, cameraGetTrackingWindow, trackingWindowFields); }},
    // Monitor, servos, pins, LED
    {"monitorOn", "", "", [](Call &) { return cameraMonitorOn(); }},
    {"monitorOff", "", "", [](Call &) { return cameraMonitorOff(); }},
    {"monitorFreeze", "i", "ACTIVE", [](Call &c) { return cameraMonitorFreeze(c.i(0)); }},
    {"monitorSignal", "i", "ACTIVE", [](Call &c) { return cameraMonitorSignal(c.i(0)); }},
    {"setServoPosition", "iii", "SERVO ACTIVE PULSE",
     [](Call &c) { return cameraSetServoPosition(c.i(0), c.i(1), c.i(2)); }},
    {"automaticPan", "ii", "ACTIVE REVERSED", [](Call &c) { return cameraAutomaticPan(c.i(0), c.i(1)); }},
    {"automaticTilt", "ii", "ACTIVE REVERSED", [](Call &c) { return cameraAutomaticTilt(c.i(0), c.i(1)); }},
    {"automaticPanParameters", "ii", "PGAIN DGAIN",
     [](Call &c) { return cameraAutomaticPanParameters(c.i(0), c.i(1)); }},
    {"automaticTiltParameters", "ii", "PGAIN DGAIN",
     [](Call &c) { return cameraAutomaticTiltParameters(c.i(0), c.i(1)); }},
    {"panOutput", "ii", "DIRECTION OUTPUT", [](Call &c) { return cameraPanOutput(c.i(0), c.i(1)); }},
    {"tiltOutput", "ii", "DIRECTION OUTPUT", [](Call &c) { return cameraTiltOutput(c.i(0), c.i(1)); }},
    {"setOutputs", "ii", "FIRST SECOND", [](Call &c) { return cameraSetOutputs(c.i(0), c.i(1)); }},
    {"LEDOn", "i", "FREQUENCY", [](Call &c) { return cameraLEDOn(c.i(0)); }},
    {"LEDOff", "", "", [](Call &) { return cameraLEDOff(); }},
    // Stream starts
    {"trackColor", "", "", [](Call &) { return cameraTrackColor(); }},
    {"trackColor", "iiiiii", "RMIN RMAX GMIN GMAX BMIN BMAX",
     [](Call &c) {
         // Regrouped from pairs into arrays, as for setTrackingParameters.
         int minimums[3] = {c.i(0), c.i(2), c.i(4)};
         int maximums[3] = {c.i(1), c.i(3), c.i(5)};
         return cameraTrackColorParameters(minimums, maximums);
     }},
    {"trackWindow", "iii", "RRANGE GRANGE BRANGE",
     [](Call &c) { return cameraTrackWindow(c.i(0), c.i(1), c.i(2)); }},
    {"getMean", "", "", [](Call &) { return cameraGetMean(); }},
    {"getHistogram", "ii", "CHANNEL EXPONENT",
     [](Call &c) {
         // The exponent is remembered after a success only, for a later getTypeHDataPacket that is
         // given no bin count.
         const int result = cameraGetHistogram(c.i(0), c.i(1));
         if (result >= 0)
             c.histogramExponent = c.i(1);
         return result;
     }},
    // Data packets
    {"getTypeTDataPacket", "", "",
     [](Call &c) { return record(c, cameraGetTypeTDataPacket, trackingDataFields); }},
    {"getTypeSDataPacket", "", "",
     [](Call &c) { return record(c, cameraGetTypeSDataPacket, statisticsDataFields); }},
    {"getTypeHDataPacket", "", "", [](Call &c) { return histogram(c, c.histogramExponent); },
     Needs::Histogram},
    {"getTypeHDataPacket", "i", "BINS", [](Call &c) { return histogram(c, binExponent(c.i(0))); }},
    {"getTypeFDataPacket", "", "", [](Call &c) { return bitmapRecord(c, cameraGetTypeFDataPacket); }},
    // Bitmap helpers, on the bitmaps fetched earlier in the same call
    {"bitmapPixel", "ii", "ROW COLUMN",
     [](Call &c) { return camera.bitmapPixel(&*c.bitmap, c.i(0), c.i(1)); }, Needs::Bitmap},
    {"setBitmapPixel", "iii", "ROW COLUMN VALUE",
     [](Call &c) { return camera.setBitmapPixel(&*c.bitmap, c.i(0), c.i(1), c.i(2)); }, Needs::Bitmap},
    {"andBitmaps", "", "", [](Call &c) { return combineBitmaps(c, &Trakeye::andBitmaps); }, Needs::Bitmap},
    {"orBitmaps", "", "", [](Call &c) { return combineBitmaps(c, &Trakeye::orBitmaps); }, Needs::Bitmap},
    {"xorBitmaps", "", "", [](Call &c) { return combineBitmaps(c, &Trakeye::xorBitmaps); }, Needs::Bitmap},
    {"invertBitmap", "", "",
     [](Call &c) {
         // Works on the last bitmap in place. Unlike the combining operations it does not call
         // keepBitmap, so the previous bitmap remains what it was.
         const int result = camera.invertBitmap(&*c.bitmap);
         if (result >= 0)
             c.output = formatPairs(imageDataFields(*c.bitmap));
         return result;
     },
     Needs::Bitmap},
    // Card
    {"listDirectory", "", "", listDirectory},
    {"filePrint", "t", "NAME", [](Call &c) { return cameraFilePrint(c.t(0), nullptr, 0, 0); }},
    {"diskSpace", "", "", [](Call &c) { return record(c, cameraDiskSpace, diskSpaceFields); }},
    {"diskInformation", "", "",
     [](Call &c) { return record(c, cameraDiskInformation, diskInformationFields); }},
    {"changeDirectory", "t", "NAME", [](Call &c) { return cameraChangeDirectory(c.t(0)); }},
    {"makeDirectory", "t", "NAME", [](Call &c) { return cameraMakeDirectory(c.t(0)); }},
    {"removeEntry", "t", "NAME", [](Call &c) { return cameraRemoveEntry(c.t(0)); }},
    {"moveEntry", "tt", "OLD NEW", [](Call &c) { return cameraMoveEntry(c.t(0), c.t(1)); }},
    {"changeAttributes", "tt", "NAME ATTRIBUTES",
     [](Call &c) { return cameraChangeAttributes(c.t(0), c.t(1)); }},
    {"printLine", "tt", "NAME TEXT", [](Call &c) { return cameraPrintLine(c.t(0), c.t(1)); }},
    {"formatDisk", "", "", [](Call &) { return cameraFormatDisk(); }},
    {"unmountDisk", "", "", [](Call &) { return cameraUnmountDisk(); }},
    {"isReadOnly", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isReadOnly); }, Needs::Listing},
    {"isHidden", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isHidden); }, Needs::Listing},
    {"isSystem", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isSystem); }, Needs::Listing},
    {"isVolumeId", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isVolumeId); }, Needs::Listing},
    {"isDirectory", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isDirectory); }, Needs::Listing},
    {"isArchive", "t", "NAME", [](Call &c) { return attributeTest(c, &Trakeye::isArchive); }, Needs::Listing},
    // Frames and bitmaps
    {"sendFrame", "ii", "HRES VRES", sendFrame},
    {"sendBitmap", "", "", [](Call &c) { return bitmapRecord(c, cameraSendBitmap); }},
    {"dumpFrame", "ii", "HRES VRES", [](Call &c) { return cameraDumpFrame(c.i(0), c.i(1)); }},
    {"dumpBitmap", "", "", [](Call &) { return cameraDumpBitmap(); }},
};

// operation points into the static table and so stays valid; words and numbers are copies with one
// entry per argument.
struct Step {
    const Operation *operation;
    QByteArrayList words;
    QList<int> numbers;
};

// Splits the words at lone commas and checks every step before anything is sent.
QList<Step> parseSteps(const QByteArrayList &words)
{
    // Begins with one empty group, so a leading, trailing or doubled comma leaves a group empty
    // and is refused below. Only a word that is exactly "," separates; "reset," is taken as a
    // name.
    QList<QByteArrayList> groups(1);
    for (const QByteArray &word : words) {
        if (word == ",")
            groups.append(QByteArrayList());
        else
            groups.last().append(word);
    }

    QList<Step> steps;
    // These follow what the steps would leave behind when run, so a missing predecessor is found
    // while nothing has been sent yet.
    bool histogramStarted = false, bitmapFetched = false, listed = false;
    for (const QByteArrayList &group : groups) {
        if (group.isEmpty())
            throw UsageError(QStringLiteral("call: an operation name is missing"));
        const QByteArray name = group.first();
        const QByteArrayList arguments = group.mid(1);
        const Operation *match = nullptr;
        QStringList counts;
        for (const Operation &operation : operations) {
            if (name != operation.name)
                continue;
            // Collected for every row of that name, so the message can say "0 or 6" for
            // setTrackingParameters.
            counts += QString::number(qstrlen(operation.signature));
            if (qstrlen(operation.signature) == size_t(arguments.size()))
                match = &operation;
        }
        const QString what = QString::fromLocal8Bit(name);
        // No count means that no row has this name. This has to come before the test of match,
        // which is null in that case too.
        if (counts.isEmpty())
            throw UsageError(QStringLiteral("call: unknown operation \"%1\"").arg(what));
        if (!match)
            throw UsageError(QStringLiteral("call: %1 takes %2 arguments, not %3")
                                 .arg(what, counts.join(QStringLiteral(" or ")))
                                 .arg(arguments.size()));

        Step step{match, arguments, {}};
        for (int i = 0; i < arguments.size(); ++i) {
            const QString argument = QStringLiteral("%1 argument %2").arg(what).arg(i + 1);
            // i stays inside the signature because match was chosen for having exactly as many
            // letters as there are arguments.
            if (match->signature[i] == 'i') {
                // Only the form of the number is checked; its range is left to the operation.
                step.numbers.append(intArgument(arguments.at(i), argument));
            } else {
                // Called for its exception alone; the word itself is used unchanged from
                // step.words.
                textArgument(arguments.at(i), argument);
                // A filler that keeps numbers and words at the same indexes.
                step.numbers.append(0);
            }
        }
        // The bin count is turned into its exponent, 8 into 3 for instance, and a negative
        // exponent marks a count that has none.
        if (name == "getTypeHDataPacket" && arguments.size() == 1 && binExponent(step.numbers.at(0)) < 0)
            throw UsageError(QStringLiteral("call: getTypeHDataPacket: the bin count must be 1, 2, 4, 8, 16, 32 or 64"));
        if (name == "getHistogram" && arguments.size() == 2)
            histogramStarted = true;
        switch (match->needs) {
        case Needs::Nothing: break;
        case Needs::Histogram:
            if (!histogramStarted)
                throw UsageError(QStringLiteral("call: getTypeHDataPacket needs its bin count, or a getHistogram before it"));
            break;
        case Needs::Bitmap:
            // The bitmap operations dereference the stored bitmap without testing it. They can do
            // so because of this check and because runCall stops at the first failed step.
            if (!bitmapFetched)
                throw UsageError(QStringLiteral("call: %1 needs a bitmap from sendBitmap or getTypeFDataPacket before it").arg(what));
            break;
        case Needs::Listing:
            if (!listed)
                throw UsageError(QStringLiteral("call: %1 needs a listDirectory before it").arg(what));
            break;
        }
        // Recorded after the check above, so a step can satisfy only those that follow it. The
        // combining operations need no entry, as they already require a bitmap.
        if (name == "sendBitmap" || name == "getTypeFDataPacket")
            bitmapFetched = true;
        if (name == "listDirectory")
            listed = true;
        steps.append(step);
    }
    return steps;
}

} // namespace

// Returns the exit status. Usage errors leave as exceptions from the first lines, before a session
// exists.
int runCall(const Options &options, const QByteArrayList &words)
{
    if (words.isEmpty())
        throw UsageError(QStringLiteral("call: no operation given"));
    const QList<Step> steps = parseSteps(words);

    Session session(options);
    // A nonzero status means the session did not open; it is returned without running a step or
    // calling finish.
    if (const int status = session.open())
        return status;

    // One object for all steps. The loop replaces or clears the four members that belong to a
    // single step, and the rest carry over.
    Call call;
    for (const Step &step : steps) {
        call.words = step.words;
        call.numbers = step.numbers;
        call.output.clear();
        call.failure.clear();
        const int result = step.operation->run(call);
        // Zero and above count as success. After a negative result the remaining steps are
        // skipped, since they may depend on this one.
        if (result < 0) {
            const QString name = QString::fromLatin1(step.operation->name);
            int status = console::Failure;
            if (call.failure.isEmpty())
                status = cameraFailure(name, result);
            else
                console::message(name + QStringLiteral(": ") + call.failure);
            // The status of finish is dropped here so that the failed operation decides the exit
            // status.
            session.finish();
            return status;
        }
        // Nobody reads any more (a closed pipe): the rest is not run; main() reports it.
        if (!console::outLiveLine(call.output.isEmpty() ? QByteArray::number(result) : call.output))
            break;
    }
    // Reached after the last step or a closed output; here the status comes from ending the
    // session.
    return session.finish();
}

QByteArray callOperationsHelp()
{
    // "name ARGS" items, comma-separated, wrapped between items.
    QByteArray text, line = "  ";
    for (const Operation &operation : operations) {
        QByteArray item = operation.name;
        if (*operation.help)
            item += QByteArray(" ") + operation.help;
        // Comparing addresses finds the last row, which gets no comma.
        if (&operation != std::end(operations) - 1)
            item += ',';
        // The 1 is for the space before the item. With 70 characters in the line, an item of 9
        // still fits at exactly 80, and one of 10 starts a new line.
        if (line.size() + item.size() + 1 > 80) {
            text += line + '\n';
            line = "  ";
        }
        // More than 2 characters means that an item already follows the indent, so a space is
        // needed.
        line += (line.size() > 2 ? " " : "") + item;
    }
    // The loop stores a line only when the next item does not fit, so the last one is added here.
    return text + line + '\n';
}
