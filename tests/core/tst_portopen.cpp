// Opening the client's port: a second open of one device is refused whichever of its names either
// uses (a virtual camera's link or the device path), root included; a link whose camera has died
// is refused before anything reaches the terminal it leads to. A lock file found in place is
// taken over only when its process is gone; of threads racing for one lock, exactly one gets it.
// Writing to it: a write that waits for room on a full line outlasts the signals that arrive
// meanwhile.

#include "portlist.h"
#include "portlock.h"
#include "runtimefolder.h"
#include "serialport.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// A pseudo-terminal with a link to it in the virtual cameras' folder, and the lock file beside the
// link held as a running camera holds it.
struct LinkedTerminal {
    LinkedTerminal()
    {
        QDir().mkpath(virtualPortFolder());
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        device = QString::fromLocal8Bit(name);
        link = virtualPortFolder() + QStringLiteral("/camera");
        secondLink = virtualPortFolder() + QStringLiteral("/camera-again");
        QFile::link(device, link);
        QFile::link(device, secondLink);
        for (const QString &path : {link, secondLink})
            holdLock(QFileInfo(path).absolutePath() + "/." + QFileInfo(path).fileName() + ".lock");
    }
    ~LinkedTerminal()
    {
        for (int fd : {master, slave, lockFd, secondLockFd})
            if (fd >= 0)
                ::close(fd);
    }
    void holdLock(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLK, &whole);
        (lockFd < 0 ? lockFd : secondLockFd) = fd;
    }
    // The camera dies: its lock goes, its link stays.
    void killCamera()
    {
        ::close(lockFd);
        lockFd = -1;
    }
    QString name(const QString &which) const
    {
        if (which == QLatin1String("link"))
            return link;
        if (which == QLatin1String("second link"))
            return secondLink;
        return device;
    }
    // The bytes that reached the far end of the terminal, once `wanted` have or waitMs has passed.
    QByteArray received(qsizetype wanted, int waitMs) const
    {
        QByteArray bytes;
        QDeadlineTimer deadline(waitMs);
        pollfd readable{master, POLLIN, 0};
        while (bytes.size() < wanted && ::poll(&readable, 1, int(deadline.remainingTime())) > 0
               && (readable.revents & POLLIN)) {
            char block[256];
            const ssize_t n = ::read(master, block, sizeof block);
            if (n <= 0)
                break;
            bytes.append(block, n);
        }
        return bytes;
    }

    RuntimeFolder runtime;
    RuntimeFolderInUse inUse{runtime.path()};
    int master = -1;
    int slave = -1;
    int lockFd = -1;
    int secondLockFd = -1;
    QString device;
    QString link;
    QString secondLink;
};
std::atomic<int> signalsCaught{0};

// The scheduler state of one of this process's threads ('R' running, 'S' asleep...).
char threadState(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // after the thread's name, which may hold blanks
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

// A pid no process has: one above the kernel's highest.
qint64 missingPid()
{
    QFile highest(QStringLiteral("/proc/sys/kernel/pid_max"));
    return highest.open(QIODevice::ReadOnly) ? highest.readAll().trimmed().toLongLong() + 1 : 1 << 22;
}
} // namespace

class PortOpenTest : public QObject
{
    Q_OBJECT

private slots:
    void secondOpenRefused_data();
    void secondOpenRefused();
    void deviceLockFile();
    void foundLockFile_data();
    void foundLockFile();
    void racingLocksOneWins();
    void staleLinkRefused();
    void writeOutlastsSignals();
};

void PortOpenTest::secondOpenRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("link, then device") << "link" << "device";
    QTest::newRow("device, then link") << "device" << "link";
    QTest::newRow("link, then another link") << "link" << "second link";
    QTest::newRow("link, then link") << "link" << "link";
    QTest::newRow("device, then device") << "device" << "device";
}

void PortOpenTest::secondOpenRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    LinkedTerminal terminal;
    QVERIFY(!terminal.device.isEmpty());

    SerialPort holder;
    holder.setPortName(terminal.name(first));
    QVERIFY2(holder.open(), qPrintable(holder.errorString()));
    SerialPort other;
    other.setPortName(terminal.name(second));
    QVERIFY(!other.open());
    QCOMPARE(other.error(), QSerialPort::PermissionError);
    QVERIFY(!other.isOpen());
    QVERIFY(other.write("GV\r", 3) < 0);

    // The holder still works, and once it lets go the port opens by the other name.
    QCOMPARE(holder.write("x", 1), qint64(1));
    QVERIFY(holder.flush());
    QCOMPARE(terminal.received(1, 10000), QByteArray("x"));
    holder.close();
    QVERIFY2(other.open(), qPrintable(other.errorString()));
}

