#include "helpwindow.h"

#include "manualbrowser.h"
#include "manualdocument.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent)
    : HelpWindow(tr("en", "The code of the window's language: the help window shows the manual translated into it "
                          "(docs/manual.<code>.md) where there is one"),
                 parent)
{
}

HelpWindow::HelpWindow(const QString &language, QWidget *parent)
    : QWidget(parent, Qt::Window),
      language(language),
      manualBrowser(new ManualBrowser),
      searchField(new QLineEdit),
      searchStatus(new QLabel),
      backButton(new QToolButton),
      forwardButton(new QToolButton),
      contentsButton(new QToolButton)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("TrakeyeGUI Manual"));
    resize(780, 680);

    manualBrowser->setObjectName(QStringLiteral("manualBrowser"));
    searchField->setObjectName(QStringLiteral("manualSearchField"));
    searchStatus->setObjectName(QStringLiteral("manualSearchStatus"));
    backButton->setObjectName(QStringLiteral("manualBackButton"));
    forwardButton->setObjectName(QStringLiteral("manualForwardButton"));
    contentsButton->setObjectName(QStringLiteral("manualContentsButton"));

    const struct {
        QToolButton *button;
        QString text;
        QStyle::StandardPixmap icon;
        QKeySequence keys;
    } buttons[] = {
        {backButton, tr("Back"), QStyle::SP_ArrowBack, QKeySequence::Back},
        {forwardButton, tr("Forward"), QStyle::SP_ArrowForward, QKeySequence::Forward},
        {contentsButton, tr("Contents"), QStyle::SP_DirHomeIcon, QKeySequence()},
    };
    for (const auto &entry : buttons) {
        auto *action = new QAction(style()->standardIcon(entry.icon), entry.text, this);
        action->setShortcut(entry.keys);
        if (!entry.keys.isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(entry.text, entry.keys.toString(QKeySequence::NativeText)));
        entry.button->setDefaultAction(action);
        entry.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        addAction(action);
    }
    backButton->defaultAction()->setEnabled(false);
    forwardButton->defaultAction()->setEnabled(false);

    searchField->setPlaceholderText(tr("Search the manual"));
    searchField->setClearButtonEnabled(true);
    searchField->installEventFilter(this);
    auto *findAction = new QAction(this);
    findAction->setShortcut(QKeySequence::Find);
    addAction(findAction);

    auto *bar = new QHBoxLayout;
    bar->addWidget(backButton);
    bar->addWidget(forwardButton);
    bar->addWidget(contentsButton);
    bar->addStretch(1);
    bar->addWidget(searchStatus);
    bar->addWidget(searchField, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(manualBrowser, 1);

    connect(backButton->defaultAction(), &QAction::triggered, manualBrowser, &QTextBrowser::backward);
    connect(forwardButton->defaultAction(), &QAction::triggered, manualBrowser, &QTextBrowser::forward);
    connect(contentsButton->defaultAction(), &QAction::triggered, this, [this] { showSection(); });
    connect(manualBrowser, &QTextBrowser::backwardAvailable, backButton->defaultAction(), &QAction::setEnabled);
    connect(manualBrowser, &QTextBrowser::forwardAvailable, forwardButton->defaultAction(), &QAction::setEnabled);
    connect(findAction, &QAction::triggered, this, [this] {
        searchField->setFocus(Qt::ShortcutFocusReason);
        searchField->selectAll();
    });
    connect(searchField, &QLineEdit::textChanged, this, [this] { search(Step::FromHere); });
    // A move reads the manual anew: the marks of the old search go; Enter searches from the view.
    connect(manualBrowser, &QTextBrowser::sourceChanged, this, [this] {
        manualBrowser->setExtraSelections({});
        searchStatus->clear();
    });
}

QTextBrowser *HelpWindow::browser() const
{
    return manualBrowser;
}

