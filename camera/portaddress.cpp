#include "portaddress.h"

#include <QRegularExpression>

#include <arpa/inet.h>

namespace {
bool isHostName(const QString &host)
{
    // Letters, digits and hyphens in dot-separated labels of 1 to 63 characters.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

std::optional<NetworkAddress> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}
} // namespace

QString NetworkAddress::url() const
{
    return (protocol == Protocol::Rfc2217 ? QStringLiteral("rfc2217://") : QStringLiteral("socket://")) + hostPort();
}

QString NetworkAddress::hostPort() const
{
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

// A URL scheme and "://": a letter, then letters, digits, '+', '.' or '-'. Checked by hand: every
// open asks, and a regular expression would be compiled for it at every start of the tool.
bool isNetworkPortName(const QString &name)
{
    auto letter = [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); };
    const qsizetype size = name.size();
    if (size == 0 || !letter(name[0]))
        return false;
    qsizetype i = 1;
    while (i < size && (letter(name[i]) || (name[i] >= QLatin1Char('0') && name[i] <= QLatin1Char('9'))
                        || name[i] == QLatin1Char('+') || name[i] == QLatin1Char('.') || name[i] == QLatin1Char('-')))
        ++i;
    return QStringView(name).sliced(i).startsWith(QLatin1String("://"));
}

std::optional<NetworkAddress> parseNetworkAddress(const QString &name, QString *why)
{
    NetworkAddress address;
    QString rest;
    if (name.startsWith(QLatin1String("rfc2217://"))) {
        address.protocol = NetworkAddress::Protocol::Rfc2217;
        rest = name.mid(10);
    } else if (name.startsWith(QLatin1String("socket://"))) {
        address.protocol = NetworkAddress::Protocol::RawTcp;
        rest = name.mid(9);
    } else {
        return refuse(why, QStringLiteral("only rfc2217://HOST:PORT and socket://HOST:PORT are camera addresses"));
    }

    QString host;
    QString port;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":"))
            return refuse(why, QStringLiteral("an IPv6 address is written [ADDRESS]:PORT"));
        host = rest.mid(1, close - 1);
        port = rest.mid(close + 2);
        unsigned char ip[16];
        if (::inet_pton(AF_INET6, host.toLatin1().constData(), ip) != 1 || host.size() > 45)
            return refuse(why, QStringLiteral("\"%1\" is not an IPv6 address").arg(host));
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return refuse(why, QStringLiteral("the address has no port: write HOST:PORT"));
        host = rest.left(colon);
        port = rest.mid(colon + 1);
        if (!isHostName(host))
            return refuse(why, QStringLiteral("\"%1\" is not a host name or address").arg(host));
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int number = digits.match(port).hasMatch() ? port.toInt() : 0;
    if (number < 1 || number > 65535)
        return refuse(why, QStringLiteral("\"%1\" is not a port number from 1 to 65535").arg(port));
    address.host = host;
    address.port = quint16(number);
    return address;
}
