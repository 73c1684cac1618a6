/*
 * Turns card entries into tree rows and turns rows and typed text back into what the camera is
 * sent. The row texts carry the state between the two directions, so showListing() and the readers
 * depend on the same columns, attribute letters and number format. Changing how a column is
 * written means changing its reader too.
 */
#include "diskexplorer.h"

#include "globals.h"
#include "trakeye.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

namespace DiskExplorer {

QString fieldText(const char *field, int width)
{
    // The width bounds the search for the NUL, so a field filled to its last byte is read whole
    // and no further.
    return QString::fromLatin1(field, int(qstrnlen(field, uint(width))));
}

void showListing(QTreeWidget *tree, const Trakeye_directory_entry_t *entries, int count)
{
    tree->clear();
    // A negative count gives no rows, and 70000 gives 65536.
    const int shown = std::clamp(count, 0, int(listingCapacity));
    const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    const QIcon fileIcon = icons.icon(QFileIconProvider::File);
    const QLocale locale;

    QList<QTreeWidgetItem *> rows;
    rows.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        const Trakeye_directory_entry_t &entry = entries[i];
        const bool directory = camera.isDirectory(&entry) == 1;
        // Created without a parent; addTopLevelItems() hands the row to the tree, which then owns
        // it and deletes it on clear().
        auto *row = new QTreeWidgetItem;
        row->setText(NameColumn, fieldText(entry.name, sizeof entry.name).trimmed());
        row->setIcon(NameColumn, directory ? folderIcon : fileIcon);
        if (!directory)
            row->setText(SizeColumn, locale.toString(uint(entry.size)));
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(AttributesColumn, fieldText(entry.attributes, sizeof entry.attributes).trimmed());
        rows.append(row);
    }

    // Added unsorted and sorted once: sorting on every insertion is quadratic in the row count.
    tree->setSortingEnabled(false);
    tree->addTopLevelItems(rows);
    tree->header()->setSortIndicator(NameColumn, Qt::AscendingOrder);
    tree->setSortingEnabled(true); // sorts by the indicator: the name, ascending
    for (int column : {NameColumn, SizeColumn, AttributesColumn})
        tree->resizeColumnToContents(column);
}

QByteArray cameraName(const QTreeWidgetItem *row)
{
    // Reverses the Latin-1 decoding of fieldText(), so byte 0xE9 comes back as 0xE9. Blanks
    // trimmed by showListing() are not restored.
    return row->text(NameColumn).toLatin1();
}

bool hasAttribute(const QTreeWidgetItem *row, char letter)
{
    return row->text(AttributesColumn).contains(QLatin1Char(letter), Qt::CaseSensitive);
}

bool isDirectoryRow(const QTreeWidgetItem *row)
{
    return hasAttribute(row, 'D');
}

QString attributeText(const QTreeWidgetItem *row, bool readOnly, bool hidden, bool system, bool archive)
{
    // Same order as the letters below: a read-only file with its archive bit set gives "R____A".
    const bool set[6] = {readOnly, hidden, system, hasAttribute(row, 'V'), hasAttribute(row, 'D'), archive};
    const char letters[] = "RHSVDA";
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(set[i] ? letters[i] : '_');
    return text;
}

bool downloadSize(const QTreeWidgetItem *row, uint32_t *size)
{
    bool ok = false;
    // Accepts the group separators that showListing() wrote: with an English locale "1,048,576" is
    // read as 1048576 and passes, while "1,048,577" is refused.
    const uint value = QLocale().toUInt(row->text(SizeColumn), &ok);
    if (!ok || value > downloadLimit)
        return false;
    *size = value;
    return true;
}

QByteArray cameraText(const QString &typed)
{
    QByteArray text;
    text.reserve(typed.size());
    // By code point, so a character outside the basic plane becomes one '_', not two.
    for (const char32_t u : typed.toUcs4()) {
        // For example, é (U+00E9) stays one byte, while a double quote, € (U+20AC) and an emoji
        // each become one '_'.
        const bool safe = u >= 0x20 && u != 0x7F && u <= 0xFF && u != U'"';
        text += safe ? char(u) : '_';
    }
    return text;
}

QString identifierText(uint32_t value)
{
    // Only the digits are upper-cased, so the prefix keeps its small x; there is no zero padding,
    // and 42 gives "0x2A".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

} // namespace DiskExplorer
