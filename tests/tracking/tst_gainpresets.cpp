// Gain presets kept in the program's settings file (a private one for the test).
#include "gainpresets.h"
#include "runtimefolder.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGainPresets : public QObject
{
    Q_OBJECT
private slots:
    void keptAndApplied();
};

void TestGainPresets::keptAndApplied()
{
    QVERIFY(GainPresets::names().isEmpty());
    const ServoGains calm{400, 100, 350, 80}, brisk{900, 250, 700, 200};
    QVERIFY(GainPresets::save(QStringLiteral("calm"), calm));
    QVERIFY(GainPresets::save(QStringLiteral("pan/tilt 50% brisk"), brisk));
    QVERIFY(!GainPresets::save(QStringLiteral("  "), brisk));
    QCOMPARE(GainPresets::names(), QStringList({"calm", "pan/tilt 50% brisk"}));

    ServoGains gains;
    QVERIFY(GainPresets::load(QStringLiteral("pan/tilt 50% brisk"), &gains));
    QCOMPARE(gains, brisk);
    QVERIFY(!GainPresets::load(QStringLiteral("nothing"), &gains));
    QCOMPARE(gains, brisk);

    QVERIFY(GainPresets::save(QStringLiteral("calm"), brisk)); // overwritten
    QVERIFY(GainPresets::load(QStringLiteral("calm"), &gains));
    QCOMPARE(gains, brisk);
    GainPresets::remove(QStringLiteral("calm"));
    QCOMPARE(GainPresets::names(), QStringList({"pan/tilt 50% brisk"}));
}

int main(int argc, char *argv[])
{
    // The settings file of this run only, never the user's.
    RuntimeFolder runtime;
    RuntimeFolderInUse ownFolders(runtime.path());
    QCoreApplication application(argc, argv);
    TestGainPresets test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gainpresets.moc"
