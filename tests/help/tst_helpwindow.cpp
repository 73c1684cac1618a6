// The help window on the real manuals: it opens at each page's section in English and in German
// (and in English for a language the manual is not translated into), Back and Forward return
// along the way, a click on a link of the contents goes to its section, every link inside either
// manual leads to a heading, and the search marks and steps through matches. The anchors of the
// headings and the checks for dangling links and for a translation's sections are tried on small
// documents of their own.

#include "helpwindow.h"
#include "manualdocument.h"
#include "manualsections.h"
#include "screenshot.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// The heading block that carries the anchor (an invalid block for none).
QTextBlock headingBlock(const QTextDocument *document, const QString &anchor)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block;
    return QTextBlock();
}

// Where the browser's view must start to show the heading at its top.
int headingTop(QTextBrowser *browser, const QTextBlock &block)
{
    const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(block);
    return qRound(rect.top() + block.layout()->lineAt(0).y());
}

// The view shows the section at its top, or as far down as it goes when the section is near the end.
bool showsSection(QTextBrowser *browser, const QString &anchor)
{
    const QTextBlock block = headingBlock(browser->document(), anchor);
    if (!block.isValid())
        return false;
    const QScrollBar *bar = browser->verticalScrollBar();
    const int top = headingTop(browser, block);
    return std::abs(bar->value() - top) <= 2 || (bar->value() == bar->maximum() && top >= bar->value());
}

bool showsStart(QTextBrowser *browser)
{
    return browser->verticalScrollBar()->value() == 0;
}

} // namespace

class HelpWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void opensAtPageSection_data();
    void opensAtPageSection();
    void backAndForwardAlongSections();
    void clickOnContentsLinkGoesToSection();
    void everyInternalLinkLeadsToHeading();
    void everyInternalLinkLeadsToHeading_data();
    void headingAnchors_data();
    void headingAnchors();
    void danglingLinksAreFound();
    void translationSections_data();
    void translationSections();
    void searchStepsThroughMatches();
    void searchReportsNoMatch();
};

void HelpWindowTest::opensAtPageSection_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Viewing") << "en" << "Viewing" << "The Viewing page";
    QTest::newRow("Tracking") << "en" << "Tracking" << "The Tracking page";
    QTest::newRow("Options") << "en" << "Options" << "The Options page";
    QTest::newRow("Disk") << "en" << "Disk" << "The Disk page";
    QTest::newRow("German Viewing") << "de" << "Viewing" << "Die Seite Ansicht";
    QTest::newRow("German Tracking") << "de" << "Tracking" << "Die Seite Verfolgung";
    QTest::newRow("German Options") << "de" << "Options" << "Die Seite Optionen";
    QTest::newRow("German Disk") << "de" << "Disk" << "Die Seite Karte";
    QTest::newRow("untranslated language") << "fr" << "Tracking" << "The Tracking page";
}

// F1's section of each page: a fresh window opens the manual scrolled to the page's heading, in
// the manual of its language.
void HelpWindowTest::opensAtPageSection()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    HelpWindow window(language);
    const QString anchor = manual::sectionOfPage(page);
    QVERIFY(!anchor.isEmpty());
    window.showSection(anchor);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextBrowser *browser = window.browser();
    const QString shown = window.shownAnchor(anchor);
    const QTextBlock block = headingBlock(browser->document(), shown);
    QVERIFY2(block.isValid(), qPrintable(shown));
    QCOMPARE(block.text(), heading);
    QVERIFY(block.blockFormat().headingLevel() > 0);
    QTRY_VERIFY(showsSection(browser, shown));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    // For a look by eye: the window at each page's section.
    saveScreenshot(&window, QStringLiteral("help-%1-%2").arg(language, page));
}

