#include "fatvolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <random>

namespace sim {

namespace {

constexpr uint32_t kPartitionSectors = 3854336; // a 2 GB card after its 4 MB partition offset
constexpr uint32_t kReservedSectors = 32;
constexpr uint32_t kSectorsPerCluster = 8;
// 4096 bytes, the unit in which file and directory sizes are rounded up.
constexpr uint32_t kClusterBytes = kSectorsPerCluster * 512;
constexpr int kMaxEntries = 65534; // a FAT directory holds at most 65536 entries with "." and ".."

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

// A parent owns its children; `parent` is a plain back pointer and is null only for the root.
// Nodes are allocated one by one, so their addresses stay valid when a child list grows or a node
// moves to another directory.
struct FatVolume::Node {
    QByteArray name;
    uint8_t attributes = 0;
    QByteArray content;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    bool isDirectory() const { return attributes & FatDirectory; }
    // Compares exactly. Names are stored in upper case, so callers must pass them in upper case.
    Node *child(const QByteArray &childName) const
    {
        for (const auto &c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
    // True for the node itself as well as for anything below it, found by walking up from `other`.
    // A null `other` gives false.
    bool contains(const Node *other) const
    {
        for (const Node *n = other; n; n = n->parent)
            if (n == this)
                return true;
        return false;
    }
};

// A leaf that does not exist is no error: `error` stays 0 and `node` is null, which lets the
// creating operations use `directory` and `leaf`. The pointers hold only until the nodes they name
// are deleted.
struct FatVolume::Resolved {
    int error = 0;           // set when the path cannot be followed to the leaf's directory
    Node *directory = nullptr; // the directory that holds (or would hold) the leaf
    QByteArray leaf;         // upper-case leaf name; empty for a path naming a directory ("/")
    Node *node = nullptr;    // the entry itself when it exists
    bool dotEntry = false;   // the leaf was "." or ".."
};

FatVolume::FatVolume(uint32_t seedValue)
    : seed(seedValue)
{
    format();
}

// Defined here because Node must be a complete type where the unique_ptr members are destroyed.
FatVolume::~FatVolume() = default;

// Accepts both cases; callers convert to upper case for storing. The split is at the first dot, so
// the second dot of "A.B.C" lands in the extension and is refused as a character. "README." fails
// for its empty extension, and "." and ".." fail for their empty base, so resolve() handles those
// two first.
bool FatVolume::validShortName(const QByteArray &name)
{
    static const QByteArray allowed = "$%'-_@~`!(){}^#&";
    const int dot = name.indexOf('.');
    const QByteArray base = dot < 0 ? name : name.left(dot);
    const QByteArray extension = dot < 0 ? QByteArray() : name.mid(dot + 1);
    if (base.isEmpty() || base.size() > 8 || extension.size() > 3 || (dot >= 0 && extension.isEmpty()))
        return false;
    for (char c : base + extension) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                        || allowed.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Bit i selects letter i, so the attributes 0x21 read "R____A".
QByteArray FatVolume::attributeText(uint8_t attributes)
{
    static const char letters[] = "RHSVDA";
    QByteArray text(6, '_');
    for (int i = 0; i < 6; ++i)
        if (attributes & (1 << i))
            text[i] = letters[i];
    return text;
}

// Replacing the root destroys the old tree, so `current` must be set again at once. The seed
// advances with each format: a card gets new numbers every time, yet the same starting seed gives
// the same sequence.
void FatVolume::format()
{
    root = std::make_unique<Node>();
    root->attributes = FatDirectory;
    current = root.get();
    std::mt19937 random(seed++);
    info.label = "VIRTUAL CAM";
    info.fileSystemType = "FAT32   ";
    info.diskSignature = random();
    info.volumeId = random();
    assignLayout();
}

// The size of the FATs depends on the number of clusters, which depends on the space the FATs
// leave, so the loop repeats until they agree. Here fatSectors goes 3764, 3757 and then stays at
// 3757, giving 3846790 data sectors and 480848 clusters.
void FatVolume::assignLayout()
{
    // Two FATs of 4-byte entries sized for the clusters they describe.
    uint32_t fatSectors = 0;
    uint32_t clusters = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t data = kPartitionSectors - kReservedSectors - 2 * fatSectors;
        clusters = data / kSectorsPerCluster;
        fatSectors = ((clusters + 2) * 4 + 511) / 512;
    }
    info.dataSectors = kPartitionSectors - kReservedSectors - 2 * fatSectors;
    info.bytesPerSector = 512;
    info.sectorsPerCluster = kSectorsPerCluster;
    info.clusters = info.dataSectors / kSectorsPerCluster;
}

void FatVolume::importFolder(const QString &folder, QList<FatSkipped> *skipped)
{
    auto skip = [skipped](FatSkipped::Reason reason, const QString &path, const QByteArray &name = {}) {
        if (skipped)
            skipped->append({reason, path, name});
    };
    // Symbolic links are followed only while they stay inside the folder and do not lead back to
    // a folder they sit in.
    const QString top = QFileInfo(folder).canonicalFilePath();
    QStringList ancestors; // canonical paths of the folders being read, outermost first
    std::function<void(const QString &, Node *)> add = [&](const QString &hostDir, Node *dir) {
        ancestors.append(QFileInfo(hostDir).canonicalFilePath());
        const QFileInfoList entries = QDir(hostDir).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsFirst);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink()) {
                const QString target = entry.canonicalFilePath();
                if (!target.isEmpty() && target != top && !target.startsWith(top + QLatin1Char('/'))) {
                    skip(FatSkipped::LinkOutside, entry.filePath());
                    continue;
                }
                if (entry.isDir() && ancestors.contains(target)) {
                    skip(FatSkipped::LinkLoop, entry.filePath());
                    continue;
                }
            }
            const QByteArray name = entry.fileName().toLatin1().toUpper();
            if (entry.fileName().toLatin1() != entry.fileName().toLocal8Bit() || !validShortName(name)) {
                skip(FatSkipped::NotShortName, entry.filePath());
                continue;
            }
            if (dir->child(name)) {
                skip(FatSkipped::SameName, entry.filePath(), name);
                continue;
            }
            auto node = std::make_unique<Node>();
            node->name = name;
            node->parent = dir;
            if (entry.isDir()) {
                node->attributes = FatDirectory;
                Node *raw = node.get();
                dir->children.push_back(std::move(node));
                add(entry.filePath(), raw);
            } else if (!entry.isFile()) {
                skip(FatSkipped::NotAFile, entry.filePath()); // a FIFO or a device would never end
                continue;
            } else {
                QFile file(entry.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    skip(FatSkipped::Unreadable, entry.filePath());
                    continue;
                }
                node->attributes = FatArchive;
                node->content = file.readAll();
                dir->children.push_back(std::move(node));
            }
        }
        ancestors.removeLast();
    };
    add(folder, root.get());
}

QString FatVolume::skippedText(const FatSkipped &file)
{
    switch (file.reason) {
    case FatSkipped::NotShortName:
        return QStringLiteral("%1 is not an 8.3 name; left off the card").arg(file.path);
    case FatSkipped::SameName:
        return QStringLiteral("%1 would be %2 on the card, the name of a file before it; left off the card")
            .arg(file.path, QString::fromLatin1(file.name));
    case FatSkipped::Unreadable:
        return QStringLiteral("%1 cannot be read; left off the card").arg(file.path);
    case FatSkipped::NotAFile:
        return QStringLiteral("%1 is not a regular file (a FIFO, a device or a socket); left off the card").arg(file.path);
    case FatSkipped::LinkOutside:
        return QStringLiteral("%1 is a link that leads out of the card folder; left off the card").arg(file.path);
    case FatSkipped::LinkLoop:
        return QStringLiteral("%1 is a link to a folder it is inside of; left off the card").arg(file.path);
    }
    return file.path;
}

// Splits a path at '/' or '\\', walks the directories before the last part and looks up the leaf
// in the one it reaches. For "SUB/A.TXT" the directory is SUB and the leaf A.TXT. A bad or missing
// directory on the way gives -19 and a badly formed leaf -18.
FatVolume::Resolved FatVolume::resolve(const QByteArray &path, bool wantParent) const
{
    Q_UNUSED(wantParent);
    Resolved r;
    Node *dir = current;
    int pos = 0;
    // A leading separator starts at the root instead of the current directory; several in a row
    // count as one.
    if (!path.isEmpty() && isSeparator(path[0])) {
        dir = root.get();
        while (pos < path.size() && isSeparator(path[pos]))
            ++pos;
    }
    QList<QByteArray> parts;
    QByteArray part;
    for (; pos < path.size(); ++pos) {
        // A doubled separator further in leaves an empty part, which is not a valid name, so
        // "A//B" ends with -19.
        if (isSeparator(path[pos])) {
            parts.append(part);
            part.clear();
        } else {
            part.append(path[pos]);
        }
    }
    // Added even when empty, so `parts` has at least one element and last() is valid for an empty
    // path.
    parts.append(part);
    // Trailing separators name the directory itself: "SUB/" is "SUB".
    while (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();

    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = parts[i].toUpper();
        if (name == "." )
            continue;
        if (name == "..") {
            // The root has no parent to step up to. In the middle of a path this is -19, while
            // ".." as the leaf gives -22 below.
            if (!dir->parent) { r.error = -19; return r; }
            dir = dir->parent;
            continue;
        }
        if (!validShortName(name)) { r.error = -19; return r; }
        Node *next = dir->child(name);
        if (!next || !next->isDirectory()) { r.error = -19; return r; }
        dir = next;
    }
    const QByteArray leaf = parts.last().toUpper();
    r.directory = dir;
    // "/" names the root and an empty path the current directory. Marking it as a dot entry keeps
    // it from being removed, moved or created.
    if (leaf.isEmpty()) {
        r.node = dir;
        r.dotEntry = true;
        return r;
    }
    if (leaf == "." || leaf == "..") {
        r.dotEntry = true;
        r.leaf = leaf;
        if (leaf == ".")
            r.node = dir;
        else if (dir->parent)
            r.node = dir->parent;
        else
            r.error = -22; // the root has no ".." entry
        return r;
    }
    if (!validShortName(leaf)) {
        r.error = -18;
        return r;
    }
    r.leaf = leaf;
    r.node = dir->child(leaf);
    return r;
}

QList<FatListing> FatVolume::list() const
{
    QList<FatListing> entries;
    // The root has no "." and ".." entries, so they are listed only in subdirectories.
    if (current != root.get()) {
        entries.append({".", FatDirectory, 0});
        entries.append({"..", FatDirectory, 0});
    }
    for (const auto &c : current->children)
        entries.append({c->name, c->attributes, c->isDirectory() ? 0u : uint32_t(c->content.size())});
    return entries;
}

// Walks from the current directory up to the root and puts each name in front, giving "/SUB/INNER"
// with no trailing slash.
QByteArray FatVolume::currentPath() const
{
    if (current == root.get())
        return "/";
    QByteArray path;
    for (const Node *n = current; n != root.get(); n = n->parent)
        path.prepend("/" + n->name);
    return path;
}

int FatVolume::changeDirectory(const QByteArray &path)
{
    const Resolved r = resolve(path, false);
    if (r.error)
        return r.error;
    if (!r.node)
        return -22;
    if (!r.node->isDirectory())
        return -26;
    current = r.node;
    return 0;
}

int FatVolume::makeDirectory(const QByteArray &path)
{
    const Resolved r = resolve(path, true);
    // resolve() gives -22 only for ".." at the root. For something to be created, that name counts
    // as taken.
    if (r.error)
        return r.error == -22 ? -23 : r.error;
    if (r.node || r.dotEntry)
        return -23;
    if (int(r.directory->children.size()) >= kMaxEntries)
        return -17;
    // An empty directory already takes a whole cluster for its "." and ".." entries.
    if (freeSectors() < kSectorsPerCluster)
        return -16;
    auto node = std::make_unique<Node>();
    node->name = r.leaf;
    node->attributes = FatDirectory;
    node->parent = r.directory;
    r.directory->children.push_back(std::move(node));
    return 0;
}

// An existing entry that may be changed: not "." or "..", not the root. Returns its error code.
int FatVolume::resolveChangeable(const QByteArray &path, Resolved *entry) const
{
    *entry = resolve(path, false);
    if (entry->error)
        return entry->error;
    if (!entry->node)
        return -22;
    // The dot test is needed beside the root test: "SUB/." finds the ordinary node SUB but may not
    // be used to change it.
    if (entry->dotEntry || entry->node == root.get())
        return -20;
    return 0;
}

// Unlinks `child` from `directory` and hands it over.
std::unique_ptr<FatVolume::Node> FatVolume::takeChild(Node *directory, Node *child)
{
    auto &siblings = directory->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == child) {
            // Ownership moves out before the erase, which would otherwise destroy the node. The
            // caller's plain pointers to it stay valid while it holds the result.
            std::unique_ptr<Node> node = std::move(*it);
            siblings.erase(it);
            return node;
        }
    }
    return nullptr;
}

