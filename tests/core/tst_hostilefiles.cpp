// The file readers against what a name may point at and what a file may hold: a link to
// /dev/zero, a FIFO without a writer, a folder, a file over its format's size, lines without an
// end, and times that are no times. Each reader (recordings, wire sessions, settings profiles)
// refuses them before it reads or where it reads them, saying what and where; none blocks,
// aborts or takes the memory the file asks for.
#include "linefile.h"
#include "packetrecording.h"
#include "settingsprofile.h"
#include "wiresession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

enum class Reader { Recording, Session, Profile };

// The reader's refusal of `path`; empty when it read something. `limit` is the size a recording
// or session may have (a profile's is fixed).
QString readError(Reader reader, const QString &path, qint64 limit)
{
    switch (reader) {
    case Reader::Recording: {
        const Recording recording = readRecording(path, limit);
        return recording.error;
    }
    case Reader::Session:
        return readWireSession(path, limit).error;
    case Reader::Profile: {
        QString error;
        return SettingsProfile::load(path, &error) ? QString() : error;
    }
    }
    return QString();
}

const char *suffixOf(Reader reader)
{
    return reader == Reader::Recording ? ".csv" : reader == Reader::Session ? ".session" : ".json";
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void namesThatAreNoFiles_data();
    void namesThatAreNoFiles();
    void endlessLines_data();
    void endlessLines();
    void timesThatAreNoTimes_data();
    void timesThatAreNoTimes();
    void packetsOverTheMemoryLimit();

private:
    QTemporaryDir dir;
};

void HostileFilesTest::namesThatAreNoFiles_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("target"); // zero, fifo, folder or large
    QTest::addColumn<QString>("expected");
    const QList<QPair<const char *, Reader>> readers = {
        {"recording", Reader::Recording}, {"session", Reader::Session}, {"profile", Reader::Profile}};
    for (const auto &[name, reader] : readers) {
        QTest::addRow("%s: link to /dev/zero", name) << reader << "zero" << "it is a character device, not a file";
        QTest::addRow("%s: FIFO", name) << reader << "fifo" << "it is a FIFO (a named pipe), not a file";
        QTest::addRow("%s: folder", name) << reader << "folder" << "it is a folder, not a file";
    }
    QTest::newRow("recording: over its limit")
        << Reader::Recording << "large"
        << "the file has 1,048,577 bytes (1.0 MiB), more than the 1,048,576 bytes (1.0 MiB) a recording to replay may have";
    QTest::newRow("session: over its limit")
        << Reader::Session << "large"
        << "the file has 1,048,577 bytes (1.0 MiB), more than the 1,048,576 bytes (1.0 MiB) a session may have";
    QTest::newRow("profile: over 1 MiB")
        << Reader::Profile << "large"
        << "the file has 1,048,577 bytes (1.0 MiB), more than the 1,048,576 bytes (1.0 MiB) a settings file may have";
}

// Refused before a byte is read, with what the name is; a FIFO without a writer would block, and
// /dev/zero never ends.
void HostileFilesTest::namesThatAreNoFiles()
{
    QFETCH(Reader, reader);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), '_')
                                      + QLatin1String(suffixOf(reader)));
    QFile::remove(path);
    if (target == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (target == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (target == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(1024 * 1024 + 1)); // a hole: no megabyte written
    }
    QCOMPARE(readError(reader, path, 1024 * 1024), expected);
}

void HostileFilesTest::endlessLines_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("recording: a line of commas")
        << Reader::Recording << QByteArray("mx,my,x1,y1,x2,y2,pixels,confidence\n1,2,3,4,5,6,7,8\n")
        << maximumRecordingLine + 1 << "line 3: longer than the 65,536 bytes (64.0 KiB) a line of a recording may have";
    QTest::newRow("recording: a header of many columns")
        << Reader::Recording << QByteArray() << qsizetype(4000) << "line 1: more than 1024 cells";
    QTest::newRow("session: a record without an end")
        << Reader::Session << QByteArray("# trakeye session 1\n0.000001 > 9600 \"x\"\n")
        << maximumSessionLine + 1 << "line 3: longer than the 16,777,216 bytes (16.0 MiB) a line of a session may have";
}

