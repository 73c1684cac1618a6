#include "commands.h"

#include "arguments.h"
#include "console.h"
#include "globals.h"
#include "picturefile.h"
#include "portlist.h"
#include "progress.h"
#include "records.h"
#include "session.h"
#include "wrappers.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <functional>
#include <vector>

namespace {

// Accepts exactly `count` words and throws otherwise. The trim matters for commands without
// arguments: an empty usage would leave "usage: trakeye ports " with a space at its end.
void expectWords(const QString &command, const QByteArrayList &words, int count, const char *usage)
{
    if (words.size() != count)
        throw UsageError(QStringLiteral("usage: trakeye %1 %2").arg(command, QLatin1String(usage)).trimmed());
}

// Parses a command's own options; returns its positional words.
QStringList parseOptions(QCommandLineParser &parser, const QString &command, const QByteArrayList &words)
{
    // QCommandLineParser takes the first entry as the program name and skips it, so without this
    // entry the command's first real word would be lost.
    QStringList arguments{QStringLiteral("trakeye ") + command};
    for (const QByteArray &word : words)
        arguments += QString::fromLocal8Bit(word);
    // parse() only reports an error, where process() would print it and end the program itself;
    // this way a bad option takes the same UsageError path as a wrong word count.
    if (!parser.parse(arguments))
        throw UsageError(command + QStringLiteral(": ") + parser.errorText());
    return parser.positionalArguments();
}

// Names and texts of the card commands get the window's treatment: a double quote would end the
// quoted argument early on the camera, so it becomes an underscore.
QByteArray cardText(const QByteArray &word, const QString &what)
{
    QByteArray text = word;
    // The replacement comes before textArgument, so the check sees the text as it will be sent:
    // my"file becomes my_file.
    text.replace('"', '_');
    return textArgument(text, what);
}

// Checks, before any camera traffic, that the image can be written where it is asked for: a
// frame can take a long time to arrive.
void checkImageOutput(const QString &command, const QString &fileName)
{
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw UsageError(QStringLiteral("%1: cannot write into the folder \"%2\"").arg(command, folder.filePath()));
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        throw UsageError(QStringLiteral("%1: cannot tell an image format from \"%2\" (use a suffix such as .png or .bmp)")
                             .arg(command, fileName));
    if (!canWritePictureFormat(suffix))
        throw UsageError(QStringLiteral("%1: cannot write \"%2\" images; the suffix can be one of: %3")
                             .arg(command, QString::fromLatin1(suffix), writablePictureFormats()));
}

// Shared by frame and bitmap. The parser keeps the value as text; its range is checked in
// pngLevel().
QCommandLineOption pngLevelOption()
{
    return QCommandLineOption(QStringLiteral("png-level"),
                              QStringLiteral("PNG compression, 0 (none) to 9 (smallest file)."),
                              QStringLiteral("0..9"));
}

// The --png-level of a frame or bitmap command; -1 (the default compression) when not given.
int pngLevel(const QCommandLineParser &parser, const QString &command)
{
    // The option has no default value, so a null string means it was not given; only then is the
    // number check skipped.
    const QString level = parser.value(QStringLiteral("png-level"));
    return level.isNull() ? -1 : intArgument(level.toLocal8Bit(), command + QStringLiteral(" --png-level"), 0, 9);
}

int writeImage(const Picture &picture, const QString &fileName, int pngLevel)
{
    QString reason;
    if (savePicture(picture, fileName, &reason, pngLevel))
        return console::Success;
    console::message(QStringLiteral("cannot write %1: %2").arg(fileName, reason));
    return console::Failure;
}

// A command that runs one card operation on one or two texts and prints nothing.
int simpleCommand(const Options &options, const std::function<int()> &operation, const QString &what)
{
    // The caller has already checked its words, so nothing here throws for a wrong command line
    // once the port is open.
    Session session(options);
    if (const int status = session.open())
        return status;
    const int result = operation();
    if (result < 0) {
        // The status of the failed operation is kept before the session is finished, and whatever
        // finish() returns is dropped: the first failure decides the exit status.
        const int status = cameraFailure(what, result);
        session.finish();
        return status;
    }
    return session.finish();
}

// Runs an operation that fills one record and prints it as pairs. Record is deduced from both
// function pointers, so a wrapper paired with the fields function of another record does not
// compile.
template <typename Record>
int recordCommand(const Options &options, int (*wrapper)(Record *), Fields (*fields)(const Record &),
                  const QString &what)
{
    Session session(options);
    if (const int status = session.open())
        return status;
    Record record{};
    const int result = wrapper(&record);
    if (result < 0) {
        const int status = cameraFailure(what, result);
        session.finish();
        return status;
    }
    console::outLine(formatPairs(fields(record)));
    return session.finish();
}

} // namespace

