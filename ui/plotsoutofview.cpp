#include "plotsoutofview.h"

#include <QCoreApplication>
#include <QEvent>
#include <qcustomplot.h>

void dropDrawingsOutOfView(QWidget *window)
{
    for (QCustomPlot *plot : window->findChildren<QCustomPlot *>()) {
        // A widget not yet shown still has its first resize to come; one shown before was drawn.
        if (!plot->isVisible() && plot->testAttribute(Qt::WA_PendingResizeEvent))
            QCoreApplication::removePostedEvents(plot, QEvent::MetaCall);
    }
}