int FatVolume::remove(const QByteArray &path)
{
    Resolved r;
    if (const int error = resolveChangeable(path, &r))
        return error;
    // Deleting the current directory would leave `current` dangling. This test covers it and the
    // directories above it.
    if (r.node->contains(current))
        return -20; // the current directory (or one above it) stays
    if (r.node->attributes & FatReadOnly)
        return -21;
    if (r.node->isDirectory() && !r.node->children.empty())
        return -25;
    // The returned owner is dropped at once, which deletes the node.
    takeChild(r.directory, r.node);
    return 0;
}

// Renames and moves in one step by hanging the node elsewhere; its contents and subtree are not
// copied. An existing target is never replaced, so moving an entry onto its own name gives -23.
int FatVolume::move(const QByteArray &from, const QByteArray &to)
{
    Resolved source;
    if (const int error = resolveChangeable(from, &source))
        return error;
    const Resolved target = resolve(to, true);
    if (target.error)
        return target.error == -22 ? -23 : target.error;
    if (target.node || target.dotEntry)
        return -23;
    // Without this the subtree would be cut off from the root and own itself in a circle.
    if (source.node->contains(target.directory))
        return -20; // a directory cannot move into itself
    if (int(target.directory->children.size()) >= kMaxEntries)
        return -17;
    std::unique_ptr<Node> node = takeChild(source.directory, source.node);
    node->name = target.leaf;
    // currentPath() and ".." follow this pointer, so they stay right even when the current
    // directory lies inside the moved one.
    node->parent = target.directory;
    target.directory->children.push_back(std::move(node));
    return 0;
}

