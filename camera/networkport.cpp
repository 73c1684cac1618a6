#include "networkport.h"

#include "gensiolibrary.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Set once the library is loaded, before the first relay starts (sharedFunctions).
const GensioLibrary *api = nullptr;
QString gensioError;

// gensio keeps state for the OS handler it first sees (its loaded gensio types among it), so the
// process has one handler, made once and kept. It is used without a wake-up signal, which holds
// only while one thread at a time runs gensio: one relay at a time may run.
gensio_os_funcs *sharedFunctions()
{
    static gensio_os_funcs *functions = [] {
        api = gensioLibrary(&gensioError);
        if (!api)
            return static_cast<gensio_os_funcs *>(nullptr);
        gensio_os_funcs *made = nullptr;
        if (api->gensio_unix_funcs_alloc(nullptr, 0, &made) != 0)
            return static_cast<gensio_os_funcs *>(nullptr);
        api->gensio_os_funcs_set_vlog(made, [](gensio_os_funcs *, gensio_log_levels, const char *, va_list) {});
        return made;
    }();
    return functions;
}
std::mutex relayRunning;
} // namespace

// The relay of one connection. Everything gensio is created, used and freed on its own thread;
// other threads only post requests (under `mutex`, with a byte on the doorbell) and wait for
// their answers.
class NetworkRelay
{
public:
    NetworkRelay(const NetworkAddress &address, std::string target, int32_t baud, int relayFd)
        : address(address), target(std::move(target)), baud(baud), relayFd(relayFd), lineSpeed(baud)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, doorbell) != 0)
            doorbell[0] = doorbell[1] = -1;
        thread = std::thread([this] { run(); });
    }

    ~NetworkRelay()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopRequested = true;
        }
        ring();
        thread.join();
        for (int end : doorbell) {
            if (end >= 0)
                ::close(end);
        }
    }

    // Waits until the server has answered the connection, or it failed. The failure's kind and
    // text; None once the connection is up.
    PortOpenFailure waitOpened(QString *text)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The relay ends the wait itself after answerTimeoutMs; the margin covers a stalled thread.
        changed.wait_for(lock, std::chrono::milliseconds(NetworkPort::answerTimeoutMs + 5000),
                         [this] { return state != State::Connecting; });
        if (state == State::Ready)
            return PortOpenFailure::None;
        if (state == State::Connecting)
            openFailureText = QStringLiteral("no answer from %1").arg(address.hostPort());
        *text = openFailureText;
        return state == State::Connecting ? PortOpenFailure::Silent : openFailure;
    }

    // Sends a speed change after every byte written so far and waits for the server to confirm it.
    bool setBaudRate(int32_t rate)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (state != State::Ready)
            return false;
        requestedBaud = rate;
        const unsigned request = ++baudRequests;
        lock.unlock();
        ring();
        lock.lock();
        const bool answered = changed.wait_for(lock, std::chrono::milliseconds(NetworkPort::answerTimeoutMs), [&] {
            return baudAnswers >= request || state != State::Ready || interrupted;
        });
        if (state != State::Ready || interrupted)
            return false;
        if (!answered) {
            lostText = QStringLiteral("the server at %1 did not confirm the line speed %2").arg(address.hostPort()).arg(rate);
            // The relay's end goes, so the port sees the line lost at once.
            ::shutdown(relayFd, SHUT_RDWR);
            return false;
        }
        return baudConfirmed == rate;
    }

    void interrupt()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            interrupted = true;
        }
        changed.notify_all();
    }

    QString lostReason()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lostText;
    }

