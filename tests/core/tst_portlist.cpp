// The order of the port dialog, and the virtual cameras' links in the port list.

#include "portlist.h"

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
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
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

QTEST_GUILESS_MAIN(PortListTest)
#include "tst_portlist.moc"