// `field` has the layout of attributeText(), one position per bit. "R____A" on a file sets
// read-only and archive and clears hidden and system: the settable bits are replaced, not merged.
// Position 4 must agree with the kind of entry, or the call fails with -26 or -27.
int FatVolume::changeAttributes(const QByteArray &path, const QByteArray &field)
{
    Resolved r;
    if (const int error = resolveChangeable(path, &r))
        return error;
    const bool wantsDirectory = field.size() > 4 && field[4] == 'D';
    if (wantsDirectory && !r.node->isDirectory())
        return -26;
    if (!wantsDirectory && r.node->isDirectory())
        return -27;
    if (field.size() > 3 && field[3] == 'V')
        return -20;
    // The blanks at 3 and 4 keep each index equal to its bit number; the loop leaves these two out
    // because the bits are carried over from the old value.
    static const char letters[] = "RHS__A";
    uint8_t attributes = r.node->attributes & (FatDirectory | FatVolumeId);
    for (int i : {0, 1, 2, 5})
        if (field.size() > i && field[i] == letters[i])
            attributes |= uint8_t(1 << i);
    r.node->attributes = attributes;
    return 0;
}

// `content` is written only on success.
int FatVolume::read(const QByteArray &path, QByteArray *content) const
{
    const Resolved r = resolve(path, false);
    if (r.error)
        return r.error;
    if (!r.node)
        return -22;
    if (r.node->isDirectory())
        return -27;
    *content = r.node->content;
    return 0;
}

