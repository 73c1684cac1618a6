// Card commands: listing, file read, disk space and information, the commands that change
// entries, and the attribute tests on a listing entry. Card operations can be slow, so every
// exchange gets a one-hour budget.
#include "trakeye.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr uint32_t diskTimeoutMs = 3600000;
constexpr unsigned fileChunkBytes = 4096; // progress is published after each chunk

// A name goes to the camera between double quotes. A double quote would end the quoted text
// early and a CR would end the command and start another one, so texts holding either are
// refused before anything is sent.
bool quotable(const char *text)
{
    return std::strpbrk(text, "\"\r") == nullptr;
}

bool quotable(const char *first, const char *second)
{
    return quotable(first) && quotable(second);
}
}

// Counts every entry of the listing and parses those inside the window [offset, offset + size)
// into entries[0..size). The result is the total count, so a caller can fetch the rest later.
int Trakeye::listDirectory(Trakeye_directory_entry_t *entries, unsigned size, unsigned offset)
{
    const int result = commandAck("LS\r", diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        for (unsigned i = 0;; ++i) {
            receiveDataLine();
            if (lineIs(":"))
                return int(i);
            if (!entries || i < offset || i - offset >= size)
                continue;
            Trakeye_directory_entry_t &entry = entries[i - offset];
            std::memset(entry.name, 0, sizeof entry.name);
            std::memset(entry.attributes, 0, sizeof entry.attributes);
            if (std::sscanf(replyBuffer, " \"%12c\" %6c ", entry.name, entry.attributes) != 2)
                return TRAKEYE_UNEXPECTED_REPLY;
            entry.size = 0;
            if (!std::memchr(entry.attributes, 'D', 6)) {
                unsigned long bytes = 0;
                if (std::sscanf(replyBuffer, " \"%*12c\" %*6c %lu ", &bytes) != 1)
                    return TRAKEYE_UNEXPECTED_REPLY;
                entry.size = uint32_t(bytes);
            }
        }
    } catch (const Failure &failure) {
        return failure.code;
    }
}

// Reads the whole file (its size line, then exactly that many raw bytes) and keeps the bytes
// [offset, offset + size) in buffer[0..size). Returns the file's size.
int Trakeye::filePrint(const char *name, char *buffer, unsigned size, unsigned offset)
{
    resetProgress(0);
    if (!name || !quotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    int result = format("PR \"%s\"\r", name);
    if (result != 0)
        return result;
    result = commandAck(commandBuffer, diskTimeoutMs);
    if (result != 0)
        return result;
    try {
        receiveDataLine();
        unsigned long fileSize = 0;
        if (std::sscanf(replyBuffer, "%lu ", &fileSize) != 1)
            return TRAKEYE_UNEXPECTED_REPLY;
        resetProgress(fileSize);
        // The file is read in chunks so progress can be published; each chunk keeps the part of
        // the window that falls into it.
        unsigned char *window = reinterpret_cast<unsigned char *>(buffer);
        for (unsigned long start = 0; start < fileSize; start += fileChunkBytes) {
            const unsigned count = unsigned(std::min<unsigned long>(fileChunkBytes, fileSize - start));
            if (!window || start >= uint64_t(offset) + size) {
                readBinary(nullptr, 0, count, 0);
            } else if (start < offset) {
                readBinary(window, size, count, unsigned(offset - start));
            } else {
                const unsigned kept = unsigned(start - offset);
                readBinary(window + kept, size - kept, count, 0);
            }
            progressDone.store(start + count, std::memory_order_relaxed);
        }
        expectPrompt();
        return int(fileSize);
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
        unsigned long freeSectors = 0, usedSectors = 0;
        const int parsed = std::sscanf(replyBuffer, "%lu %lu ", &freeSectors, &usedSectors);
        if (parsed >= 1)
            space->freeSectorCount = uint32_t(freeSectors);
        if (parsed >= 2)
            space->usedSectorCount = uint32_t(usedSectors);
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
        unsigned long numbers[6] = {};
        const int parsed = std::sscanf(replyBuffer, "\"%11c\" \"%8c\" %lxh %lxh %lu %lu %lu %lu ",
                                       information->volumeLabel, information->fileSystemType,
                                       &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                                       &numbers[4], &numbers[5]);
        uint32_t *fields[6] = {&information->diskSignature, &information->volumeIdentification,
                               &information->countOfDataSectors, &information->bytesPerSector,
                               &information->sectorsPerCluster, &information->countOfClusters};
        for (int i = 0; i < parsed - 2; ++i)
            *fields[i] = uint32_t(numbers[i]);
        expectPrompt();
        return parsed == 8 ? TRAKEYE_OK : TRAKEYE_UNEXPECTED_REPLY;
    } catch (const Failure &failure) {
        return failure.code;
    }
}

int Trakeye::changeDirectory(const char *name)
{
    if (!name || !quotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "CD \"%s\"\r", name);
}

int Trakeye::makeDirectory(const char *name)
{
    if (!name || !quotable(name))
        return TRAKEYE_NULL_ARGUMENT;
    return formattedPrompt(diskTimeoutMs, "MK \"%s\"\r", name);
}

int Trakeye::removeEntry(const char *name)
{
    if (!name || !quotable(name))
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