// A line longer than its format allows stops the reading where it is, and what came before is
// kept: the reader never holds more than a line of the text.
void HostileFilesTest::endlessLines()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, start);
    QFETCH(qsizetype, length);
    QFETCH(QString, expected);
    const QString path = dir.filePath(QStringLiteral("long") + QLatin1String(suffixOf(reader)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(start);
    file.write(QByteArray(length, ','));
    file.write("\n");
    file.close();
    if (reader == Reader::Recording) {
        const Recording recording = readRecording(path, defaultReplayMemory);
        QCOMPARE(recording.error, expected);
        QCOMPARE(recording.packets.size(), qsizetype(start.count('\n') - 1 > 0 ? 1 : 0));
    } else {
        const WireSession session = readWireSession(path);
        QCOMPARE(session.error, expected);
        QCOMPARE(session.sections.value(0).records.size(), 1);
    }
}

void HostileFilesTest::timesThatAreNoTimes_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    const QByteArray header = "elapsed,time,type,mx,my,x1,y1,x2,y2,pixels,confidence\n0.000100,,T,1,2,3,4,5,6,7,8\n";
    const QString elapsed = "line 3: the elapsed time is not a number of seconds from 0 to 86400";
    for (const char *seconds : {"nan", "inf", "-inf", "1e300", "-1", "86400.000001", "99999999999999999.000000", "1.",
                                ".5"})
        QTest::addRow("csv %s", seconds) << Reader::Recording << header + seconds + ",,T,1,2,3,4,5,6,7,8\n" << elapsed;
    for (const char *seconds : {"1e300", "-1", "86400.5", "\"nan\""})
        QTest::addRow("json %s", seconds)
            << Reader::Recording
            << QByteArray("{\"mx\":1,\"my\":2,\"x1\":3,\"y1\":4,\"x2\":5,\"y2\":6,\"pixels\":7,\"confidence\":8}\n{\"elapsed\":")
                   + seconds + ",\"mx\":1,\"my\":2,\"x1\":3,\"y1\":4,\"x2\":5,\"y2\":6,\"pixels\":7,\"confidence\":8}\n"
            << QString(elapsed).replace("line 3", "line 2");
    const QString local = "line 3: the time is not a local time as 2026-05-01T14:03:07.125+02:00";
    for (const char *time : {"2026-02-30T14:03:07.125+02:00", "2026-05-01T24:00:00.000+02:00", "yesterday"})
        QTest::addRow("csv time %s", time)
            << Reader::Recording << header + "0.2," + time + ",T,1,2,3,4,5,6,7,8\n" << local;
    const QString record = "line 3: the time is not a number of seconds from 0 to 86400 with six decimals";
    for (const char *seconds : {"99999999999999999.000000", "86400.000001", "nan.000000", "-1.000000", "1e+10.000000"})
        QTest::addRow("session %s", seconds)
            << Reader::Session << QByteArray("# trakeye session 1\n0.000001 > 9600 \"x\"\n") + seconds + " < 9600 \"y\"\n"
            << record;
}

// Times that are not finite, are negative or are beyond a day are refused naming their line, so
// that no replay can wait for ever or overflow a difference of two times.
void HostileFilesTest::timesThatAreNoTimes()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    if (reader == Reader::Recording) {
        const Recording recording = parseRecording(data, data.startsWith('{') ? RecordingFormat::Json : RecordingFormat::Csv);
        QCOMPARE(recording.error, expected);
        QCOMPARE(recording.packets.size(), 1);
    } else {
        const WireSession session = parseWireSession(data);
        QCOMPARE(session.error, expected);
    }
}

// Packets that would take more than the memory a replay may have stop the reading, however short
// their lines; and the progress callback can stop it too.
void HostileFilesTest::packetsOverTheMemoryLimit()
{
    const QString path = dir.filePath(QStringLiteral("many.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("mx,my,x1,y1,x2,y2,pixels,confidence\n");
    for (int i = 0; i < 20000; ++i)
        file.write("1,2,3,4,5,6,7,8\n");
    file.close();
    const Recording whole = readRecording(path);
    QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
    QCOMPARE(whole.packets.size(), 20000);

    const qint64 limit = file.size() + 1; // the file fits, the packets it makes do not
    const Recording over = readRecording(path, limit);
    QVERIFY2(over.error.contains(QStringLiteral("more than the %1 a replay may take").arg(sizeText(limit))),
             qPrintable(over.error));
    QVERIFY(over.packets.size() < 20000);

    int looks = 0;
    const Recording cancelled = readRecording(path, defaultReplayMemory, [&looks](qint64 done, qint64 total) {
        return done <= total && ++looks < 2;
    });
    QVERIFY(cancelled.cancelled);
    QCOMPARE(looks, 2);
    QVERIFY(cancelled.packets.size() < 20000);
}

QTEST_GUILESS_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"
