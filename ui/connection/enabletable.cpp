// The enable table: the rows and how they are applied to the widget tree.

#include "enabletable.h"

#include <QAction>
#include <QWidget>

void EnableTable::add(QWidget *widget, States when, Busy busy)
{
    widgets.append({widget, when, busy});
}

void EnableTable::add(QAction *action, States when, Busy busy)
{
    actions.append({action, when, busy});
}

bool EnableTable::on(States when, Busy needsFree, State state, bool busy)
{
    return (when & of(state)) != 0 && !(needsFree == Busy::MustBeFree && busy);
}

const EnableTable::WidgetRow *EnableTable::rowOf(const QWidget *widget) const
{
    for (const WidgetRow &row : widgets)
        if (row.widget == widget)
            return &row;
    return nullptr;
}

bool EnableTable::allows(const QObject *control, State state, bool busy) const
{
    for (const ActionRow &row : actions)
        if (row.action == control)
            return on(row.when, row.busy, state, busy);
    for (const WidgetRow &row : widgets)
        if (row.widget == control)
            return on(row.when, row.busy, state, busy);
    return true;
}

void EnableTable::apply(State state, bool busy)
{
    for (const ActionRow &row : std::as_const(actions))
        if (row.action)
            row.action->setEnabled(on(row.when, row.busy, state, busy));

    // Every widget on the way to a usable row must stay enabled.
    keptUsable.clear();
    for (const WidgetRow &row : std::as_const(widgets))
        if (row.widget && on(row.when, row.busy, state, busy))
            for (const QWidget *w = row.widget; w; w = w->parentWidget())
                keptUsable.insert(w);
    for (const WidgetRow &row : std::as_const(widgets)) {
        if (!row.widget)
            continue;
        bool insideRow = false; // an outer row's pass reaches this one
        for (const QWidget *w = row.widget->parentWidget(); w && !insideRow; w = w->parentWidget())
            insideRow = rowOf(w) != nullptr;
        if (!insideRow)
            settle(row.widget, true, state, busy);
    }
}

// `inherited`: whether the nearest row above says the widget is usable.
void EnableTable::settle(QWidget *widget, bool inherited, State state, bool busy)
{
    const WidgetRow *row = rowOf(widget);
    const bool usable = row ? on(row->when, row->busy, state, busy) : inherited;
    if (usable || keptUsable.contains(widget)) {
        if (row)
            widget->setEnabled(true);
        else if (disabledByTable.remove(widget))
            widget->setEnabled(true);
    } else {
        if (row) {
            widget->setEnabled(false);
        } else if (!widget->testAttribute(Qt::WA_ForceDisabled)) {
            widget->setEnabled(false);
            disabledByTable.insert(widget);
        }
        // What lies below follows the disabled widget; the parts the table disabled there
        // before come back when this one does.
        return;
    }
    const QObjectList children = widget->children();
    for (QObject *child : children)
        if (auto *childWidget = qobject_cast<QWidget *>(child); childWidget && !childWidget->isWindow())
            settle(childWidget, usable, state, busy);
}
