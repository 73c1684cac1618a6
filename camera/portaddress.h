#pragma once
// The port names of cameras on other machines, as URLs in pyserial's forms:
//   rfc2217://HOST:PORT  a Telnet Com Port Control (RFC 2217) server: the line speed and
//                        settings travel with the bytes;
//   socket://HOST:PORT   a raw TCP byte stream: the server fixes the line settings.
// HOST is a DNS name, an IPv4 address or an IPv6 address in brackets; PORT is 1 to 65535. Nothing
// else is taken (no user, path, query or option), so a typed address is only ever a host and a
// port.

#include <QString>

#include <optional>

struct NetworkAddress {
    enum class Protocol { Rfc2217, RawTcp };
    Protocol protocol = Protocol::Rfc2217;
    QString host; // without brackets
    quint16 port = 0;

    QString url() const;      // "rfc2217://robot:4000"
    QString hostPort() const; // "robot:4000", "[::1]:4000"
};

// Whether a port name is meant as a URL ("scheme://..."), well-formed or not.
bool isNetworkPortName(const QString &name);
// The address of a URL port name; nothing, with the reason in `why`, when it is not one of the
// two forms above.
std::optional<NetworkAddress> parseNetworkAddress(const QString &name, QString *why = nullptr);
