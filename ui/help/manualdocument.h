#ifndef MANUALDOCUMENT_H
#define MANUALDOCUMENT_H

// The manual as a text document: Qt's Markdown reader, plus a named anchor on every heading, so
// that a link "[...](#the-disk-page)" in the Markdown leads to "## The Disk page" both in the
// help window and in the HTML built from it. Anchors are made from the heading's text the way
// common Markdown renderers make them: lower case, spaces as hyphens, punctuation dropped, and
// "-1", "-2"... after a repeated one.

#include <QString>
#include <QStringList>

class QTextDocument;

namespace manual {

// The anchor of a heading's text ("Frames and selection" -> "frames-and-selection").
QString headingAnchor(const QString &heading);

// Gives every heading of the document its anchor.
void addHeadingAnchors(QTextDocument *document);

// The document's anchors (the headings'), and its links in document order.
QStringList anchorNames(const QTextDocument *document);
QStringList links(const QTextDocument *document);

// The links into the document ("#anchor") whose anchor does not exist.
QStringList danglingLinks(const QTextDocument *document);

// A translation of the manual has the original's sections: as many headings, each at the level
// of the original's heading in the same place. Empty when it has; otherwise the first difference,
// for a message ("section 12: "### Reconnecting" (level 3) against ...").
QString sectionDifference(const QTextDocument *original, const QTextDocument *translation);

} // namespace manual

#endif // MANUALDOCUMENT_H
