// The frames and bitmaps read out of a wire session: whole transfers in the camera's two header
// forms, in order with their times; transfers cut short, refused or answered to another command
// yield nothing. The sessions are written here byte for byte as a camera answers.

#include "sessionpictures.h"

#include <QtTest>

namespace {

// The pixel a test frame holds at (x, y).
uint16_t pixelAt(int x, int y)
{
    return uint16_t(x * 300 + y * 7 + 1);
}

// The camera's answer to "SF h v": the acknowledgement, the columns and the prompt.
QByteArray frameReply(int horizontal, int vertical, const QByteArray &header)
{
    const int columns = 640 >> horizontal, rows = 480 >> vertical;
    QByteArray reply = "ACK\r";
    for (int x = 0; x < columns; ++x) {
        reply += header;
        for (int y = 0; y < rows; ++y) {
            const uint16_t p = pixelAt(x, y);
            reply += char(p & 0xff);
            reply += char(p >> 8);
        }
        reply += '\r';
    }
    return reply + ':';
}

QByteArray bitmapReply(char fill)
{
    return "ACK\r" + QByteArray(600, fill) + "\r:";
}

WireRecord record(qint64 us, bool sent, const QByteArray &bytes)
{
    WireRecord r;
    r.elapsedUs = us;
    r.sent = sent;
    r.baud = 115200;
    r.bytes = bytes;
    return r;
}

// The received bytes in pieces, as a port hands them over.
void receive(WireSection *section, qint64 us, const QByteArray &bytes)
{
    for (int at = 0; at < bytes.size(); at += 100)
        section->records << record(us + at, false, bytes.mid(at, 100));
}

} // namespace

class SessionPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void liveViewCycle();
};

void SessionPicturesTest::frames_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("width"); // 0: no picture
    QTest::newRow("80 x 60") << QByteArray("SF 3 3\r") << frameReply(3, 3, "DAT: ") << 80;
    QTest::newRow("160 x 120, early header") << QByteArray("SF 2 2\r") << frameReply(2, 2, "DAT:") << 160;
    QTest::newRow("320 x 60") << QByteArray("SF 1 3\r") << frameReply(1, 3, "DAT: ") << 320;
    QTest::newRow("cut short") << QByteArray("SF 3 3\r") << frameReply(3, 3, "DAT: ").left(3000) << 0;
    QTest::newRow("refused") << QByteArray("SF 3 3\r") << QByteArray("NCK\r:") << 0;
    QTest::newRow("a later column short") << QByteArray("SF 3 3\r") << frameReply(3, 3, "DAT: ").remove(200, 1) << 0;
    QTest::newRow("the first column short") << QByteArray("SF 3 3\r") << frameReply(3, 3, "DAT: ").remove(10, 1) << 0;
    QTest::newRow("another command") << QByteArray("GM\r") << frameReply(3, 3, "DAT: ") << 0;
}

void SessionPicturesTest::frames()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QFETCH(int, width);
    WireSession session;
    session.sections.append(WireSection());
    WireSection &section = session.sections.last();
    section.records << record(10, true, "\r") << record(20, false, ":") << record(30, true, command);
    receive(&section, 1000, reply);
    const QList<SessionPicture> pictures = sessionPictures(session);
    if (width == 0) {
        QVERIFY(pictures.isEmpty());
        return;
    }
    QCOMPARE(pictures.size(), 1);
    const SessionPicture &p = pictures.first();
    QCOMPARE(p.kind, SessionPicture::Frame);
    QCOMPARE(p.width, width);
    const int height = int(p.pixels.size()) / width;
    QCOMPARE(p.height, height);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 5)
            QCOMPARE(p.pixels[size_t(y * width + x)], pixelAt(x, y));
    QCOMPARE(p.elapsedUs, section.records.last().elapsedUs);
}

// A Live View cycle recorded twice, in two sections: a frame, its bitmap, and a frame cancelled by
// a byte from the host; the whole ones come in order, each with its section and time.
void SessionPicturesTest::liveViewCycle()
{
    WireSession session;
    for (int s = 0; s < 2; ++s) {
        WireSection section;
        section.records << record(0, true, "SF 3 3\r");
        receive(&section, 100, frameReply(3, 3, "DAT: "));
        section.records << record(50000, true, "\rSB\r");
        receive(&section, 50100, bitmapReply(char(0x80 + s)));
        section.records << record(60000, true, "SF 3 3\r");
        receive(&section, 60100, frameReply(3, 3, "DAT: ").left(500));
        section.records << record(61000, true, "\r"); // the cancel
        receive(&section, 61100, ":");
        session.sections << section;
    }
    const QList<SessionPicture> pictures = sessionPictures(session);
    QCOMPARE(pictures.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pictures[i].section, i / 2);
        QCOMPARE(pictures[i].kind, i % 2 ? SessionPicture::Bitmap : SessionPicture::Frame);
    }
    QCOMPARE(int(pictures[1].bitmap.bitmap[0]), 0x80);
    QCOMPARE(int(pictures[3].bitmap.bitmap[599]), 0x81);
    QVERIFY(pictures[1].elapsedUs > pictures[0].elapsedUs);
}

QTEST_GUILESS_MAIN(SessionPicturesTest)
#include "tst_sessionpictures.moc"
