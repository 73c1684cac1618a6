// trakeye-manual-html: the build's tool that turns the Markdown manual into the HTML page
// installed under share/doc, through the same document the help window shows. It fails when a
// link inside the manual leads to no heading, so a broken link stops the build. Given the English
// manual as ORIGINAL, the manual is its translation and must have the same sections (as many
// headings, each at the level of the original's in the same place): the help window finds a
// page's section in a translation by its place.
// Usage: trakeye-manual-html MANUAL.md OUTPUT.html [ORIGINAL.md]

#include "manualdocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

namespace {
// The Markdown file as a document with its headings' anchors; false (and a message) when unread.
bool readManual(const QString &path, QTextDocument *document)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trakeye-manual-html: %s: %s\n", qPrintable(path), qPrintable(input.errorString()));
        return false;
    }
    document->setMarkdown(QString::fromUtf8(input.readAll()));
    manual::addHeadingAnchors(document);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4) {
        std::fprintf(stderr, "usage: trakeye-manual-html MANUAL.md OUTPUT.html [ORIGINAL.md]\n");
        return 2;
    }
    QTextDocument document;
    if (!readManual(arguments[1], &document))
        return 1;
    const QStringList dangling = manual::danglingLinks(&document);
    if (!dangling.isEmpty()) {
        std::fprintf(stderr, "trakeye-manual-html: %s: links to no heading: %s\n", qPrintable(arguments[1]),
                     qPrintable(dangling.join(QStringLiteral(", "))));
        return 1;
    }
    if (arguments.size() == 4) {
        QTextDocument original;
        if (!readManual(arguments[3], &original))
            return 1;
        const QString difference = manual::sectionDifference(&original, &document);
        if (!difference.isEmpty()) {
            std::fprintf(stderr,
                         "trakeye-manual-html: %s does not have the sections of %s: %s. Every section of the "
                         "English manual has its translation in the same place.\n",
                         qPrintable(arguments[1]), qPrintable(arguments[3]), qPrintable(difference));
            return 1;
        }
    }
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("TrakeyeGUI manual"));

    QSaveFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(document.toHtml().toUtf8()) < 0 || !output.commit()) {
        std::fprintf(stderr, "trakeye-manual-html: %s: %s\n", qPrintable(arguments[2]), qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
