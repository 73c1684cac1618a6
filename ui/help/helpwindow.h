#ifndef HELPWINDOW_H
#define HELPWINDOW_H

// The manual's window: the Markdown manual from the program's resources in a text browser, with
// Back, Forward and Contents, and a search field that marks every match and steps through them
// (Enter the next, Shift+Enter the previous). One window serves the whole program; showSection()
// brings it up at a heading's anchor (manualsections.h has the pages'). The manual is the one in
// the window's language where it is translated (docs/manual.<language>.md, with the sections of
// docs/manual.md in the same order), so the sections are asked for by their English anchors.

#include <QTextDocument>
#include <QWidget>

class ManualBrowser;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The manual in the window's language, or in the given one ("en", "de").
    explicit HelpWindow(QWidget *parent = nullptr);
    explicit HelpWindow(const QString &language, QWidget *parent = nullptr);

    // Shows, raises and activates the window at the section of the English manual's anchor (the
    // start for none), in the manual it shows.
    void showSection(const QString &anchor = QString());
    // The anchor that section has in the manual shown.
    QString shownAnchor(const QString &anchor);

    QTextBrowser *browser() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Step { FromHere, Next, Previous };
    void search(Step step);

    QString language;
    QStringList englishAnchors, translatedAnchors; // by section, read when first asked for

    ManualBrowser *manualBrowser;
    QLineEdit *searchField;
    QLabel *searchStatus;
    QToolButton *backButton;
    QToolButton *forwardButton;
    QToolButton *contentsButton;
};

#endif // HELPWINDOW_H