void HelpWindow::showSection(const QString &anchor)
{
    show();
    raise();
    activateWindow();
    const QString shown = shownAnchor(anchor);
    const QUrl address = ManualBrowser::manualAddress(language, shown);
    if (manualBrowser->source() != address)
        manualBrowser->setSource(address, QTextDocument::MarkdownResource);
    else if (shown.isEmpty()) // the same address again still goes back to its section
        manualBrowser->verticalScrollBar()->setValue(0);
    else
        manualBrowser->scrollToAnchor(shown);
}

namespace {
QStringList sectionAnchors(const QUrl &manualAddress)
{
    QFile file(QLatin1Char(':') + manualAddress.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(file.readAll()));
    manual::addHeadingAnchors(&document);
    return manual::anchorNames(&document);
}
} // namespace

QString HelpWindow::shownAnchor(const QString &anchor)
{
    const QUrl english = ManualBrowser::manualAddress(QStringLiteral("en"));
    const QUrl shown = ManualBrowser::manualAddress(language);
    if (anchor.isEmpty() || shown == english)
        return anchor;
    if (englishAnchors.isEmpty()) {
        englishAnchors = sectionAnchors(english);
        translatedAnchors = sectionAnchors(shown);
    }
    // The build checks that both manuals have the same sections in the same order.
    const qsizetype index = englishAnchors.indexOf(anchor);
    return index < 0 ? QString() : translatedAnchors.value(index);
}

// Enter in the search field finds the next match, Shift+Enter the previous one.
bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key, Key_Enter the keypad's.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            search(key->modifiers() & Qt::ShiftModifier ? Step::Previous : Step::Next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Marks every match of the search text and selects one: from the current match on while the text
// is typed (so the selection grows with it), the one after or before it when stepping, wrapping
// round at either end.
void HelpWindow::search(Step step)
{
    const QString text = searchField->text();
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument *document = manualBrowser->document();
    if (!text.isEmpty()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(255, 236, 140));
        // Each search resumes after the previous match's selection, so matches do not overlap:
        // "aa" in "aaaa" gives two. No find flags are passed, so case is ignored.
        for (QTextCursor found = document->find(text); !found.isNull(); found = document->find(text, found)) {
            mark.cursor = found;
            marks << mark;
        }
    }
    // The browser's cursor is left alone here, so once a mistyped letter is deleted the search
    // goes on from the same match.
    if (marks.isEmpty()) {
        manualBrowser->setExtraSelections(marks);
        searchStatus->setText(text.isEmpty() ? QString() : tr("Not found"));
        return;
    }

    // From the current match, or from the top of the view when there is none (after a link).
    const QTextCursor current = manualBrowser->textCursor();
    // The start of the selection is used because the cursor's position is at the match's end, and
    // a longer text must still match at the same start.
    const int here = current.hasSelection() ? current.selectionStart()
                                            : manualBrowser->cursorForPosition(QPoint(0, 0)).position();
    // With matches at 10, 50 and 90 and the one at 50 current, Next looks from 51 and takes 90, a
    // further Next finds nothing from 91 and wraps to 10. Previous needs no shift, as its test is
    // strictly less than 50 and takes 10. FromHere stays at 50.
    const int from = step == Step::Next ? here + 1 : here;
    int index = -1;
    if (step == Step::Previous) {
        for (int i = marks.size() - 1; i >= 0 && index < 0; --i)
            if (marks[i].cursor.selectionStart() < from)
                index = i;
        if (index < 0)
            index = marks.size() - 1;
    } else {
        for (int i = 0; i < marks.size() && index < 0; ++i)
            if (marks[i].cursor.selectionStart() >= from)
                index = i;
        if (index < 0)
            index = 0;
    }
    // The colour must change before the list is handed over, since the browser keeps its own copy.
    marks[index].format.setBackground(QColor(255, 160, 60));
    manualBrowser->setExtraSelections(marks);
    // This selection is what the next call reads as the current match.
    manualBrowser->setTextCursor(marks[index].cursor);
    manualBrowser->ensureCursorVisible();
    searchStatus->setText(tr("%1 of %2").arg(index + 1).arg(marks.size()));
}
