// trakeye-manual-html: the build's tool that turns the Markdown manual into the HTML page
// installed under share/doc, through the same document the help window shows. It fails when a
// link inside the manual leads to no heading, so a broken link stops the build.
// Usage: trakeye-manual-html MANUAL.md OUTPUT.html

#include "manualdocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: trakeye-manual-html MANUAL.md OUTPUT.html\n");
        return 2;
    }
    QFile input(arguments[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trakeye-manual-html: %s: %s\n", qPrintable(arguments[1]), qPrintable(input.errorString()));
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(input.readAll()));
    manual::addHeadingAnchors(&document);
    const QStringList dangling = manual::danglingLinks(&document);
    if (!dangling.isEmpty()) {
        std::fprintf(stderr, "trakeye-manual-html: %s: links to no heading: %s\n", qPrintable(arguments[1]),
                     qPrintable(dangling.join(QStringLiteral(", "))));
        return 1;
    }
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("TrakeyeGUI manual"));

    QSaveFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(document.toHtml().toUtf8()) < 0 || !output.commit()) {
        std::fprintf(stderr, "trakeye-manual-html: %s: %s\n", qPrintable(arguments[2]), qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
