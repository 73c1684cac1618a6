/*
 * Joins base address and path, first dropping the base's trailing slashes.
 */
#include "helpaddress.h"

QUrl helpSiteAddress(const char *path)
{
    QString base = QStringLiteral(TRAKEYE_HELP_BASE_URL);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QString::fromLatin1(path));
}
