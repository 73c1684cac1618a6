// A test that is killed leaves no virtual camera running.

#include "childprocess.h"
#include "portlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
// Running, not merely a zombie waiting for its new parent to collect it.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z' && line.at(state) != 'X';
}
} // namespace

class TestSimCleanup : public QObject
{
    Q_OBJECT

private slots:
    void killedTestLeavesNoCamera();
};

void TestSimCleanup::killedTestLeavesNoCamera()
{
    ChildProcess test;
    test.start(QStringLiteral(SIM_HOLDER_PATH));
    QVERIFY(test.waitForStarted());
    QByteArray line;
    while (!line.contains('\n') && test.waitForReadyRead(20000))
        line += test.readAllStandardOutput();
    const QList<QByteArray> words = line.trimmed().split(' ');
    QVERIFY2(words.size() == 3 && words.at(0) == "camera", line.constData());
    const qint64 camera = words.at(1).toLongLong();
    const QString link = QString::fromLocal8Bit(words.at(2));
    QVERIFY(running(camera));

    ::kill(pid_t(test.processId()), SIGKILL); // no destructor runs
    QVERIFY(test.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!running(camera), 30000);
    // Its link stays behind, but nobody offers it: the lock beside it goes with the camera's last
    // thread, which may end a moment after the first.
    QTRY_VERIFY_WITH_TIMEOUT(isStaleVirtualPort(link), 30000);
    QDir(QFileInfo(link).absolutePath() + QStringLiteral("/..")).removeRecursively();
}

QTEST_GUILESS_MAIN(TestSimCleanup)
#include "tst_cleanup.moc"
