#include "networkprobe.h"

#include "portaddress.h"

#include <QTcpSocket>

NetworkProbe::NetworkProbe(QObject *parent) : QObject(parent), socket(new QTcpSocket(this))
{
    connect(socket, &QTcpSocket::connected, this, [this] { finished(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { finished(false); });
}

bool NetworkProbe::present(const QString &url)
{
    if (url != lastUrl) {
        lastUrl = url;
        lastReached = false;
    }
    if (probing.isEmpty()) {
        if (const std::optional<NetworkAddress> address = parseNetworkAddress(url)) {
            probing = url;
            socket->connectToHost(address->host, address->port);
        }
    }
    return lastReached;
}

void NetworkProbe::finished(bool reached)
{
    if (probing.isEmpty())
        return;
    if (probing == lastUrl)
        lastReached = reached;
    probing.clear();
    socket->abort();
}
