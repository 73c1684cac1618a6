#include "manualbrowser.h"

#include "manualdocument.h"

#include <QFile>
#include <QScrollBar>

ManualBrowser::ManualBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenExternalLinks(true);
    // Every load tells of its new source, doSetSource()'s and Back and Forward's alike (those
    // reload the document without doSetSource() and restore the view's place): the anchors are
    // given here, once per move.
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        if (manual::anchorNames(document()).isEmpty())
            manual::addHeadingAnchors(document());
    });
}

QUrl ManualBrowser::manualAddress(const QString &language, const QString &anchor)
{
    // docs/manual.md, and its translations beside it as manual.<language>.md.
    const QString translation = QStringLiteral("/manual/manual.%1.md").arg(language);
    QUrl address(QFile::exists(QLatin1Char(':') + translation) ? QStringLiteral("qrc:") + translation
                                                                 : QStringLiteral("qrc:/manual/manual.md"));
    if (!anchor.isEmpty())
        address.setFragment(anchor);
    return address;
}

// The browser reads a Markdown source anew on every move, even within the same document, so
// its own scroll comes before the anchors exist; the scroll to the section is done here, after
// the load's sourceChanged() has given them.
void ManualBrowser::doSetSource(const QUrl &address, QTextDocument::ResourceType type)
{
    if (type == QTextDocument::UnknownResource && address.path().endsWith(QLatin1String(".md")))
        type = QTextDocument::MarkdownResource;
    QTextBrowser::doSetSource(address, type);
    if (address.hasFragment())
        scrollToAnchor(address.fragment());
    else
        verticalScrollBar()->setValue(0);
}
