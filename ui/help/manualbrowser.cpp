#include "manualbrowser.h"

#include "manualdocument.h"

#include <QScrollBar>

ManualBrowser::ManualBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenExternalLinks(true);
    // Back and Forward reload the document without doSetSource(); they restore the view's place.
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        if (manual::anchorNames(document()).isEmpty())
            manual::addHeadingAnchors(document());
    });
}

QUrl ManualBrowser::manualAddress(const QString &anchor)
{
    QUrl address(QStringLiteral("qrc:/manual/manual.md"));
    if (!anchor.isEmpty())
        address.setFragment(anchor);
    return address;
}

// The browser reads a Markdown source anew on every move, even within the same document, so
// the anchors are given after each load and the scroll to the section is done here.
void ManualBrowser::doSetSource(const QUrl &address, QTextDocument::ResourceType type)
{
    if (type == QTextDocument::UnknownResource && address.path().endsWith(QLatin1String(".md")))
        type = QTextDocument::MarkdownResource;
    QTextBrowser::doSetSource(address, type);
    if (manual::anchorNames(document()).isEmpty())
        manual::addHeadingAnchors(document());
    if (address.hasFragment())
        scrollToAnchor(address.fragment());
    else
        verticalScrollBar()->setValue(0);
}