private:
    enum class State { Connecting, Ready, Failed };

    void ring()
    {
        const char byte = 1;
        if (doorbell[0] >= 0 && ::send(doorbell[0], &byte, 1, MSG_NOSIGNAL) < 0) {
            // The doorbell is full: the relay has requests to read anyway.
        }
    }

    // --- on the relay thread ---

    void run()
    {
        // A write to a connection the server has closed must not end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        std::unique_lock<std::mutex> running(relayRunning, std::try_to_lock);
        o = sharedFunctions();
        if (!o || !running.owns_lock()) {
            finishOpen(State::Failed, PortOpenFailure::Unreachable,
                       o ? QStringLiteral("another network camera is open in this program")
                         : !api ? QStringLiteral("cannot load the network library: %1").arg(gensioError)
                                   : QStringLiteral("cannot start the network library"));
            ::close(relayFd);
            return;
        }
        waiter = api->gensio_os_funcs_alloc_waiter(o);
        timer = api->gensio_os_funcs_alloc_timer(o, &NetworkRelay::timedOut, this);
        baudTimer = api->gensio_os_funcs_alloc_timer(o, &NetworkRelay::baudDue, this);
        const bool rfc2217 = address.protocol == NetworkAddress::Protocol::Rfc2217;
        // Without Nagle's delay: every reply waits on the command before it, and a delayed
        // command would reach the server together with a speed change after it.
        const std::string description = (rfc2217 ? "telnet(rfc2217),tcp(nodelay=true)," : "tcp(nodelay=true),") + target;
        int err = waiter && timer && baudTimer ? api->str_to_gensio(description.c_str(), o, &NetworkRelay::event, this, &io) : GE_NOMEM;
        if (!err)
            err = o->add_iod(o, GENSIO_IOD_SOCKET, relayFd, &relayIod);
        if (!err)
            err = o->set_fd_handlers(relayIod, this, &NetworkRelay::relayReadable, &NetworkRelay::relayWritable,
                                     nullptr, &NetworkRelay::cleared);
        relayHandlers = !err;
        if (!err)
            err = o->add_iod(o, GENSIO_IOD_SOCKET, doorbell[1], &doorbellIod);
        if (!err)
            err = o->set_fd_handlers(doorbellIod, this, &NetworkRelay::doorbellReadable, nullptr, nullptr,
                                     &NetworkRelay::cleared);
        doorbellHandlers = relayHandlers && !err;
        if (!err) {
            o->set_read_handler(doorbellIod, true);
            gensio_time timeout = {NetworkPort::answerTimeoutMs / 1000, (NetworkPort::answerTimeoutMs % 1000) * 1000000};
            api->gensio_os_funcs_start_timer(o, timer, &timeout);
            err = api->gensio_open(io, &NetworkRelay::opened, this);
        }
        if (err)
            finishOpen(State::Failed, PortOpenFailure::Unreachable,
                       QStringLiteral("cannot connect to %1: %2").arg(address.hostPort(), QString::fromUtf8(api->gensio_err_to_str(err))));

        while (!finished)
            api->gensio_os_funcs_wait(o, waiter, 1, nullptr);
        teardown();
    }

    void teardown()
    {
        api->gensio_os_funcs_stop_timer(o, timer);
        api->gensio_os_funcs_stop_timer(o, baudTimer);
        int handlers = 0;
        for (gensio_iod *iod : {relayIod, doorbellIod}) {
            if (iod && handlersSet(iod)) {
                o->clear_fd_handlers(iod);
                ++handlers;
            }
        }
        if (handlers)
            api->gensio_os_funcs_wait(o, waiter, unsigned(handlers), nullptr);
        if (io) {
            if (connectionOpen && api->gensio_close(io, &NetworkRelay::closed, this) == 0)
                api->gensio_os_funcs_wait(o, waiter, 1, nullptr);
            api->gensio_free(io);
        }
        // Closing the relay's end tells the port, which may still wait on its own, that it is gone.
        if (relayIod)
            o->close(&relayIod);
        else
            ::close(relayFd);
        if (doorbellIod)
            o->release_iod(doorbellIod);
        if (timer)
            api->gensio_os_funcs_free_timer(o, timer);
        if (baudTimer)
            api->gensio_os_funcs_free_timer(o, baudTimer);
        if (waiter)
            api->gensio_os_funcs_free_waiter(o, waiter);
    }

    bool handlersSet(gensio_iod *iod) const { return iod == relayIod ? relayHandlers : doorbellHandlers; }

    void finishOpen(State result, PortOpenFailure failure, const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Connecting)
                return;
            state = result;
            openFailure = failure;
            openFailureText = text;
        }
        changed.notify_all();
        if (result == State::Ready) {
            api->gensio_os_funcs_stop_timer(o, timer);
            o->set_read_handler(relayIod, true);
        }
    }

    // The connection is gone: the port sees its end hang up.
    void lose(const QString &reason)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (lostText.isEmpty())
                lostText = reason;
            state = State::Failed;
        }
        changed.notify_all();
        if (io && connectionOpen) {
            api->gensio_set_read_callback_enable(io, false);
            api->gensio_set_write_callback_enable(io, false);
        }
        o->set_read_handler(relayIod, false);
        o->set_write_handler(relayIod, false);
        ::shutdown(relayFd, SHUT_RDWR);
    }

    static void opened(gensio *, int err, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        if (err) {
            const PortOpenFailure kind = err == GE_CONNREFUSE ? PortOpenFailure::Refused : PortOpenFailure::Unreachable;
            const QString text = err == GE_CONNREFUSE
                ? QStringLiteral("connection to %1 refused").arg(self->address.hostPort())
                : QStringLiteral("cannot connect to %1: %2").arg(self->address.hostPort(), QString::fromUtf8(api->gensio_err_to_str(err)));
            self->finishOpen(State::Failed, kind, text);
            return;
        }
        self->connectionOpen = true;
        // Reading also carries the server's answers to the line settings.
        api->gensio_set_read_callback_enable(self->io, true);
        if (self->address.protocol != NetworkAddress::Protocol::Rfc2217) {
            self->finishOpen(State::Ready, PortOpenFailure::None, QString());
            return;
        }
        // The camera's framing, then the speed; the server's answer to the speed shows it speaks
        // the protocol. The framing needs no answer: a server without modem lines or flow control
        // may not confirm every setting.
        self->sio = api->gensio_to_sergensio(self->io);
        if (self->sio) {
            api->sergensio_datasize(self->sio, 8, nullptr, nullptr);
            api->sergensio_parity(self->sio, SERGENSIO_PARITY_NONE, nullptr, nullptr);
            api->sergensio_stopbits(self->sio, 1, nullptr, nullptr);
            api->sergensio_flowcontrol(self->sio, SERGENSIO_FLOWCONTROL_NONE, nullptr, nullptr);
        }
        if (!self->sio || api->sergensio_baud(self->sio, unsigned(self->baud), &NetworkRelay::firstBaudSet, self) != 0)
            self->finishOpen(State::Failed, PortOpenFailure::Silent,
                             QStringLiteral("the server at %1 accepted the connection but did not answer as an RFC 2217 server")
                                 .arg(self->address.hostPort()));
    }

    static void firstBaudSet(sergensio *, int err, unsigned int, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        if (err) {
            self->finishOpen(State::Failed, PortOpenFailure::Silent,
                             QStringLiteral("the server at %1 refused the line settings: %2")
                                 .arg(self->address.hostPort(), QString::fromUtf8(api->gensio_err_to_str(err))));
            return;
        }
        self->finishOpen(State::Ready, PortOpenFailure::None, QString());
    }

    static void timedOut(gensio_timer *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        if (self->connectionOpen)
            self->finishOpen(State::Failed, PortOpenFailure::Silent,
                             QStringLiteral("the server at %1 accepted the connection but did not answer within %2 s")
                                 .arg(self->address.hostPort())
                                 .arg(NetworkPort::answerTimeoutMs / 1000));
        else
            self->finishOpen(State::Failed, PortOpenFailure::Unreachable,
                             QStringLiteral("no connection to %1 within %2 s").arg(self->address.hostPort()).arg(NetworkPort::answerTimeoutMs / 1000));
    }

    static void closed(gensio *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        api->gensio_os_funcs_wake(self->o, self->waiter);
    }

    static void cleared(gensio_iod *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        api->gensio_os_funcs_wake(self->o, self->waiter);
    }

    static int event(gensio *, void *data, int event, int err, unsigned char *buf, gensiods *buflen, const char *const *)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        switch (event) {
        case GENSIO_EVENT_READ:
            if (err) {
                self->lose(err == GE_REMCLOSE
                               ? QStringLiteral("the server at %1 closed the connection").arg(self->address.hostPort())
                               : QStringLiteral("the connection to %1 failed: %2")
                                     .arg(self->address.hostPort(), QString::fromUtf8(api->gensio_err_to_str(err))));
                return 0;
            }
            self->deliver(buf, buflen);
            return 0;
        case GENSIO_EVENT_WRITE_READY:
            self->pushOut();
            if (self->outLength == 0)
                self->sendBaud(); // a speed change that waited for these bytes
            return 0;
        default:
            return GE_NOTSUP;
        }
    }

    // Bytes from the camera to the port; what the port's end cannot take now waits in gensio.
    void deliver(const unsigned char *buf, gensiods *buflen)
    {
        const ssize_t sent = ::send(relayFd, buf, *buflen, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            *buflen = 0;
            lose(QStringLiteral("the port closed its end"));
            return;
        }
        const gensiods taken = sent > 0 ? gensiods(sent) : 0;
        if (taken < *buflen) {
            api->gensio_set_read_callback_enable(io, false);
            o->set_write_handler(relayIod, true);
        }
        *buflen = taken;
    }

    static void relayWritable(gensio_iod *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        self->o->set_write_handler(self->relayIod, false);
        if (self->connectionOpen && !self->isLost())
            api->gensio_set_read_callback_enable(self->io, true);
    }

    // Bytes from the port to the camera.
    static void relayReadable(gensio_iod *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        self->forward();
    }

    void forward()
    {
        if (outLength > 0)
            return;
        const ssize_t count = ::recv(relayFd, out, sizeof out, MSG_DONTWAIT);
        if (count == 0) {
            lose(QStringLiteral("the port closed its end"));
            return;
        }
        if (count < 0)
            return;
        outLength = std::size_t(count);
        outPosition = 0;
        pushOut();
    }

    void pushOut()
    {
        while (outPosition < outLength) {
            gensiods count = 0;
            const int err = api->gensio_write(io, &count, out + outPosition, outLength - outPosition, nullptr);
            if (err) {
                lose(QStringLiteral("the connection to %1 failed: %2").arg(address.hostPort(), QString::fromUtf8(api->gensio_err_to_str(err))));
                return;
            }
            if (count == 0) {
                // The connection takes no more now: wait for room, and read nothing more meanwhile.
                o->set_read_handler(relayIod, false);
                api->gensio_set_write_callback_enable(io, true);
                return;
            }
            outPosition += count;
            lineBytes += count;
            lastSent = std::chrono::steady_clock::now();
        }
        outLength = outPosition = 0;
        api->gensio_set_write_callback_enable(io, false);
        if (!isLost())
            o->set_read_handler(relayIod, true);
    }

    // Every byte the port wrote before the speed change goes out first.
    bool drained()
    {
        while (outLength == 0) {
            int waiting = 0;
            if (::ioctl(relayFd, FIONREAD, &waiting) != 0 || waiting == 0)
                return true;
            forward();
            if (isLost())
                return false;
        }
        return false;
    }

    void sendBaud()
    {
        unsigned request;
        int32_t rate;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (baudInFlight || baudSent >= baudRequests || state != State::Ready)
                return;
            request = baudRequests;
            rate = requestedBaud;
        }
        if (!drained())
            return;
        if (address.protocol != NetworkAddress::Protocol::Rfc2217) {
            answerBaud(request, rate);
            return;
        }
        // A server applies a speed change as soon as it reads it, while bytes it read with it or
        // just before may still wait to go out to the device: the change goes out once the
        // bytes before it have had their time on the line at the old speed, and a margin.
        const auto due = lastSent + std::chrono::microseconds(lineBytes * 10000000 / std::max(lineSpeed, 1))
            + std::chrono::milliseconds(settleMs);
        const auto now = std::chrono::steady_clock::now();
        if (lineBytes > 0 && now < due) {
            if (!baudWaiting) {
                const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - now).count();
                gensio_time timeout = {left / 1000000000, int32_t(left % 1000000000)};
                baudWaiting = api->gensio_os_funcs_start_timer(o, baudTimer, &timeout) == 0;
            }
            return;
        }
        lineBytes = 0;
        lineSpeed = rate;
        baudInFlight = true;
        baudSent = request;
        if (api->sergensio_baud(sio, unsigned(rate), &NetworkRelay::baudSet, this) != 0) {
            baudInFlight = false;
            answerBaud(request, 0);
        }
    }

    static void baudDue(gensio_timer *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        self->baudWaiting = false;
        self->lineBytes = 0;
        self->sendBaud();
    }

    static void baudSet(sergensio *, int err, unsigned int value, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        self->baudInFlight = false;
        self->answerBaud(self->baudSent, err ? 0 : int32_t(value));
        self->sendBaud();
    }

    void answerBaud(unsigned request, int32_t rate)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            baudSent = request;
            baudAnswers = request;
            baudConfirmed = rate;
        }
        changed.notify_all();
    }

    static void doorbellReadable(gensio_iod *, void *data)
    {
        auto *self = static_cast<NetworkRelay *>(data);
        char bytes[64];
        while (::recv(self->doorbell[1], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
        }
        bool stop;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            stop = self->stopRequested;
        }
        if (self->finished)
            return;
        if (stop) {
            self->finished = true;
            api->gensio_os_funcs_wake(self->o, self->waiter);
            return;
        }
        self->sendBaud();
    }

    bool isLost()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return state == State::Failed;
    }

    const NetworkAddress address;
    const std::string target; // "ADDRESS,PORT" with the address resolved
    const int32_t baud;
    const int relayFd;
    int doorbell[2] = {-1, -1};
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Connecting;
    PortOpenFailure openFailure = PortOpenFailure::None;
    QString openFailureText;
    QString lostText;
    bool stopRequested = false;
    bool interrupted = false;
    int32_t requestedBaud = 0;
    unsigned baudRequests = 0;
    unsigned baudAnswers = 0;
    int32_t baudConfirmed = 0;

    // The relay thread's own.
    gensio_os_funcs *o = nullptr;
    gensio_waiter *waiter = nullptr;
    gensio_timer *timer = nullptr;
    gensio *io = nullptr;
    sergensio *sio = nullptr;
    gensio_iod *relayIod = nullptr;
    gensio_iod *doorbellIod = nullptr;
    bool relayHandlers = false;
    bool doorbellHandlers = false;
    bool connectionOpen = false;
    bool finished = false;
    bool baudInFlight = false;
    bool baudWaiting = false;
    unsigned baudSent = 0;
    gensio_timer *baudTimer = nullptr;
    // The bytes sent since the last speed change, the last time any went out, and the speed.
    long long lineBytes = 0;
    std::chrono::steady_clock::time_point lastSent;
    int32_t lineSpeed;
    static constexpr int settleMs = 20;
    char out[16384];
    std::size_t outLength = 0;
    std::size_t outPosition = 0;
};

