#include "rememberedcameras.h"

#include "appsettings.h"
#include "portaddress.h"

namespace {
const QString key = QStringLiteral("connection/networkCameras");
}

namespace rememberedcameras {

QStringList addresses()
{
    QStringList valid;
    // The file may have been edited by hand: only well-formed addresses come out.
    const QStringList stored = newAppSettings()->value(key).toStringList();
    for (const QString &url : stored) {
        if (parseNetworkAddress(url) && !valid.contains(url))
            valid.append(url);
    }
    return valid.mid(0, kept);
}

void remember(const QString &url)
{
    if (!parseNetworkAddress(url))
        return;
    QStringList list = addresses();
    list.removeAll(url);
    list.prepend(url);
    newAppSettings()->setValue(key, list.mid(0, kept));
}

} // namespace rememberedcameras
