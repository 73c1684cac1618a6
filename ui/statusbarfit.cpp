#include "statusbarfit.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolTip>

namespace {
const char fittedProperty[] = "statusBarFit";

bool isPlainText(const QLabel *label)
{
    return label->textFormat() == Qt::PlainText
           || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}
} // namespace

StatusBarFit::StatusBarFit(QStatusBar *bar) : QObject(bar)
{
    bar->installEventFilter(this);
    for (QObject *child : bar->children())
        fit(child);
}

void StatusBarFit::fit(QObject *child)
{
    auto *label = qobject_cast<QLabel *>(child);
    if (!label || label->property(fittedProperty).isValid() || label->minimumWidth() > 0)
        return;
    label->setProperty(fittedProperty, true);
    label->setMinimumWidth(1); // below its text's width: the label's text no longer sets the bar's
    label->installEventFilter(this);
}

void StatusBarFit::keepWhole(QLabel *label)
{
    label->setProperty(fittedProperty, false);
}

bool StatusBarFit::isCut(const QLabel *label)
{
    if (!isPlainText(label) || !label->pixmap().isNull() || label->text().isEmpty())
        return false;
    const QRect room = label->contentsRect();
    if (label->wordWrap())
        return label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).height() > room.height();
    return label->fontMetrics().horizontalAdvance(label->text()) > room.width();
}

QString StatusBarFit::toolTipOf(const QLabel *label)
{
    if (!isCut(label))
        return label->toolTip();
    return label->toolTip().isEmpty() ? label->text() : label->text() + QLatin1Char('\n') + label->toolTip();
}

bool StatusBarFit::eventFilter(QObject *watched, QEvent *event)
{
    // A label made with the bar as its parent is whole only once polished.
    if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) && watched == parent()) {
        fit(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || !label->property(fittedProperty).toBool() || !isCut(label))
        return false;
    if (event->type() == QEvent::Paint) {
        QPainter painter(label);
        const QRect room = label->contentsRect();
        const QString shown = label->fontMetrics().elidedText(label->text(), Qt::ElideRight, room.width());
        label->style()->drawItemText(&painter, room, int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())),
                                     label->palette(), label->isEnabled(), shown, label->foregroundRole());
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), toolTipOf(label), label);
        return true;
    }
    return false;
}
