// Card commands: listing, file read, disk space and information, the commands that change
// entries, and the attribute tests on a listing entry. Card operations can be slow, so every
// exchange gets a one-hour budget for the work after its acknowledgement.
#include "trakeye.h"

#include "replyparse.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
constexpr uint32_t diskTimeoutMs = 3600000;
constexpr unsigned fileChunkBytes = 4096; // progress is published after each chunk
constexpr uint64_t largestFatFile = 0xFFFFFFFFu;

// A name goes to the camera between double quotes. A double quote would end the quoted text
// early and a CR would end the command and start another one; the camera drops other control
// characters such as a line feed, so it would act on another name than the one asked for. Texts
// holding any of them are refused before anything is sent.
bool quotable(const char *first, const char *second)
{
    return trakeyeQuotable(first) && trakeyeQuotable(second);
}
} // namespace

bool trakeyeQuotable(const char *text)
{
    for (const char *c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

namespace {
const char *skipSpace(const char *c)
{
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    return c;
}

// One listing line: blanks, a double quote, exactly 12 name characters, a double quote, blanks, 6
// attribute characters (each an attribute letter or a placeholder), then the size in bytes (32
// bits, no sign; a directory may have one too, it counts as 0) and nothing but blanks to the end.
// Two entries run into one line (the CR between them lost on the line) fail here instead of
// passing for the first one. The name and attribute fields are cleared first and filled once
// they have their form; the size is set once the name and attributes are read.
bool parseEntry(const char *line, Trakeye_directory_entry_t &entry)
{
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.attributes, 0, sizeof entry.attributes);
    const char *quote = skipSpace(line);
    if (*quote != '"')
        return false;
    for (int i = 1; i <= 12; ++i) {
        if (quote[i] == 0) // the line ends inside the name
            return false;
    }
    if (quote[13] != '"')
        return false;
    const char *attributes = skipSpace(quote + 14);
    bool directory = false;
    for (int i = 0; i < 6; ++i) {
        switch (attributes[i]) {
        case 'D': directory = true; break;
        case 'R': case 'H': case 'S': case 'V': case 'A': case '_': case '-': break;
        default: return false; // another character, or the line ends inside the field
        }
    }
    std::memcpy(entry.name, quote + 1, 12);
    std::memcpy(entry.attributes, attributes, 6);
    entry.size = 0;
    const char *cursor = attributes + 6;
    uint64_t bytes = 0;
    if (parseUnsigned(cursor, 10, UINT32_MAX, &bytes)) {
        if (!directory)
            entry.size = uint32_t(bytes);
    } else if (!directory) {
        return false; // a file without its size, or one with a sign or beyond 32 bits
    }
    return *skipSpace(cursor) == 0;
}
} // namespace

// Counts every entry of the listing and parses those inside the window [offset, offset + size)
// into entries[0..size). The result is the total count, so a caller can fetch the rest later.
// Every line is checked, inside the window or not: one that is not an entry ends the listing with
// -5, since the count would be wrong too.
int Trakeye::listDirectory(Trakeye_directory_entry_t *entries, unsigned size, unsigned offset)
{
    struct Window {
        Trakeye_directory_entry_t *entries;
        unsigned size, offset;
    } window{entries, size, offset};
    auto place = [](void *context, unsigned index) -> Trakeye_directory_entry_t * {
        const Window &w = *static_cast<const Window *>(context);
        return w.entries && index >= w.offset && index - w.offset < w.size ? &w.entries[index - w.offset] : nullptr;
    };
    return readListing(place, nullptr, &window);
}

int Trakeye::listDirectoryTo(EntrySink sink, void *context)
{
    return sink ? readListing(nullptr, sink, context) : TRAKEYE_NULL_ARGUMENT;
}

int Trakeye::readListing(EntryPlace place, EntrySink sink, void *context)
{
    const int result = commandAck("LS\r", diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        awaitReplyStart(); // the card may take long to start; once it sends, no long gaps
        limitSilence(replySilenceMs);
        Trakeye_directory_entry_t scratch{};
        for (unsigned i = 0;; ++i) {
            receiveDataLine();
            if (replyBuffer[0] == ':' && replyBuffer[1] == 0)
                return int(i);
            Trakeye_directory_entry_t *const entry = place ? place(context, i) : nullptr;
            Trakeye_directory_entry_t &parsed = entry ? *entry : scratch;
            if (!parseEntry(replyBuffer, parsed))
                return TRAKEYE_UNEXPECTED_REPLY;
            if (sink)
                sink(context, parsed, i);
        }
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// Reads the whole file (its size line, then exactly that many raw bytes) and keeps the bytes
// [offset, offset + size) in buffer[0..size). Returns the file's size, so a file an int cannot
// count is refused (-5) before its bytes are read.
int Trakeye::filePrint(const char *name, char *buffer, unsigned size, unsigned offset)
{
    uint64_t fileSize = 0;
    const int result = readFile(name, reinterpret_cast<unsigned char *>(buffer), size, offset, nullptr,
                                nullptr, INT_MAX, &fileSize);
    return result != 0 ? result : int(fileSize);
}

int Trakeye::filePrintTo(const char *name, FileSink sink, void *context, uint64_t *fileSize)
{
    if (!sink) {
        resetProgress(0);
        return TRAKEYE_NULL_ARGUMENT;
    }
    uint64_t size = 0;
    const int result = readFile(name, nullptr, 0, 0, sink, context, largestFatFile, &size);
    if (fileSize)
        *fileSize = size;
    return result;
}

// The file read of both forms: the window of the file goes to `buffer`, or every byte to `sink`.
int Trakeye::readFile(const char *name, unsigned char *buffer, unsigned size, unsigned offset,
                      FileSink sink, void *context, uint64_t largest, uint64_t *fileSize)
{
    resetProgress(0);
    if (!name || !trakeyeQuotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    int result = format("PR \"%s\"\r", name);
    if (result != 0)
        return result;
    result = commandAck(commandBuffer, diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        awaitReplyStart(); // opening a file may take long; once it sends, no long gaps
        limitSilence(replySilenceMs);
        receiveDataLine();
        const char *cursor = replyBuffer;
        uint64_t total = 0;
        if (!parseUnsigned(cursor, 10, largest, &total))
            return TRAKEYE_UNEXPECTED_REPLY;
        *fileSize = total;
        resetProgress(total);
        // The file is read in chunks so progress can be published; each chunk keeps the part of
        // the window that falls into it. The count is stored after the chunk's bytes are in the
        // buffer, so a reader of the count may read everything below it.
        for (uint64_t start = 0; start < total; start += fileChunkBytes) {
            const unsigned count = unsigned(std::min<uint64_t>(fileChunkBytes, total - start));
            if (sink) {
                readBinary(scratch, count, count, 0);
                if (!sink(context, scratch, count))
                    return TRAKEYE_NULL_ARGUMENT;
            } else if (!buffer || start >= uint64_t(offset) + size) {
                readBinary(nullptr, 0, count, 0);
            } else if (start < offset) {
                readBinary(buffer, size, count, unsigned(offset - start));
            } else {
                const unsigned kept = unsigned(start - offset);
                readBinary(buffer + kept, size - kept, count, 0);
            }
            progressDone.store(start + count, std::memory_order_release);
        }
        expectPrompt();
        return TRAKEYE_OK;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::diskSpace(Trakeye_disk_space_t *space)
{
    if (!space)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = commandAck("DS\r", diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        receiveDataLine();
        uint32_t *fields[2] = {&space->freeSectorCount, &space->usedSectorCount};
        const char *cursor = replyBuffer;
        int parsed = 0;
        for (uint64_t value = 0; parsed < 2 && parseUnsigned(cursor, 10, UINT32_MAX, &value); ++parsed)
            *fields[parsed] = uint32_t(value);
        expectPrompt();
        return parsed == 2 ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::diskInformation(Trakeye_disk_information_t *information)
{
    if (!information)
        return TRAKEYE_NULL_ARGUMENT;
    const int result = commandAck("DI\r", diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        receiveDataLine();
        std::memset(information->volumeLabel, 0, sizeof information->volumeLabel);
        std::memset(information->fileSystemType, 0, sizeof information->fileSystemType);
        int textsEnd = 0;
        int parsed = std::sscanf(replyBuffer, "\"%11c\" \"%8c\"%n", information->volumeLabel,
                                 information->fileSystemType, &textsEnd);
        // Two hexadecimal numbers with a trailing "h", then four decimal ones, each 32 bits.
        uint32_t *fields[6] = {&information->diskSignature, &information->volumeIdentification,
                               &information->countOfDataSectors, &information->bytesPerSector,
                               &information->sectorsPerCluster, &information->countOfClusters};
        const char *cursor = replyBuffer + textsEnd;
        for (int i = 0; parsed == 2 + i && i < 6; ++i) {
            uint64_t value = 0;
            if (!parseUnsigned(cursor, i < 2 ? 16 : 10, UINT32_MAX, &value) || (i < 2 && *cursor++ != 'h'))
                break;
            *fields[i] = uint32_t(value);
            ++parsed;
        }
        expectPrompt();
        return parsed == 8 ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::changeDirectory(const char *name)
{
    if (!name || !trakeyeQuotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "CD \"%s\"\r", name);
}

int Trakeye::makeDirectory(const char *name)
{
    if (!name || !trakeyeQuotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "MK \"%s\"\r", name);
}

int Trakeye::removeEntry(const char *name)
{
    if (!name || !trakeyeQuotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "RM \"%s\"\r", name);
}

int Trakeye::moveEntry(const char *oldName, const char *newName)
{
    if (!oldName || !newName || !quotable(oldName, newName))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "MV \"%s\" \"%s\"\r", oldName, newName);
}

int Trakeye::changeAttributes(const char *name, const char *attributes)
{
    if (!name || !attributes || !quotable(name, attributes))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "CA \"%s\" \"%s\"\r", name, attributes);
}

int Trakeye::printLine(const char *name, const char *text)
{
    if (!name || !text || !quotable(name, text))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "PL \"%s\" \"%s\"\r", name, text);
}

int Trakeye::formatDisk() { return commandPrompt("FM\r", diskTimeoutMs); }
int Trakeye::unmountDisk() { return commandPrompt("UM\r", diskTimeoutMs); }

// --- Attribute tests: each attribute has its own position in "RHSVDA" ---

namespace {
int attributeAt(const Trakeye_directory_entry_t *entry, int position, char letter)
{
    if (!entry)
        return TRAKEYE_NULL_ARGUMENT;
    return entry->attributes[position] == letter ? 1 : 0;
}
}

int Trakeye::isReadOnly(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 0, 'R'); }
int Trakeye::isHidden(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 1, 'H'); }
int Trakeye::isSystem(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 2, 'S'); }
int Trakeye::isVolumeId(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 3, 'V'); }
int Trakeye::isDirectory(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 4, 'D'); }
int Trakeye::isArchive(const Trakeye_directory_entry_t *entry) { return attributeAt(entry, 5, 'A'); }