void PortOpenTest::deviceLockFile()
{
    // Programs that know nothing of this one's descriptor lock go by the lock file of the device.
    LinkedTerminal terminal;
    QVERIFY(!terminal.device.isEmpty());
    const QString deviceLock = DeviceLock::lockFilePath(terminal.device);
    QVERIFY(!deviceLock.isEmpty());
    QCOMPARE(DeviceLock::devicePath(terminal.link), QFileInfo(terminal.device).canonicalFilePath());
    SerialPort port;
    port.setPortName(terminal.link);
    QVERIFY2(port.open(), qPrintable(port.errorString()));
    QVERIFY(QFile::exists(deviceLock));
    QFile lock(deviceLock);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QCOMPARE(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    port.close();
    QVERIFY(!QFile::exists(deviceLock));
}

void PortOpenTest::foundLockFile_data()
{
    // A lock file left by another program, in QLockFile's layout or a UUCP program's pid line.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("takenOver");
    const QByteArray gone = QByteArray::number(missingPid());
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray host = QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n';
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    QTest::newRow("process gone") << gone + "\ntrakeye\n" + host + QSysInfo::bootUniqueId() + '\n' << true;
    QTest::newRow("process gone, UUCP pid line") << "      " + gone + '\n' << true;
    QTest::newRow("pid of another program now") << own + "\nno-such-program\n" + host + QSysInfo::bootUniqueId() + '\n' << true;
    QTest::newRow("written before the last boot") << own + '\n' + program + '\n' + host + "an-earlier-boot\n" << true;
    QTest::newRow("live process") << own + '\n' + program + '\n' + host + QSysInfo::bootUniqueId() + '\n' << false;
    QTest::newRow("process of another machine") << gone + "\ntrakeye\nanother-host\nanother-machine\nanother-boot\n" << false;
    QTest::newRow("no pid") << QByteArray("garbage\n") << false;
}

void PortOpenTest::foundLockFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, takenOver);
    LinkedTerminal terminal;
    QVERIFY(!terminal.device.isEmpty());
    const QString path = DeviceLock::lockFilePath(terminal.link);
    QVERIFY(!path.isEmpty());
    QFile found(path);
    QVERIFY(found.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    found.write(content);
    found.close();

    SerialPort port;
    port.setPortName(terminal.link);
    QCOMPARE(port.open(), takenOver);
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    if (takenOver) {
        QCOMPARE(lock.readAll(), PortLockFile::contents());
        port.close();
        QVERIFY(!QFile::exists(path));
    } else {
        QCOMPARE(port.error(), QSerialPort::PermissionError);
        QCOMPARE(lock.readAll(), content); // left as it was
        QVERIFY(QFile::remove(path));
    }
}

void PortOpenTest::racingLocksOneWins()
{
    // Threads take one lock at once, over a stale lock each of them may take over: one holds it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("LCK..race"));
    const qint64 gone = missingPid();
    for (int round = 0; round < 50; ++round) {
        if (round % 2 == 1) {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            stale.write(QByteArray::number(gone) + '\n');
        }
        constexpr int racers = 4;
        PortLockFile locks[racers];
        std::atomic<int> ready{0};
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (PortLockFile &lock : locks) {
            threads.emplace_back([&] {
                ++ready;
                while (ready < racers)
                    std::this_thread::yield();
                if (lock.tryLock(path))
                    ++winners;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(winners.load(), 1);
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), PortLockFile::contents());
        for (PortLockFile &held : locks)
            held.unlock();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

void PortOpenTest::staleLinkRefused()
{
    // The camera died after the port list was made; its terminal may belong to another program.
    LinkedTerminal terminal;
    QVERIFY(!terminal.device.isEmpty());
    QVERIFY(availablePortNames().contains(terminal.link));
    terminal.killCamera();
    SerialPort port;
    port.setPortName(terminal.link);
    QVERIFY(!port.open());
    QCOMPARE(port.error(), QSerialPort::DeviceNotFoundError);
    QVERIFY2(port.errorString().contains("no longer running"), qPrintable(port.errorString()));
    QVERIFY(port.write("\0\0\0\rGV\r", 7) < 0);
    QCOMPARE(terminal.received(1, 300), QByteArray());
}

void PortOpenTest::writeOutlastsSignals()
{
    // Nobody reads the far end at first, so the terminal's queue fills and the write waits for
    // room. Signals that reach the writing thread meanwhile (the tool's Ctrl+C handler runs on
    // any thread) interrupt its wait; the write goes on and sends every byte.
    LinkedTerminal terminal;
    QVERIFY(!terminal.device.isEmpty());
    SerialPort port;
    port.setPortName(terminal.device);
    QVERIFY2(port.open(), qPrintable(port.errorString()));
    struct sigaction caught {}, previous {};
    caught.sa_handler = [](int) { ++signalsCaught; };
    sigemptyset(&caught.sa_mask);
    QCOMPARE(::sigaction(SIGUSR1, &caught, &previous), 0);

    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    std::atomic<pid_t> writerId{0};
    std::atomic<bool> finished{false};
    qint64 written = -2;
    std::thread writer([&] {
        writerId = ::gettid();
        written = port.write(bytes.constData(), bytes.size());
        finished = true;
    });
    int waiting = 0;
    QTRY_VERIFY(writerId.load() != 0);
    for (int n = 0; n < 3 && !finished; ++n) {
        // The writer asleep with bytes on the far end: it waits for room.
        QTRY_VERIFY_WITH_TIMEOUT(finished || (::ioctl(terminal.master, FIONREAD, &waiting) == 0 && waiting > 0
                                               && threadState(writerId) == 'S'), 20000);
        const int before = signalsCaught;
        ::pthread_kill(writer.native_handle(), SIGUSR1);
        QTRY_VERIFY(signalsCaught > before);
    }

    QByteArray received;
    pollfd readable{terminal.master, POLLIN, 0};
    while (received.size() < bytes.size()) {
        const int ready = ::poll(&readable, 1, finished ? 500 : 20000);
        if (ready <= 0 || !(readable.revents & POLLIN))
            break;
        char block[65536];
        const ssize_t n = ::read(terminal.master, block, sizeof block);
        if (n <= 0)
            break;
        received.append(block, n);
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    QCOMPARE(written, bytes.size());
    QCOMPARE(received.size(), bytes.size());
    QVERIFY(received == bytes);
    QVERIFY(!port.hasFailed());
}

QTEST_GUILESS_MAIN(PortOpenTest)
#include "tst_portopen.moc"
