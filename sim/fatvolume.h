#pragma once
// The camera's micro SD card: an in-memory FAT32 volume with 8.3 upper-case names, a current
// directory, "." and ".." in every directory but the root, and the attribute bits of FAT.
// Operations return 0 or a camera error code (-12 to -27) that the interpreter sends as an ERR
// line. Sizes, cluster counts and free space are those of a 2 GB card with 4 KB clusters.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

enum FatAttribute : uint8_t {
    FatReadOnly = 0x01,
    FatHidden = 0x02,
    FatSystem = 0x04,
    FatVolumeId = 0x08,
    FatDirectory = 0x10,
    FatArchive = 0x20,
};

struct FatListing {
    QByteArray name; // "NAME.EXT", "." or ".."
    uint8_t attributes = 0;
    uint32_t size = 0;
};

struct FatInformation {
    QByteArray label;          // 11 characters, blank padded
    QByteArray fileSystemType; // 8 characters
    uint32_t diskSignature = 0;
    uint32_t volumeId = 0;
    uint32_t dataSectors = 0;
    uint32_t bytesPerSector = 512;
    uint32_t sectorsPerCluster = 8;
    uint32_t clusters = 0;
};

// A host file that importFolder() left off the card, and why.
struct FatSkipped {
    // LinkOutside: a symbolic link that leads out of the imported folder; LinkLoop: one that leads
    // to a folder it is inside of (an endless nesting of copies).
    enum Reason { NotShortName, SameName, Unreadable, NotAFile, LinkOutside, LinkLoop };
    Reason reason;
    QString path;
    QByteArray name; // SameName: the card's name, taken by a file before it
};

class FatVolume
{
public:
    explicit FatVolume(uint32_t seed = 1);
    ~FatVolume();

    // Normalises a name for the card (upper case); false when it is not a valid 8.3 name.
    static bool validShortName(const QByteArray &name);
    // The six-letter attribute field, '_' where an attribute is unset.
    static QByteArray attributeText(uint8_t attributes);

    void format();
    // Adds the files of a host folder (recursively); names that are not 8.3, names that are
    // already on the card once upper-cased, and files that cannot be read are skipped and
    // reported in `skipped`.
    void importFolder(const QString &folder, QList<FatSkipped> *skipped);
    // The warning for a skipped file: what was left off and why.
    static QString skippedText(const FatSkipped &file);

    QList<FatListing> list() const;        // the current directory, in creation order
    QByteArray currentPath() const;        // "/" or "/DIR/SUB"
    int changeDirectory(const QByteArray &path);
    int makeDirectory(const QByteArray &path);
    int remove(const QByteArray &path);
    int move(const QByteArray &from, const QByteArray &to);
    // Sets R, H, S and A from a six-letter field; D must match the entry, V must be unset.
    int changeAttributes(const QByteArray &path, const QByteArray &field);
    int read(const QByteArray &path, QByteArray *content) const;
    int appendLine(const QByteArray &path, const QByteArray &text); // text + CR LF
    // Creates or replaces a file in the current directory.
    int writeFile(const QByteArray &name, const QByteArray &content);
    // The first name PREFIXnnn.EXT (nnn from 000) free in the current directory, or empty.
    QByteArray freeName(const QByteArray &prefix, const QByteArray &extension) const;

    FatInformation information() const;
    uint32_t usedSectors() const;
    uint32_t freeSectors() const;

private:
    struct Node;
    struct Resolved;
    Resolved resolve(const QByteArray &path, bool wantParent) const;
    int resolveChangeable(const QByteArray &path, Resolved *entry) const;
    static std::unique_ptr<Node> takeChild(Node *directory, Node *child);
    uint32_t clustersOf(const Node &node) const;
    void assignLayout();

    std::unique_ptr<Node> root;
    Node *current = nullptr;
    uint32_t seed;
    FatInformation info;
};

} // namespace sim
