#include "pendingedits.h"

#include "settingstable.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSpinBox>

namespace {
const char pendingProperty[] = "pendingEdit";

// A page that scrolls sideways in a narrow window scrolls the Apply just marked into view, so the
// user sees where the edit is applied.
void showInScrollArea(QWidget *apply)
{
    for (QWidget *parent = apply->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            if (area->widget() && area->widget()->isAncestorOf(apply))
                area->ensureWidgetVisible(apply, 8, 8);
            return;
        }
}
} // namespace

PendingEdits::PendingEdits(QObject *parent) : QObject(parent)
{
}

void PendingEdits::watch(const std::deque<RememberedValues> &values)
{
    for (const RememberedValues &group : values) {
        if (!group.apply)
            continue;
        groups.push_back(&group);
        for (const ValueControl &control : group.controls) {
            if (QSpinBox *box = control.box()) {
                connect(box, &QSpinBox::valueChanged, this, &PendingEdits::refresh);
                box->setProperty("applyButton", QVariant::fromValue<QObject *>(group.apply));
                box->installEventFilter(this);
            } else {
                connect(control.dial(), &QAbstractSlider::valueChanged, this, &PendingEdits::refresh);
            }
        }
    }
    // No signal has arrived yet, so the first marks are set here.
    refresh();
}

void PendingEdits::refresh()
{
    for (const RememberedValues *group : groups) {
        bool pending = false;
        for (size_t i = 0; i < group->controls.size(); ++i)
            pending = pending || group->controls[i].value() != *group->remembered[i];
        if (isMarked(group->apply) == pending)
            continue;
        group->apply->setProperty(pendingProperty, pending);
        QFont font = group->apply->font();
        font.setBold(pending);
        group->apply->setFont(font);
        if (pending && group->apply->isVisible())
            showInScrollArea(group->apply);
    }
}

bool PendingEdits::isMarked(const QAbstractButton *apply)
{
    // A property not yet set reads as false.
    return apply->property(pendingProperty).toBool();
}

bool PendingEdits::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto *box = qobject_cast<QSpinBox *>(watched);
    auto *apply = qobject_cast<QAbstractButton *>(watched->property("applyButton").value<QObject *>());
    if (!box || !apply)
        return false;
    box->interpretText(); // what was typed becomes the value first
    if (apply->isEnabled())
        apply->click();
    return true;
}