NetworkPort::NetworkPort() = default;

NetworkPort::~NetworkPort()
{
    close();
}

bool NetworkPort::fail(PortOpenFailure kind, const QString &text)
{
    close();
    setError(kind == PortOpenFailure::HostNotFound ? QSerialPort::DeviceNotFoundError : QSerialPort::OpenError, text, kind);
    return false;
}

bool NetworkPort::open(const QString &name, int32_t baud)
{
    close();
    clearError();
    QString why;
    const std::optional<NetworkAddress> parsed = parseNetworkAddress(name, &why);
    if (!parsed)
        return fail(PortOpenFailure::BadAddress, QStringLiteral("not a camera address: %1").arg(why));
    address = *parsed;

    // The host is resolved here, and gensio is handed the numeric address only: nothing typed
    // reaches its description string.
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const int resolved = ::getaddrinfo(address.host.toUtf8().constData(), nullptr, &hints, &found);
    if (resolved != 0 || !found) {
        const QString reason = resolved == EAI_SYSTEM ? qt_error_string(errno) : QString::fromUtf8(::gai_strerror(resolved));
        return fail(PortOpenFailure::HostNotFound, QStringLiteral("cannot find the host %1 (port %2): %3")
                                                        .arg(address.host).arg(address.port).arg(reason));
    }
    char numeric[NI_MAXHOST] = {};
    const bool v6 = found->ai_family == AF_INET6;
    const int named = ::getnameinfo(found->ai_addr, found->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (named != 0)
        return fail(PortOpenFailure::HostNotFound, QStringLiteral("cannot find the host %1 (port %2)").arg(address.host).arg(address.port));
    const std::string target = std::string(v6 ? "ipv6," : "ipv4,") + numeric + "," + std::to_string(address.port);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return fail(PortOpenFailure::Unreachable, qt_error_string(errno));
    fd = pair[0];
    relay = std::make_unique<NetworkRelay>(address, target, baud, pair[1]);
    QString text;
    const PortOpenFailure failure = relay->waitOpened(&text);
    if (failure != PortOpenFailure::None)
        return fail(failure, text);
    return true;
}

void NetworkPort::close()
{
    relay.reset(); // joins the relay thread, which closes its end
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool NetworkPort::setBaudRate(int32_t baud)
{
    if (!relay)
        return false;
    if (!carriesLineSettings())
        return true; // the server's line runs at the speed it was set up with
    return relay->setBaudRate(baud);
}

bool NetworkPort::configureForCamera()
{
    // 8N1 without flow control is how a camera's server is set up; the server keeps it.
    return fd >= 0;
}

bool NetworkPort::carriesLineSettings() const
{
    return address.protocol == NetworkAddress::Protocol::Rfc2217;
}

int NetworkPort::queuedOutput() const
{
    int queued = 0;
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

void NetworkPort::interrupt()
{
    if (relay)
        relay->interrupt();
}

QString NetworkPort::lostReason() const
{
    return relay ? relay->lostReason() : QString();
}
