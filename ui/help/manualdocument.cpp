#include "manualdocument.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace manual {

QString headingAnchor(const QString &heading)
{
    QString anchor;
    // Spaces are not merged, so dropped punctuation can leave two hyphens: "Cut & paste" becomes
    // "cut--paste".
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c.isSpace())
            anchor += QLatin1Char('-');
    }
    return anchor;
}

void addHeadingAnchors(QTextDocument *document)
{
    QHash<QString, int> seen;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A heading without text has nothing to carry an anchor, and it must not use up a number.
        if (block.blockFormat().headingLevel() == 0 || block.text().trimmed().isEmpty())
            continue;
        QString anchor = headingAnchor(block.text());
        // The count before the increment is taken: three "Options" headings get "options",
        // "options-1" and "options-2".
        const int repeats = seen[anchor]++;
        if (repeats > 0)
            anchor += QStringLiteral("-%1").arg(repeats);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchor});
        // Merging adds the anchor and keeps the heading's other formatting, such as bold or code.
        cursor.mergeCharFormat(format);
    }
}

namespace {
// Calls take(format) for every fragment of the document, in order.
template <typename Take>
void forEachFragment(const QTextDocument *document, Take take)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                take(it.fragment().charFormat());
}
} // namespace

QStringList anchorNames(const QTextDocument *document)
{
    QStringList names;
    forEachFragment(document, [&](const QTextCharFormat &format) {
        for (const QString &name : format.anchorNames())
            if (!names.contains(name))
                names << name;
    });
    return names;
}

QStringList links(const QTextDocument *document)
{
    QStringList hrefs;
    QString previous; // a link split into fragments (bold or code inside it) counts once
    forEachFragment(document, [&](const QTextCharFormat &format) {
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (!href.isEmpty() && href != previous)
            hrefs << href;
        // Plain text between two links resets this to empty, so a second link to the same target
        // is listed again.
        previous = href;
    });
    return hrefs;
}

QStringList danglingLinks(const QTextDocument *document)
{
    const QStringList names = anchorNames(document);
    const QSet<QString> anchors(names.begin(), names.end());
    QStringList dangling;
    for (const QString &href : links(document))
        if (href.startsWith(QLatin1Char('#')) && !anchors.contains(href.mid(1)))
            dangling << href;
    return dangling;
}

namespace {
struct Heading {
    int level;
    QString text;
};

QList<Heading> headings(const QTextDocument *document)
{
    QList<Heading> list;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && !block.text().trimmed().isEmpty())
            list.append({block.blockFormat().headingLevel(), block.text().trimmed()});
    return list;
}

QString headingLine(const Heading &heading)
{
    return QStringLiteral("\"%1 %2\" (level %3)").arg(QString(heading.level, QLatin1Char('#')), heading.text).arg(heading.level);
}
} // namespace

QString sectionDifference(const QTextDocument *original, const QTextDocument *translation)
{
    const QList<Heading> theirs = headings(original), ours = headings(translation);
    for (qsizetype i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
        if (i < theirs.size() && i < ours.size() && theirs[i].level == ours[i].level)
            continue;
        const QString left = i < theirs.size() ? headingLine(theirs[i]) : QStringLiteral("nothing");
        const QString right = i < ours.size() ? headingLine(ours[i]) : QStringLiteral("nothing");
        return QStringLiteral("section %1: %2 in the original, %3 in the translation").arg(i + 1).arg(left, right);
    }
    return QString();
}

} // namespace manual
