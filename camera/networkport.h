#pragma once
// NetworkPort: a camera on another machine, behind a serial-to-network server (ser2net, or any
// RFC 2217 server) at an rfc2217:// or socket:// address (portaddress.h).
//
// The connection goes out through libgensio (its "telnet(rfc2217)" and "tcp" gensios), which
// does the Telnet option negotiation and carries the line settings. One relay thread per open
// connection is the only one that touches gensio: it passes the bytes between the connection and
// one end of a local socket pair, whose other end is the descriptor SerialPort reads and writes,
// so a network camera is read, waited for and cancelled exactly as a local one. When the
// connection ends (the server stopped, the network gone), the relay closes its end and the port
// sees a hang-up. Nothing listens: the client only connects out.
//
// A speed change goes into the stream after every byte written before it, and waits for the
// server's confirmation. DTR and RTS are never asked for: the server of a pseudo-terminal or a
// board without modem lines never confirms them.

#include "portaddress.h"
#include "portdevice.h"

#include <memory>

class NetworkRelay;

class NetworkPort : public PortDevice
{
public:
    NetworkPort();
    ~NetworkPort() override;

    bool open(const QString &name, int32_t baud) override;
    void close() override;
    int descriptor() const override { return fd; }
    bool setBaudRate(int32_t baud) override;
    bool configureForCamera() override;
    bool carriesLineSettings() const override;
    int queuedOutput() const override;
    QString lostReason() const override;
    void interrupt() override;

    // How long the server has to accept the connection and to answer it or a speed change.
    static constexpr int answerTimeoutMs = 5000;

private:
    bool fail(PortOpenFailure kind, const QString &text);

    std::unique_ptr<NetworkRelay> relay;
    NetworkAddress address;
    int fd = -1;
};