// Adds the text and a CR LF, creating the file when it does not exist. Space is tested before the
// read-only attribute, so a read-only file on a full card gives -16 if it needs another cluster;
// writeFile() tests in the opposite order.
int FatVolume::appendLine(const QByteArray &path, const QByteArray &text)
{
    const Resolved r = resolve(path, true);
    if (r.error)
        return r.error;
    if (r.dotEntry || (r.node && r.node->isDirectory()))
        return -27;
    Node *node = r.node;
    const QByteArray line = text + "\r\n";
    const uint32_t before = node ? clustersOf(*node) : 0;
    // Only clusters beyond those already held need space. A file of 4090 bytes and a line of 10
    // with its CR LF make 4100, so it grows from 1 cluster to 2 and needs 8 free sectors.
    const uint32_t after = (uint32_t((node ? node->content.size() : 0) + line.size()) + kClusterBytes - 1)
                           / kClusterBytes;
    if (after > before && freeSectors() < (after - before) * kSectorsPerCluster)
        return -16;
    if (node && (node->attributes & FatReadOnly))
        return -21;
    if (!node) {
        if (int(r.directory->children.size()) >= kMaxEntries)
            return -17;
        auto created = std::make_unique<Node>();
        created->name = r.leaf;
        created->parent = r.directory;
        // Taken before the move below, after which `created` is null.
        node = created.get();
        r.directory->children.push_back(std::move(created));
    }
    node->content.append(line);
    node->attributes |= FatArchive;
    return 0;
}

