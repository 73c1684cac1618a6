#include "dialogtitlefit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
const char fitterName[] = "trakeye-dialog-title-fit";
const char widenedProperty[] = "trakeyeTitleWidth";
// The title bar's icon, its buttons and margins, as the common window managers draw them.
constexpr int frameRoom = 160;
} // namespace

void DialogTitleFit::install()
{
    if (qApp->findChild<DialogTitleFit *>(QLatin1String(fitterName), Qt::FindDirectChildrenOnly))
        return;
    auto *fitter = new DialogTitleFit(qApp);
    fitter->setObjectName(QLatin1String(fitterName));
    qApp->installEventFilter(fitter);
}

int DialogTitleFit::titleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + frameRoom;
}

// Seen before the dialog's own show handling: a message box fixes its size from its layout's
// minimum there, so it gets a spacer of the title's width; another dialog a minimum width.
void DialogTitleFit::widen(QDialog *dialog)
{
    const QString title = dialog->windowTitle();
    if (title.isEmpty())
        return;
    const int needed = titleWidth(title);
    if (dialog->property(widenedProperty).toInt() == needed)
        return;
    dialog->setProperty(widenedProperty, needed);
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                          grid->columnCount());
        return;
    }
    if (dialog->width() < needed)
        dialog->setMinimumWidth(needed); // the dialog's own show handling then centres it
}

bool DialogTitleFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow())
            widen(dialog);
    }
    return QObject::eventFilter(watched, event);
}
