// The order of the port dialog, the virtual cameras' links in the port list, and the port taken
// without asking.

#include "portlist.h"
#include "runtimefolder.h"
#include "systemports.h"

#include <QSerialPortInfo>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

class PortListTest : public QObject
{
    Q_OBJECT

private slots:
    void ordering_data();
    void ordering();
    void virtualCameras();
    void numberedLinksInAFolderWithDigits();
    void preferredPort_data();
    void preferredPort();
    void systemPortsAsQtListsThem();
};

void PortListTest::ordering_data()
{
    QTest::addColumn<QStringList>("enumerated");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("windows and usb names")
        << QStringList{"COM10", "COM2", "ttyUSB0", "cu.usbserial", "COM3"}
        << QStringList{"COM2", "COM3", "COM10", "ttyUSB0", "cu.usbserial"};
    QTest::newRow("all seven groups")
        << QStringList{"other", "tty.usbmodem1", "cu.usbmodem1", "ttyS1", "ttyUSB1", "ttyACM0", "COM1"}
        << QStringList{"COM1", "ttyACM0", "ttyUSB1", "ttyS1", "cu.usbmodem1", "tty.usbmodem1", "other"};
    QTest::newRow("by number, not by text")
        << QStringList{"ttyS10", "ttyS9", "ttyS0"} << QStringList{"ttyS0", "ttyS9", "ttyS10"};
    QTest::newRow("equal numbers: enumerated later first")
        << QStringList{"ttyUSB01", "ttyUSB1", "ttyUSB001"} << QStringList{"ttyUSB001", "ttyUSB1", "ttyUSB01"};
    QTest::newRow("tail that is not a number counts as 0")
        << QStringList{"COM3", "COM1a"} << QStringList{"COM1a", "COM3"};
    QTest::newRow("match anywhere, case sensitive")
        << QStringList{"/dev/ttyUSB2", "com1", "xCOM12y"} << QStringList{"xCOM12y", "/dev/ttyUSB2", "com1"};
    QTest::newRow("a path's folders never count")
        << QStringList{"/run/user/1000/ports/COM3", "/run/user/1000/ports/COM2", "/run/user/1000/ports/COM10"}
        << QStringList{"/run/user/1000/ports/COM2", "/run/user/1000/ports/COM3", "/run/user/1000/ports/COM10"};
    QTest::newRow("a folder's group name does not make a port of it")
        << QStringList{"/tmp/ttyUSB7/camera", "ttyS4"} << QStringList{"ttyS4", "/tmp/ttyUSB7/camera"};
    QTest::newRow("virtual camera links stay in enumeration order")
        << QStringList{"/run/user/1/trakeye-ports/b", "/run/user/1/trakeye-ports/a"}
        << QStringList{"/run/user/1/trakeye-ports/b", "/run/user/1/trakeye-ports/a"};
}

void PortListTest::ordering()
{
    QFETCH(QStringList, enumerated);
    QFETCH(QStringList, ordered);
    QCOMPARE(orderPortNames(enumerated), ordered);
}

void PortListTest::virtualCameras()
{
    RuntimeFolder runtime;
    QVERIFY(runtime.isValid());
    RuntimeFolderInUse inUse(runtime.path());
    QCOMPARE(virtualPortFolder(), runtime.path() + "/trakeye-ports");
    QVERIFY(QDir().mkpath(virtualPortFolder()));

    int master = -1;
    int slave = -1;
    char name[128];
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    const QString folder = virtualPortFolder();
    QVERIFY(QFile::link(QString::fromLocal8Bit(name), folder + "/virtual-camera"));
    QVERIFY(QFile::link(folder + "/missing", folder + "/stale"));    // target gone
    QFile plain(folder + "/notes.txt");                               // not a link
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QFile::link(plain.fileName(), folder + "/to-a-file"));   // not a device

    const QStringList names = availablePortNames();
    QVERIFY2(names.contains(folder + "/virtual-camera"), qPrintable(names.join(", ")));
    QVERIFY(!names.contains(folder + "/stale"));
    QVERIFY(!names.contains(folder + "/notes.txt"));
    QVERIFY(!names.contains(folder + "/to-a-file"));
    ::close(master);
    ::close(slave);
}