// Replaces the whole content of a file or creates it. An existing file keeps its other attributes
// and gains the archive bit.
int FatVolume::writeFile(const QByteArray &name, const QByteArray &content)
{
    const Resolved r = resolve(name, true);
    if (r.error)
        return r.error;
    if (r.dotEntry || (r.node && r.node->isDirectory()))
        return -27;
    if (r.node && (r.node->attributes & FatReadOnly))
        return -21;
    const uint32_t needed = (uint32_t(content.size()) + kClusterBytes - 1) / kClusterBytes;
    const uint32_t held = r.node ? clustersOf(*r.node) : 0;
    // The comparison comes first because the values are unsigned: for a file that shrinks, the
    // difference would wrap to a huge number.
    if (needed > held && freeSectors() < (needed - held) * kSectorsPerCluster)
        return -16;
    Node *node = r.node;
    if (!node) {
        if (int(r.directory->children.size()) >= kMaxEntries)
            return -17;
        auto created = std::make_unique<Node>();
        created->name = r.leaf;
        created->parent = r.directory;
        node = created.get();
        r.directory->children.push_back(std::move(created));
    }
    node->content = content;
    node->attributes |= FatArchive;
    return 0;
}

// Tries 000 to 999 in the current directory and returns the lowest free number, so gaps left by
// removed files are used again: with PIC000.JPG present, "PIC" and "JPG" give PIC001.JPG. The
// result is empty when all are taken. Both parts must be in upper case for child() to find
// existing names.
QByteArray FatVolume::freeName(const QByteArray &prefix, const QByteArray &extension) const
{
    for (int i = 0; i < 1000; ++i) {
        const QByteArray name = prefix + QByteArray::number(i).rightJustified(3, '0') + "." + extension;
        if (!current->child(name))
            return name;
    }
    return {};
}

uint32_t FatVolume::clustersOf(const Node &node) const
{
    if (node.isDirectory()) {
        // 32-byte entries, "." and ".." included, 128 to a cluster; at least one cluster.
        const uint32_t entries = uint32_t(node.children.size()) + 2;
        // 126 children and the two dot entries fill exactly one cluster; the 127th child needs a
        // second. The clusters of everything below are then added.
        uint32_t total = (entries * 32 + kClusterBytes - 1) / kClusterBytes;
        for (const auto &c : node.children)
            total += clustersOf(*c);
        return total;
    }
    // An empty file takes no cluster.
    return (uint32_t(node.content.size()) + kClusterBytes - 1) / kClusterBytes;
}

FatInformation FatVolume::information() const
{
    return info;
}

// Counted afresh over the whole tree on each call, so operations that change the tree have no
// running total to update.
uint32_t FatVolume::usedSectors() const
{
    return clustersOf(*root) * kSectorsPerCluster;
}

uint32_t FatVolume::freeSectors() const
{
    // Whole clusters only: 480848 * 8 = 3846784, six fewer than the data sectors.
    const uint32_t total = info.clusters * kSectorsPerCluster;
    const uint32_t used = usedSectors();
    // The difference is unsigned and would wrap if more were used than exists, so a full card
    // reports 0.
    return used >= total ? 0 : total - used;
}

} // namespace sim
