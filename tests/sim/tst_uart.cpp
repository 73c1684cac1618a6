// The mismatched-UART model: exact at equal speeds, garbling (wrong or lost bytes) when the
// speeds differ, and deterministic.
#include "uart.h"

#include <QtTest>

using namespace sim;

class TestUart : public QObject
{
    Q_OBJECT
private slots:
    void equalSpeedsAreExact_data();
    void equalSpeedsAreExact();
    void knownBitTimings_data();
    void knownBitTimings();
    void mismatchGarbles_data();
    void mismatchGarbles();
    void acrossLinePassesMatchingSpeeds();
};

void TestUart::equalSpeedsAreExact_data()
{
    QTest::addColumn<int>("baud");
    for (int baud : {19200, 115200, 230400})
        QTest::addRow("%d", baud) << baud;
}

void TestUart::equalSpeedsAreExact()
{
    QFETCH(int, baud);
    // The bit model itself, not the shortcut: every byte value, back to back.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QCOMPARE(decodeAtSpeed(all, baud, baud), all);
}

void TestUart::knownBitTimings_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("receiver");
    QTest::addColumn<QByteArray>("received");
    // Receiver twice as fast: it samples the start bit again as data bit 0.
    QTest::newRow("0xFF to a faster receiver") << QByteArray("\xFF") << 19200 << 38400 << QByteArray("\xFE");
    // Receiver half as fast: it sees data bits 2, 4, 6, then the stop bit and idle line.
    QTest::newRow("0x00 to a slower receiver") << QByteArray(1, '\0') << 38400 << 19200 << QByteArray("\xF8");
    // NUL at a 12 times slower rate holds the line low through the stop bit: a lost frame.
    QTest::newRow("framing error loses the byte") << QByteArray(1, '\0') << 19200 << 230400 << QByteArray();
}

void TestUart::knownBitTimings()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, sender);
    QFETCH(int, receiver);
    QFETCH(QByteArray, received);
    QCOMPARE(decodeAtSpeed(sent, sender, receiver), received);
}

void TestUart::mismatchGarbles_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("receiver");
    const int speeds[] = {19200, 115200, 230400};
    for (int s : speeds)
        for (int r : speeds)
            if (s != r)
                QTest::addRow("%d to %d", s, r) << s << r;
}

void TestUart::mismatchGarbles()
{
    QFETCH(int, sender);
    QFETCH(int, receiver);
    // What the begin sequence and the camera's answers consist of.
    const QByteArray texts[] = {QByteArray("\0\0\0\rRS\r", 7), "BM 230400\r", "\rTrakeye v1.02\r:", "ACK\r:",
                                ":ACK\rTrakeye v1.02\r:"};
    for (const QByteArray &text : texts) {
        const QByteArray heard = decodeAtSpeed(text, sender, receiver);
        QVERIFY2(heard != text, text.constData());
        QVERIFY(!heard.contains("RS\r"));
        QVERIFY(!heard.contains("ACK"));
        QVERIFY(!heard.contains("Trakeye"));
        QCOMPARE(decodeAtSpeed(text, sender, receiver), heard); // the same every time
    }
}

void TestUart::acrossLinePassesMatchingSpeeds()
{
    const QByteArray text("GV\r");
    QCOMPARE(acrossLine(text, 230400, 230400), text);
    QCOMPARE(acrossLine(text, 0, 230400), text); // an unknown speed is taken as matching
    QVERIFY(acrossLine(text, 19200, 230400) != text);
}

QTEST_APPLESS_MAIN(TestUart)
#include "tst_uart.moc"
