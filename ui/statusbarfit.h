#pragma once
// StatusBarFit: keeps the status bar's texts from widening the window. Every label in the bar,
// also one added later, may get narrower than its text: a text longer than the label's room is
// cut with an ellipsis, and the label's tool tip then shows it whole, before the label's own tool
// tip if it has one. A word-wrapped label is cut only when its lines do not fit its height. A
// label given a minimum width of its own, or kept whole, keeps it.

#include <QObject>

class QLabel;
class QStatusBar;

class StatusBarFit : public QObject
{
public:
    explicit StatusBarFit(QStatusBar *bar);

    // The label always shows its whole text (a short state the user reads at a glance): its text
    // sets its minimum width.
    static void keepWhole(QLabel *label);

    // Whether the label shows its text cut, and the tool tip it shows now.
    static bool isCut(const QLabel *label);
    static QString toolTipOf(const QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit(QObject *child);
};
