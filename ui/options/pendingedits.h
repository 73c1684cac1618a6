#pragma once
// PendingEdits: shows which value settings of the Options page hold an edit the camera has not
// been sent. While a slider, dial or spin box differs from the value the camera last accepted,
// its Apply button is marked (bold text) until Apply or Reset brings the two together again;
// Enter in one of the spin boxes presses that Apply button.

#include <QObject>

#include <deque>

class QAbstractButton;
struct RememberedValues;

class PendingEdits : public QObject
{
    Q_OBJECT

public:
    explicit PendingEdits(QObject *parent = nullptr);

    // Watches every group of `values` that has an Apply button.
    void watch(const std::deque<RememberedValues> &values);
    // Marks each Apply button by its group's state now. The controls' changes call it; so must
    // whatever changes the remembered values (a command's end, the control reset).
    void refresh();

    static bool isMarked(const QAbstractButton *apply);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<const RememberedValues *> groups;
};