// Needs no camera, so it opens no Session and ignores the options. With no port present it prints
// nothing and still succeeds.
int portsCommand(const Options &, const QByteArrayList &words)
{
    expectWords(QStringLiteral("ports"), words, 0, "");
    for (const QString &name : availablePortNames())
        console::outLine(name.toLocal8Bit());
    return console::Success;
}

int versionCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("version"), words, 0, "");
    Session session(options);
    if (const int status = session.open())
        return status;
    const int version = cameraGetVersion();
    if (version < 0) {
        const int status = cameraFailure(QStringLiteral("getVersion"), version);
        session.finish();
        return status;
    }
    // The version arrives as one number, major times 100 plus minor. The minor part is padded to
    // two digits: 105 prints as 1.05 and 230 as 2.30.
    console::outLine(QByteArray::number(version / 100) + '.'
                     + QByteArray::number(version % 100).rightJustified(2, '0'));
    return session.finish();
}

int frameCommand(const Options &options, const QByteArrayList &words)
{
    QCommandLineParser parser;
    const QCommandLineOption hresOption(QStringLiteral("hres"), QStringLiteral("Horizontal resolution."),
                                        QStringLiteral("0..3"), QStringLiteral("0"));
    const QCommandLineOption vresOption(QStringLiteral("vres"), QStringLiteral("Vertical resolution."),
                                        QStringLiteral("0..3"), QStringLiteral("0"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Image file."), QStringLiteral("FILE"));
    parser.addOptions({hresOption, vresOption, outputOption, pngLevelOption()});
    if (!parseOptions(parser, QStringLiteral("frame"), words).isEmpty() || !parser.isSet(outputOption))
        throw UsageError(
            QStringLiteral("usage: trakeye frame [--hres 0..3] [--vres 0..3] [--png-level 0..9] --output FILE"));
    const int h = intArgument(parser.value(hresOption).toLocal8Bit(), QStringLiteral("frame --hres"), 0, 3);
    const int v = intArgument(parser.value(vresOption).toLocal8Bit(), QStringLiteral("frame --vres"), 0, 3);
    const int level = pngLevel(parser, QStringLiteral("frame"));
    const QString fileName = parser.value(outputOption);
    checkImageOutput(QStringLiteral("frame"), fileName);

    Session session(options);
    if (const int status = session.open())
        return status;
    const int width = 640 >> h, height = 480 >> v;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    const int result = runWithProgress(
        [&] { return cameraSendFrame(h, v, pixels.data(), unsigned(width), unsigned(height)); },
        2.0 * height, !options.trace);
    if (result < 0) {
        const int status = cameraFailure(QStringLiteral("sendFrame"), result);
        session.finish();
        return status;
    }
    return session.finishWhile([&] { return writeImage(framePicture(pixels.data(), width, height), fileName, level); });
}

int bitmapCommand(const Options &options, const QByteArrayList &words)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Image file."), QStringLiteral("FILE"));
    parser.addOptions({outputOption, pngLevelOption()});
    if (!parseOptions(parser, QStringLiteral("bitmap"), words).isEmpty() || !parser.isSet(outputOption))
        throw UsageError(QStringLiteral("usage: trakeye bitmap [--png-level 0..9] --output FILE"));
    const int level = pngLevel(parser, QStringLiteral("bitmap"));
    const QString fileName = parser.value(outputOption);
    checkImageOutput(QStringLiteral("bitmap"), fileName);

    Session session(options);
    if (const int status = session.open())
        return status;
    Trakeye_image_data_t image{};
    const int result = cameraSendBitmap(&image);
    if (result < 0) {
        const int status = cameraFailure(QStringLiteral("sendBitmap"), result);
        session.finish();
        return status;
    }
    return session.finishWhile([&] { return writeImage(bitmapPicture(image), fileName, level); });
}

namespace {
// The listing's lines as the entries arrive: formatting them between two reads of the line costs
// no time of its own, as the reads wait for the terminal's driver anyway. The lines go out only
// once the whole listing has arrived, so a listing that fails prints nothing.
struct ListingText {
    static constexpr unsigned shownEntries = 65536; // as many as the window lists
    std::vector<char> text;
    std::size_t size = 0;

    static void add(void *context, const Trakeye_directory_entry_t &entry, unsigned index)
    {
        ListingText &listing = *static_cast<ListingText *>(context);
        if (index >= shownEntries)
            return;
        if (listing.text.size() - listing.size < std::size_t(directoryEntryTextMax) + 1)
            listing.text.resize(std::max<std::size_t>(listing.text.size() * 2, 1 << 16));
        char *const start = listing.text.data() + listing.size;
        char *end = writeDirectoryEntry(start, entry);
        *end++ = '\n';
        listing.size += std::size_t(end - start);
    }
};
} // namespace

int lsCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("ls"), words, 0, "");
    Session session(options);
    if (const int status = session.open())
        return status;
    ListingText listing;
    const int count = cameraListDirectoryTo(&ListingText::add, &listing);
    if (count < 0) {
        const int status = cameraFailure(QStringLiteral("listDirectory"), count);
        session.finish();
        return status;
    }
    return session.finishWhile([&] {
        console::out(QByteArray::fromRawData(listing.text.data(), qsizetype(listing.size)));
        console::flushOut();
        if (unsigned(count) <= ListingText::shownEntries)
            return int(console::Success);
        const QLocale grouped(QLocale::English);
        console::message(QStringLiteral("listing cut at %1 of %2 entries")
                             .arg(grouped.toString(qulonglong(ListingText::shownEntries)), grouped.toString(count)));
        return int(console::ListingCut);
    });
}

