#pragma once
// SerialServer: a real ser2net for one test, in the foreground as the test's own child, listening
// on 127.0.0.1 only at a port no other test uses, in front of a pseudo-terminal (a virtual
// camera's), with a configuration file the test writes. Stopped with the test.

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SerialServer
{
public:
    enum class Protocol { Rfc2217, RawTcp };

    // `speed` is the device's line speed while no client has set one (all a raw TCP client gets).
    explicit SerialServer(const QString &device, Protocol protocol = Protocol::Rfc2217, int speed = 19200)
        : device(device), protocol(protocol), speed(speed)
    {
    }
    ~SerialServer() { stop(); }

    // Starts ser2net and waits until it listens; a port taken meanwhile by another test is given
    // up for a new one. Starts on the port it had before when it has one (after stop()).
    bool start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (port == 0 || attempt > 0)
                port = freePort();
            if (port != 0 && startOn(port))
                return true;
            stop();
        }
        return false;
    }

    // Kills the server at once, as a crash or a pulled network cable would end it.
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString url() const
    {
        return (protocol == Protocol::Rfc2217 ? QStringLiteral("rfc2217://127.0.0.1:%1")
                                              : QStringLiteral("socket://127.0.0.1:%1")).arg(port);
    }

    // A port of the loopback that nothing listens on now (the kernel's choice of a free one).
    static quint16 freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 found = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            found = ntohs(address.sin_port);
        ::close(fd);
        return found;
    }

    // Whether something listens on the loopback at `port`, read from the kernel's socket table,
    // so the check itself opens no connection to the server (which would open the device).
    static bool listening(quint16 port)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
                return true;
        }
        return false;
    }

    quint16 port = 0;
    ChildProcess process;

private:
    bool startOn(quint16 on)
    {
        QFile config(folder.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // As the manual sets a camera's server up: a reply goes out as it comes, neither held
        // back for more characters (chardelay) nor behind Nagle's delay.
        const QByteArray accepter = protocol == Protocol::Rfc2217 ? "telnet(rfc2217),tcp(nodelay=true)" : "tcp(nodelay=true)";
        config.write("connection: &camera\n"
                     "  accepter: " + accepter + ",127.0.0.1," + QByteArray::number(on) + "\n"
                     "  connector: serialdev," + device.toLocal8Bit() + "," + QByteArray::number(speed) + "n81,local\n"
                     "  options:\n"
                     "    kickolduser: true\n"
                     "    chardelay: false\n");
        config.close();
        // Its own messages (and -d's trace) go to a file beside the configuration, for a failing test.
        process.setStandardOutputFile(folder.filePath(QStringLiteral("ser2net.log")));
        process.setStandardErrorFile(folder.filePath(QStringLiteral("ser2net.log")), QIODevice::Append);
        process.start(QStringLiteral("ser2net"), {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
        if (!process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            if (listening(on))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    QString device;
    Protocol protocol;
    int speed;
    QTemporaryDir folder;
};
