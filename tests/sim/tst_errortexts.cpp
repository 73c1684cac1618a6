// The camera's ERR lines: every code from -10 to -27 has a readable line whose signed byte sum is
// the one the client's table turns into that code.
#include "errortexts.h"
#include "trakeye.h"

#include <QtTest>

using namespace sim;

// Checks the camera's error lines against the client's own table. The table tests make one row per
// text, sum its bytes and let trakeyeErrorForSum turn the sum back into the code, so a reworded
// line with a changed sum fails here. The padding tests build lines for a chosen sum and expect an
// empty result when the message cannot reach it.
class TestErrorTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyCodeHasALine();
    void sumSelectsCode_data();
    void sumSelectsCode();
    void padding_data();
    void padding();
};

void TestErrorTexts::everyCodeHasALine()
{
    for (int code = -10; code >= -27; --code)
        QVERIFY2(!errorLine(code).isEmpty(), qPrintable(QString::number(code)));
    QVERIFY(errorLine(-9).isEmpty());
    QVERIFY(errorLine(-28).isEmpty());
    // -23 has two sums in the table; both are used.
    int lines23 = 0;
    for (const ErrorText &text : errorTexts())
        lines23 += text.code == -23;
    QCOMPARE(lines23, 2);
}

void TestErrorTexts::sumSelectsCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("line");
    for (const ErrorText &text : errorTexts())
        QTest::addRow("%d (%d)", text.code, text.sum) << text.code << text.line;
}

void TestErrorTexts::sumSelectsCode()
{
    QFETCH(int, code);
    QFETCH(QByteArray, line);
    QVERIFY(line.startsWith("ERR "));
    QVERIFY(line.size() < 256);
    QVERIFY(!line.contains('\r'));
    // Only printable ASCII passes, which keeps the signed and the unsigned byte sum the same.
    for (char c : line)
        QVERIFY2(c >= 32 && c < 127, line.constData());
    QCOMPARE(trakeyeErrorForSum(signedByteSum(line)), code);
}

void TestErrorTexts::padding_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("sum");
    QTest::addColumn<bool>("fits");
    QTest::newRow("exact check char") << QByteArray("X") << (265 + 88 + 33) << true;
    // "ERR Disk full" sums to 1127, so blanks of 32 and a printable last character have to supply
    // the other 552, such as 14 blanks and 104.
    QTest::newRow("blanks and check") << QByteArray("Disk full") << 1679 << true;
    // "ERR " sums to 265, and 33 is the lowest last character accepted; the next row's 32 would be
    // a blank.
    QTest::newRow("smallest") << QByteArray("") << 265 + 33 << true;
    QTest::newRow("too small") << QByteArray("") << 265 + 32 << false;
    // The prefix and message alone sum to 2245, already above 1141.
    QTest::newRow("too long message") << QByteArray("A rather long message") << 1141 << false;
}

void TestErrorTexts::padding()
{
    QFETCH(QByteArray, message);
    QFETCH(int, sum);
    QFETCH(bool, fits);
    const QByteArray line = paddedErrorLine(message, sum);
    QCOMPARE(!line.isEmpty(), fits);
    if (fits) {
        QVERIFY(line.startsWith("ERR " + message));
        QCOMPARE(signedByteSum(line), sum);
    }
}

QTEST_APPLESS_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
