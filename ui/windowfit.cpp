#include "windowfit.h"

QSize firstWindowSize(QSize current, QSize wanted, QSize available)
{
    const QSize size = current.expandedTo(wanted);
    if (available.isEmpty())
        return size;
    return size.boundedTo(available - windowFrame);
}
