#pragma once
// DiskExplorer: the card explorer's rows and texts. A listing becomes one row per entry (name,
// locale-grouped size, attributes); afterwards the rows are the only record of the entries, so
// everything the Disk page sends about an entry is read back from its row here. Texts the user
// types are cleaned here before they go between the double quotes of a camera command.

#include "trakeye_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace DiskExplorer {

// The listing buffer holds this many entries; a larger directory shows its first ones.
constexpr unsigned listingCapacity = 65536;
// The largest card file a download accepts (1 MiB).
constexpr uint32_t downloadLimit = 1048576;

enum Column { NameColumn = 0, SizeColumn = 1, AttributesColumn = 2 };

// Replaces the tree's rows by the first min(count, listingCapacity) entries, sorted by name,
// with the columns fitted to their contents.
void showListing(QTreeWidget *tree, const Trakeye_directory_entry_t *entries, int count);

// The row's name as the camera knows it (single-byte characters).
QByteArray cameraName(const QTreeWidgetItem *row);
// Whether the row's attribute text holds the letter (case-sensitive, anywhere).
bool hasAttribute(const QTreeWidgetItem *row, char letter);
// A row is a directory when its attribute text holds a 'D'.
bool isDirectoryRow(const QTreeWidgetItem *row);
// The six-character attribute text "RHSVDA" with '_' for each unset attribute: read only,
// hidden, system and archive as given, volume and directory kept from the row.
QString attributeText(const QTreeWidgetItem *row, bool readOnly, bool hidden, bool system, bool archive);
// The size the listing wrote in the row, read back with the default locale; false when the text
// is not a number (a directory) or the size is above downloadLimit.
bool downloadSize(const QTreeWidgetItem *row, uint32_t *size);

// A typed name or text as it goes between double quotes: each double quote, control character
// (below 0x20, and 0x7F) and character Latin-1 cannot hold becomes '_', so the text can neither
// end the quoted field nor the command.
QByteArray cameraText(const QString &typed);

// A 32-bit identifier as shown to the user: "0x" and upper-case hexadecimal digits ("0xFF").
QString identifierText(uint32_t value);
// A fixed-width text field of a card record, read as single-byte characters up to its NUL.
QString fieldText(const char *field, int width);

} // namespace DiskExplorer
