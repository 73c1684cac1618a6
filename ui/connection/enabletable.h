#pragma once
// EnableTable: when each control of the window may be used, as a table of rows. A row names a
// control (a widget or an action), the session states in which it is enabled and whether it
// also waits for the runner to be free. The window applies the table whenever the session's
// state or the runner's busy state changes; nothing else enables or disables a control that has
// a row, and no code reads a control's enabled state to learn the program's state.
//
// Rows nest: a row inside another row's widget overrides it for its own widget. A page whose row
// says "connected" can so hold a control usable without a camera (the row `offline`): while the
// page's rule is off, the page stays enabled and the table disables instead every other part of
// it that holds no usable control, and gives them back when the page's rule is on again. A page
// that enables and disables a widget for reasons of its own (a Stop button) keeps that widget out
// of the table and out of the groups that hold a usable-offline control.

#include "camerasession.h"

#include <QList>
#include <QPointer>
#include <QSet>

class QAction;
class QWidget;

class EnableTable
{
public:
    using State = CameraSession::State;
    using States = unsigned;

    static constexpr States of(State state) { return 1u << unsigned(state); }
    static constexpr States connected = (1u << unsigned(State::Open)) | (1u << unsigned(State::Asleep));
    static constexpr States replaying = 1u << unsigned(State::Replaying);
    static constexpr States offline = ~0u; // in every state: the control needs no camera

    enum class Busy { Ignored, MustBeFree };

    void add(QWidget *widget, States when, Busy busy = Busy::Ignored);
    void add(QAction *action, States when, Busy busy = Busy::Ignored);

    // Every row's control enabled or disabled for `state` and `busy`.
    void apply(State state, bool busy);

    // Whether a control with a row is usable in `state` (for a row's own tests of the table).
    bool allows(const QObject *control, State state, bool busy) const;

private:
    struct WidgetRow {
        QPointer<QWidget> widget;
        States when;
        Busy busy;
    };
    struct ActionRow {
        QPointer<QAction> action;
        States when;
        Busy busy;
    };
    static bool on(States when, Busy needsFree, State state, bool busy);
    const WidgetRow *rowOf(const QWidget *widget) const;
    void settle(QWidget *widget, bool inherited, State state, bool busy);

    QList<WidgetRow> widgets;
    QList<ActionRow> actions;
    QSet<const QWidget *> keptUsable;    // the widgets that hold a usable row, during apply()
    QSet<QWidget *> disabledByTable;     // the parts disabled around a usable control
};