namespace {
// Where get's bytes go as they arrive: a QSaveFile (which only appears once committed),
// standard output, or nowhere (a read that is only compared). A failed write ends the transfer.
// With a hash, every byte is also counted into it.
// Why a write into `file` failed: the system's reason where it left one (Qt's own text for a
// failed write says "Unknown error"), else the file's.
QString writeFailure(const QFileDevice &file, int error)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
}

struct Download {
    QSaveFile *file = nullptr;
    bool toOutput = false;
    QCryptographicHash *hash = nullptr;
    bool failed = false;
    QString reason; // the file's write failure

    static bool write(void *context, const unsigned char *bytes, std::size_t count)
    {
        Download &download = *static_cast<Download *>(context);
        const char *data = reinterpret_cast<const char *>(bytes);
        if (download.hash)
            download.hash->addData(QByteArrayView(data, qsizetype(count)));
        if (download.file) {
            errno = 0;
            download.failed = download.file->write(data, qint64(count)) != qint64(count);
            if (download.failed)
                download.reason = writeFailure(*download.file, errno);
        }
        else if (download.toOutput)
            download.failed = !console::out(QByteArray::fromRawData(data, qsizetype(count)));
        return !download.failed;
    }
};
} // namespace

int getCommand(const Options &options, const QByteArrayList &words)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Local file."), QStringLiteral("FILE"));
    const QCommandLineOption verifyOption(QStringLiteral("verify"),
                                          QStringLiteral("Reads the file twice; no file when the reads differ."));
    parser.addOptions({outputOption, verifyOption});
    const QStringList positional = parseOptions(parser, QStringLiteral("get"), words);
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("usage: trakeye get NAME [--output FILE] [--verify]"));
    const QByteArray name = cardText(positional.first().toLocal8Bit(), QStringLiteral("get"));
    const QString fileName = parser.value(outputOption);
    const bool verify = parser.isSet(verifyOption);
    if (verify && fileName.isEmpty())
        throw UsageError(QStringLiteral("get --verify needs --output FILE: what went to standard output cannot be taken back"));
    if (!fileName.isEmpty()) {
        const QFileInfo folder(QFileInfo(fileName).absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            throw UsageError(QStringLiteral("get: cannot write into the folder \"%1\"").arg(folder.filePath()));
    }

    Session session(options);
    if (const int status = session.open())
        return status;

    // The bytes go where they belong as they arrive, so memory stays the same for any size and
    // nothing is allocated on the strength of a size the camera claims.
    QSaveFile file(fileName);
    Download download;
    download.toOutput = fileName.isEmpty();
    if (!fileName.isEmpty()) {
        if (!file.open(QIODevice::WriteOnly)) {
            console::message(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
            session.finish();
            return console::Failure;
        }
        download.file = &file;
    }
    // The line carries no checksum: a second read that hashes the same is the only check there is.
    QCryptographicHash firstHash(QCryptographicHash::Sha256);
    QCryptographicHash secondHash(QCryptographicHash::Sha256);
    Download check;
    check.hash = &secondHash;
    if (verify)
        download.hash = &firstHash;
    // One whole read into `target`: 0, or the exit status of a failure (the session finished).
    auto readInto = [&](Download &target, uint64_t &readSize) {
        const int result = runWithProgress(
            [&] { return cameraFilePrintTo(name.constData(), Download::write, &target, &readSize); }, 1.0,
            !options.trace, true);
        if (target.failed) {
            // The rest of the file is still on its way: the idle step skips it, so the camera is
            // left at its prompt.
            if (target.file)
                console::message(QStringLiteral("cannot write %1: %2").arg(fileName, target.reason));
            cameraIdle();
            session.finish();
            return int(console::Failure); // a standard output that failed is reported by main()
        }
        if (result < 0) {
            const int status = cameraFailure(QStringLiteral("filePrint"), result);
            session.finish();
            return status;
        }
        return int(console::Success);
    };
    uint64_t size = 0;
    uint64_t checkedSize = 0;
    if (const int status = readInto(download, size))
        return status;
    if (verify) {
        if (const int status = readInto(check, checkedSize))
            return status;
    }
    if (verify && (size != checkedSize || firstHash.result() != secondHash.result())) {
        file.cancelWriting();
        console::message(QStringLiteral("get: the two reads of %1 differ (the line garbled bytes); %2 was not written")
                             .arg(QString::fromLocal8Bit(name), fileName));
        session.finish();
        return console::Failure;
    }
    errno = 0;
    if (download.file && !file.commit()) {
        console::message(QStringLiteral("cannot write %1: %2").arg(fileName, writeFailure(file, errno)));
        session.finish();
        return console::Failure;
    }
    return session.finish();
}

// The words are counted without an option parser, so a NAME that begins with a dash is taken as it
// stands. The same holds for mkdir, rm, mv and append.
int cdCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("cd"), words, 1, "NAME");
    const QByteArray name = cardText(words.at(0), QStringLiteral("cd"));
    // Capturing by reference is enough here: simpleCommand runs the operation before it returns,
    // while `name` still exists.
    return simpleCommand(options, [&] { return cameraChangeDirectory(name.constData()); },
                         QStringLiteral("changeDirectory"));
}

int mkdirCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("mkdir"), words, 1, "NAME");
    const QByteArray name = cardText(words.at(0), QStringLiteral("mkdir"));
    return simpleCommand(options, [&] { return cameraMakeDirectory(name.constData()); },
                         QStringLiteral("makeDirectory"));
}

int rmCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("rm"), words, 1, "NAME");
    const QByteArray name = cardText(words.at(0), QStringLiteral("rm"));
    return simpleCommand(options, [&] { return cameraRemoveEntry(name.constData()); },
                         QStringLiteral("removeEntry"));
}

// Both names pass through cardText before the session opens, so a bad second name also stops the
// command before any traffic.
int mvCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("mv"), words, 2, "OLD NEW");
    const QByteArray oldName = cardText(words.at(0), QStringLiteral("mv"));
    const QByteArray newName = cardText(words.at(1), QStringLiteral("mv"));
    return simpleCommand(options, [&] { return cameraMoveEntry(oldName.constData(), newName.constData()); },
                         QStringLiteral("moveEntry"));
}

// The text gets the same treatment as the name: say "hi" is sent as say _hi_.
int appendCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("append"), words, 2, "NAME TEXT");
    const QByteArray name = cardText(words.at(0), QStringLiteral("append"));
    const QByteArray text = cardText(words.at(1), QStringLiteral("append"));
    return simpleCommand(options, [&] { return cameraPrintLine(name.constData(), text.constData()); },
                         QStringLiteral("printLine"));
}

// Only the wrapper and its matching fields function differ from infoCommand; the session, the
// failure path and the printing are in recordCommand.
int dfCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("df"), words, 0, "");
    return recordCommand(options, cameraDiskSpace, diskSpaceFields, QStringLiteral("diskSpace"));
}

int infoCommand(const Options &options, const QByteArrayList &words)
{
    expectWords(QStringLiteral("info"), words, 0, "");
    return recordCommand(options, cameraDiskInformation, diskInformationFields,
                         QStringLiteral("diskInformation"));
}

int dumpCommand(const Options &options, const QByteArrayList &words)
{
    const QString usage = QStringLiteral("usage: trakeye dump frame [HRES VRES] | dump bitmap");
    if (words.isEmpty())
        throw UsageError(usage);
    // Takes no further words, and the camera function fits simpleCommand directly, without a
    // lambda.
    if (words.first() == "bitmap") {
        if (words.size() != 1)
            throw UsageError(usage);
        return simpleCommand(options, cameraDumpBitmap, QStringLiteral("dumpBitmap"));
    }
    // The two resolutions come together or not at all: "dump frame" and "dump frame 1 2" pass,
    // while "dump frame 1" gets the usage text.
    if (words.first() != "frame" || (words.size() != 1 && words.size() != 3))
        throw UsageError(usage);
    // Without numbers both are 0. Unlike in frameCommand, no 0..3 range is passed to intArgument,
    // so its own defaults apply.
    const int h = words.size() == 3 ? intArgument(words.at(1), QStringLiteral("dump frame HRES")) : 0;
    const int v = words.size() == 3 ? intArgument(words.at(2), QStringLiteral("dump frame VRES")) : 0;
    return simpleCommand(options, [=] { return cameraDumpFrame(h, v); }, QStringLiteral("dumpFrame"));
}