void PortListTest::numberedLinksInAFolderWithDigits()
{
    // The runtime folder of user 1000 and the like: every link used to count as number 0.
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString runtime = top.filePath("user/1000");
    QVERIFY(QDir().mkpath(runtime + "/trakeye-ports"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RuntimeFolderInUse inUse(runtime);
    int master = -1;
    int slave = -1;
    char name[128];
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    const QString folder = virtualPortFolder();
    for (const char *link : {"ttyUSB10", "ttyUSB9", "ttyACM2", "ttyACM1"})
        QVERIFY(QFile::link(QString::fromLocal8Bit(name), folder + '/' + link));
    setSystemPortLister([] { return QStringList{"ttyUSB5", "ttyS0"}; });

    QStringList links;
    for (const QString &port : availablePortNames()) {
        if (port.startsWith(folder))
            links += port.mid(folder.size() + 1);
        else
            links += port;
    }
    setSystemPortLister(nullptr);
    ::close(master);
    ::close(slave);
    QCOMPARE(links, (QStringList{"ttyACM1", "ttyACM2", "ttyUSB5", "ttyUSB9", "ttyUSB10", "ttyS0"}));
}

void PortListTest::preferredPort_data()
{
    // Names below "VIRTUAL/" are links made in the virtual cameras' folder.
    QTest::addColumn<QStringList>("ordered");
    QTest::addColumn<QStringList>("preferred");
    QTest::newRow("only the machine's own port") << QStringList{"ttyS0"} << QStringList{};
    QTest::newRow("none at all") << QStringList{} << QStringList{};
    QTest::newRow("usb adapters, not the machine's port")
        << QStringList{"COM3", "ttyACM0", "ttyUSB1", "ttyS0", "/dev/ttyUSB2"}
        << QStringList{"COM3", "ttyACM0", "ttyUSB1", "/dev/ttyUSB2"};
    QTest::newRow("a virtual camera beside the machine's port")
        << QStringList{"ttyS0", "VIRTUAL/camera"} << QStringList{"VIRTUAL/camera"};
    QTest::newRow("a link elsewhere is no virtual camera")
        << QStringList{"ttyS1", "ELSEWHERE/camera"} << QStringList{};
    QTest::newRow("other names") << QStringList{"cu.usbserial", "tty.usbmodem1", "rfcomm0"} << QStringList{};
}

void PortListTest::preferredPort()
{
    QFETCH(QStringList, ordered);
    QFETCH(QStringList, preferred);
    RuntimeFolder runtime;
    QVERIFY(runtime.isValid());
    RuntimeFolderInUse inUse(runtime.path());
    QVERIFY(QDir().mkpath(virtualPortFolder()));
    QVERIFY(QDir().mkpath(runtime.filePath("elsewhere")));
    auto place = [&](QStringList names) {
        for (QString &name : names) {
            name.replace("VIRTUAL", virtualPortFolder());
            name.replace("ELSEWHERE", runtime.filePath("elsewhere"));
            if (name.startsWith(runtime.path()) && !QFileInfo(name).isSymLink())
                QFile::link("/dev/null", name);
        }
        return names;
    };
    ordered = place(ordered);
    preferred = place(preferred);

    QCOMPARE(preferredPortNames(ordered), preferred);
    QCOMPARE(preferredPortName(ordered), preferred.value(0));
}

QTEST_GUILESS_MAIN(PortListTest)
// The ports are read from sysfs instead of through Qt Serial Port: on the machine the test runs
// on, both give the same names in the same order.
void PortListTest::systemPortsAsQtListsThem()
{
    QStringList qtNames;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        qtNames.append(port.portName());
    QCOMPARE(systemSerialPortNames(), qtNames);
}

#include "tst_portlist.moc"