// One window through the start and every page's section, then Back to the start and Forward again.
void HelpWindowTest::backAndForwardAlongSections()
{
    HelpWindow window;
    window.showSection();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextBrowser *browser = window.browser();
    QTRY_VERIFY(showsStart(browser));
    auto *back = window.findChild<QToolButton *>(QStringLiteral("manualBackButton"));
    auto *forward = window.findChild<QToolButton *>(QStringLiteral("manualForwardButton"));
    auto *contents = window.findChild<QToolButton *>(QStringLiteral("manualContentsButton"));
    QVERIFY(back && forward && contents);
    QVERIFY(!back->isEnabled());

    QStringList anchors;
    for (const manual::PageSection &entry : manual::pageSections) {
        anchors << QString::fromLatin1(entry.anchor);
        window.showSection(anchors.last());
        QTRY_VERIFY2(showsSection(browser, anchors.last()), entry.anchor);
    }
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    for (int i = anchors.size() - 2; i >= 0; --i) {
        back->click();
        QTRY_VERIFY2(showsSection(browser, anchors[i]), qPrintable(anchors[i]));
    }
    back->click();
    QTRY_VERIFY(showsStart(browser));
    QVERIFY(!back->isEnabled());
    forward->click();
    QTRY_VERIFY(showsSection(browser, anchors.first()));

    // The same section asked for again, after scrolling away, is shown again; so is the start.
    browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
    window.showSection(anchors.first());
    QTRY_VERIFY(showsSection(browser, anchors.first()));
    contents->click();
    QTRY_VERIFY(showsStart(browser));
}

// A click on "The Disk page" in the contents list, as a user makes it.
void HelpWindowTest::clickOnContentsLinkGoesToSection()
{
    HelpWindow window;
    window.showSection();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextBrowser *browser = window.browser();
    QTextCursor link;
    for (QTextBlock block = browser->document()->begin(); block.isValid() && link.isNull(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QLatin1String("#the-disk-page")) {
                link = QTextCursor(browser->document());
                link.setPosition(it.fragment().position() + 1);
                break;
            }
    QVERIFY(!link.isNull());
    browser->setTextCursor(link);
    browser->ensureCursorVisible();
    const QPoint where = browser->cursorRect(link).center();
    QCOMPARE(browser->anchorAt(where), QStringLiteral("#the-disk-page"));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTRY_VERIFY(showsSection(browser, QStringLiteral("the-disk-page")));
    QCOMPARE(browser->source().fragment(), QStringLiteral("the-disk-page"));
}

void HelpWindowTest::everyInternalLinkLeadsToHeading_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("contents"); // the heading of the list of sections
    QTest::newRow("English") << "en" << "Contents";
    QTest::newRow("German") << "de" << "Inhalt";
}

// Every link of the manual: one inside it leads to a heading and the browser goes there; any
// other is a web address, which the desktop opens.
void HelpWindowTest::everyInternalLinkLeadsToHeading()
{
    QFETCH(QString, language);
    QFETCH(QString, contents);
    HelpWindow window(language);
    window.showSection();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextBrowser *browser = window.browser();
    QVERIFY(browser->source().path().endsWith(language == QLatin1String("en") ? "/manual.md" : "/manual.de.md"));
    const QStringList links = manual::links(browser->document());
    QVERIFY(links.size() > 10);
    QVERIFY2(manual::danglingLinks(browser->document()).isEmpty(),
             qPrintable(manual::danglingLinks(browser->document()).join(' ')));
    for (const QString &href : links) {
        if (!href.startsWith('#')) {
            QVERIFY2(QUrl(href).scheme().startsWith(QLatin1String("http")), qPrintable(href));
            continue;
        }
        browser->setSource(browser->source().resolved(QUrl(href)));
        QTRY_VERIFY2(showsSection(browser, href.mid(1)), qPrintable(href));
    }
    // The contents list names every section of the manual.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 2 && block.text() != contents)
            QVERIFY2(links.contains('#' + manual::headingAnchor(block.text())), qPrintable(block.text()));
}

void HelpWindowTest::headingAnchors_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("anchors");
    QTest::newRow("words") << "# Frames and selection\n" << QStringList{"frames-and-selection"};
    QTest::newRow("punctuation dropped")
        << "## Save As… (Ctrl+Shift+S): the card's files\n" << QStringList{"save-as-ctrlshifts-the-cards-files"};
    QTest::newRow("hyphens and underscores kept") << "### trakeye-sim and my_file\n"
                                                  << QStringList{"trakeye-sim-and-my_file"};
    QTest::newRow("letters beyond ASCII") << "## Über die Kamera\n" << QStringList{"über-die-kamera"};
    QTest::newRow("repeated headings numbered")
        << "# Notes\ntext\n## Notes\n### Notes\n" << QStringList{"notes", "notes-1", "notes-2"};
    QTest::newRow("no anchor on plain text or bold") << "Just **text**\n\n# Head\n" << QStringList{"head"};
}

