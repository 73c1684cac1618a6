// placeholder, replaced once the virtual camera exists
#include <QtTest>
class CliSimTest : public QObject
{
    Q_OBJECT
private slots:
    void endToEnd() { QSKIP("the virtual camera is not built yet"); }
};
QTEST_GUILESS_MAIN(CliSimTest)
#include "tst_cli_sim.moc"
