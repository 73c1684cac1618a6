#ifndef HELPWINDOW_H
#define HELPWINDOW_H

// The manual's window: the Markdown manual from the program's resources in a text browser, with
// Back, Forward and Contents, and a search field that marks every match and steps through them
// (Enter the next, Shift+Enter the previous). One window serves the whole program; showSection()
// brings it up at a heading's anchor (manualsections.h has the pages').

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
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows, raises and activates the window at the section of the anchor (the start for none).
    void showSection(const QString &anchor = QString());

    QTextBrowser *browser() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Step { FromHere, Next, Previous };
    void search(Step step);

    ManualBrowser *manualBrowser;
    QLineEdit *searchField;
    QLabel *searchStatus;
    QToolButton *backButton;
    QToolButton *forwardButton;
    QToolButton *contentsButton;
};

#endif // HELPWINDOW_H