void HelpWindowTest::headingAnchors()
{
    QFETCH(QString, markdown);
    QFETCH(QStringList, anchors);
    QTextDocument document;
    document.setMarkdown(markdown);
    manual::addHeadingAnchors(&document);
    QCOMPARE(manual::anchorNames(&document), anchors);
    // The HTML export keeps them as named anchors, for the page installed under share/doc.
    const QString html = document.toHtml();
    for (const QString &anchor : anchors)
        QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(html));
}

void HelpWindowTest::danglingLinksAreFound()
{
    QTextDocument document;
    document.setMarkdown(QStringLiteral("# One\nSee [two](#two), [one](#one), [**three**](#three) "
                                        "and [the site](https://example.org/).\n## Two\n"));
    manual::addHeadingAnchors(&document);
    QCOMPARE(manual::links(&document),
             (QStringList{"#two", "#one", "#three", "https://example.org/"}));
    QCOMPARE(manual::danglingLinks(&document), QStringList{"#three"});
}

void HelpWindowTest::translationSections_data()
{
    const QString original = QStringLiteral("# Manual\n## One\ntext\n### Deeper\n## Two\n");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("difference"); // empty: the same sections
    QTest::addColumn<QString>("original");
    QTest::newRow("same sections") << "# Handbuch\n## Eins\nText\n### Tiefer\n## Zwei\n" << QString() << original;
    QTest::newRow("section missing")
        << "# Handbuch\n## Eins\n## Zwei\n"
        << "section 3: \"### Deeper\" (level 3) in the original, \"## Zwei\" (level 2) in the translation" << original;
    QTest::newRow("last section missing")
        << "# Handbuch\n## Eins\n### Tiefer\n"
        << "section 4: \"## Two\" (level 2) in the original, nothing in the translation" << original;
    QTest::newRow("section added")
        << "# Handbuch\n## Eins\n### Tiefer\n## Zwei\n## Drei\n"
        << "section 5: nothing in the original, \"## Drei\" (level 2) in the translation" << original;
    QTest::newRow("level differs")
        << "# Handbuch\n## Eins\n## Tiefer\n## Zwei\n"
        << "section 3: \"### Deeper\" (level 3) in the original, \"## Tiefer\" (level 2) in the translation" << original;
}

// A translation has the original's sections: as many headings, each at the original's level.
void HelpWindowTest::translationSections()
{
    QFETCH(QString, translation);
    QFETCH(QString, difference);
    QFETCH(QString, original);
    QTextDocument english, translated;
    english.setMarkdown(original);
    translated.setMarkdown(translation);
    QCOMPARE(manual::sectionDifference(&english, &translated), difference);
}

// Typing marks the first match from the top; Enter steps forward, Shift+Enter back, both wrapping.
void HelpWindowTest::searchStepsThroughMatches()
{
    HelpWindow window;
    window.showSection();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextBrowser *browser = window.browser();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("manualSearchField"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("manualSearchStatus"));
    QVERIFY(field && status);

    const QString word = QStringLiteral("dialout");
    int count = 0;
    for (QTextCursor found = browser->document()->find(word); !found.isNull();
         found = browser->document()->find(word, found))
        ++count;
    QVERIFY(count >= 2);

    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("DIALOUT"));
    QCOMPARE(status->text(), QStringLiteral("1 of %1").arg(count));
    QCOMPARE(browser->textCursor().selectedText().toLower(), word);
    QCOMPARE(browser->extraSelections().size(), count);
    const int first = browser->textCursor().selectionStart();
    const QRect shown = browser->viewport()->rect();
    QVERIFY(shown.contains(browser->cursorRect().center()));

    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("2 of %1").arg(count));
    QVERIFY(browser->textCursor().selectionStart() > first);
    QVERIFY(shown.contains(browser->cursorRect().center()));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(status->text(), QStringLiteral("1 of %1").arg(count));
    QCOMPARE(browser->textCursor().selectionStart(), first);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(status->text(), QStringLiteral("%1 of %1").arg(count));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status->text(), QStringLiteral("1 of %1").arg(count));
    QCOMPARE(browser->textCursor().selectionStart(), first);
}

void HelpWindowTest::searchReportsNoMatch()
{
    HelpWindow window;
    window.showSection();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("manualSearchField"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("manualSearchStatus"));
    QTest::keyClicks(field, QStringLiteral("zebra crossing"));
    QCOMPARE(status->text(), QStringLiteral("Not found"));
    QVERIFY(window.browser()->extraSelections().isEmpty());
    field->clear();
    QCOMPARE(status->text(), QString());
}

QTEST_MAIN(HelpWindowTest)
#include "tst_helpwindow.moc"
