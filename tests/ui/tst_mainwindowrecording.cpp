// Recording and replay in the window: the Record toggle's file read back against what the
// Tracking page showed; a new dated file for each recording, in the folder and format of Record
// to…, kept for the next run; the status bar's notice while recordings run and where their files
// went; a recording stopped by a removed folder or a full disk, with one message;
// a recording played back through the displays with pause, step and the camera actions refused;
// a window session captured with File > Record Session... and replayed into the window by the
// virtual camera.

#include "connectedwindow.h"
#include "filesizelimit.h"
#include "imagefiles.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "packetrecording.h"
#include "recordcontrols.h"
#include "recordingnotice.h"
#include "recordingmenu.h"
#include "recordingplayer.h"
#include "replaybar.h"
#include "replaycontroller.h"
#include "screenshot.h"
#include "sessioncapture.h"
#include "simprocess.h"
#include "windowsettings.h"
#include "appsettings.h"
#include "wiresession.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <qcustomplot.h>
#include <QRegularExpression>
#include <QSlider>

#include <cstring>
#include <optional>

#include <sys/stat.h>

class RecordingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordStreamsReadBack();
    void newFilePerRecording();
    void noticeWhileRecording();
    void pulledCableEndsRecording();
    void recordingStops_data();
    void recordingStops();
    void replayThroughDisplays();
    void replayHistogramBins_data();
    void replayHistogramBins();
    void replayPositionShown_data();
    void replayPositionShown();
    void heldSliderStaysPut();
    void openRecordingRefused_data();
    void openRecordingRefused();
    void openRecordingCancelled();
    void replayBarScrollsOnASmallScreen();
    void windowSessionReplayed();
    void fileDialogsStartInLastFolder_data();
    void fileDialogsStartInLastFolder();

private:
    // Begin against a virtual camera through the port dialog.
    void connectTo(SimProcess &sim);
    QString trackingValues() const;
    // Open Recording with this file: true once it has been read and starts playing.
    bool openRecording(const QString &path);

    std::unique_ptr<MainWindow> mainWindow;
    Ui_MainWindow *ui = nullptr;
    QTemporaryDir dir;
    QStringList links;
};

void RecordingTest::init()
{
    QVERIFY(dir.isValid());
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
}

void RecordingTest::cleanup()
{
    mainWindow.reset();
    cameraEnd();
    serialPort.close();
    for (const QString &link : links)
        QFile::remove(link);
    links.clear();
}

void RecordingTest::connectTo(SimProcess &sim)
{
    QVERIFY2(sim.started(), sim.output.constData());
    const QString link = advertiseCamera(sim.link(), sim.name);
    QVERIFY(!link.isEmpty());
    links << link;
    const QString failure = beginThroughDialog(mainWindow.get(), link);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

bool RecordingTest::openRecording(const QString &path)
{
    // Caught as the replay starts, before it plays on: a recording written in a moment plays
    // through in a moment at its own pace.
    QSignalSpy started(mainWindow->trackingPage()->replay(), &ReplayController::activeChanged);
    mainWindow->recordingMenu()->openRecordingFile(path);
    return started.wait(10000) && started.first().first().toBool();
}

QString RecordingTest::trackingValues() const
{
    QStringList values;
    for (QLabel *label : {ui->centroidMXValue, ui->centroidMYValue, ui->boundingBoxX1Value, ui->boundingBoxY1Value,
                          ui->boundingBoxX2Value, ui->boundingBoxY2Value, ui->pixelsValue, ui->confidenceValue})
        values << label->text();
    return values.join(' ');
}

QString packetValues(const Trakeye_tracking_data_t &t)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8").arg(t.mx).arg(t.my).arg(t.x1).arg(t.y1).arg(t.x2).arg(t.y2).arg(t.pixels).arg(t.confidence);
}

// A CSV recording of `count` tracking packets a millisecond apart.
bool writeTrackingRecording(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    PacketEncoder encoder(RecordingFormat::Csv, true);
    for (int i = 0; i < count; ++i) {
        RecordedPacket tracking;
        tracking.elapsedUs = i * 1000;
        tracking.tracking = {i % 160, i % 120, 1, 2, 70, 80, 100, 200};
        file.write(encoder.encode(tracking));
    }
    return file.flush();
}

// Two streams in one recording: every packet shown is in the file, the last of each kind as the
// page shows it, with increasing times.
void RecordingTest::recordStreamsReadBack()
{
    SimProcess sim({"--fps", "60"});
    connectTo(sim);
    ModalAnswerer answerer;
    RecordControls *record = mainWindow->trackingPage()->recordControls();
    QCOMPARE(record->button()->objectName(), QStringLiteral("recordButton"));
    const QString path = dir.filePath("streams.csv");
    QVERIFY(record->recordTo(path));
    QVERIFY(record->isRecording());
    StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();

    ui->TCStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() >= 20, 20000);
    ui->TCStopPushButton->click();
    const QString shownTracking = trackingValues();
    ui->GMStartPushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() >= 30, 20000);
    ui->GMStopPushButton->click();
    const QString shownMean = ui->redMeanValue->text() + ' ' + ui->blueStdevValue->text();
    const quint64 shown = display->packetsShown();
    QTRY_VERIFY(record->stateText().contains(QStringLiteral("%1 packets").arg(shown)));
    record->button()->click();
    QVERIFY(!record->isRecording());
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    const Recording recording = readRecording(path);
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QCOMPARE(quint64(recording.packets.size()), shown);
    int lastTracking = -1, lastStatistics = -1;
    for (int i = 0; i < recording.packets.size(); ++i) {
        (recording.packets[i].type == RecordedPacket::Tracking ? lastTracking : lastStatistics) = i;
        if (i > 0)
            QVERIFY(recording.packets[i].elapsedUs > recording.packets[i - 1].elapsedUs);
    }
    QVERIFY(lastTracking >= 0 && lastStatistics > lastTracking);
    QCOMPARE(packetValues(recording.packets[lastTracking].tracking), shownTracking);
    const Trakeye_statistics_data_t &s = recording.packets[lastStatistics].statistics;
    QCOMPARE(QStringLiteral("%1 %2").arg(s.redMean).arg(s.blueStdev), shownMean);
    QCOMPARE(record->stateText(), QStringLiteral("streams.csv (stopped): %1 packets, %2")
                                      .arg(shown).arg(QLocale().formattedDataSize(QFileInfo(path).size())));
}

// Waits until the stream has shown `count` more packets; false when they do not come.
static bool streamPackets(StreamDisplay *display, quint64 count)
{
    const quint64 until = display->packetsShown() + count;
    QDeadlineTimer deadline(20000);
    while (display->packetsShown() < until && !deadline.hasExpired())
        QTest::qWait(10);
    return display->packetsShown() >= until;
}

// Record to… chooses the file and the format; every tick after it starts a new file, named after
// its start, in that folder and format, with the packets from its own start. The next run of the
// program records there too.
void RecordingTest::newFilePerRecording()
{
    WindowSettings::keepBetweenRuns(true);
    const auto forget = qScopeGuard([] { WindowSettings::keepBetweenRuns(false); });
    SimProcess sim({"--fps", "60"});
    connectTo(sim);
    RecordControls *record = mainWindow->trackingPage()->recordControls();
    QCOMPARE(record->recordToAction()->objectName(), QStringLiteral("actionRecord_To"));
    StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();
    const QString folder = dir.filePath("chosen");
    QVERIFY(QDir().mkpath(folder));
    ui->TCStartPushButton->click();

    ModalAnswerer answerer;
    answerer.chooseFile(folder + "/first"); // no suffix: the filter chosen (CSV) gives one
    QElapsedTimer started;
    started.start();
    record->recordToAction()->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    answerer.clear();
    QVERIFY(record->isRecording());
    QVERIFY(record->button()->isChecked());
    QCOMPARE(record->recording().fileName(), folder + "/first.csv");
    QVERIFY(streamPackets(display, 20));
    record->button()->click();
    QVERIFY(!record->isRecording());

    QStringList files{folder + "/first.csv"};
    QList<quint64> counts{record->recording().packets()};
    QList<qint64> sincePrevious{0}; // microseconds from the start of the recording before
    for (int i = 0; i < 2; ++i) { // twice within a second or two: names of their own all the same
        sincePrevious << started.nsecsElapsed() / 1000;
        started.start();
        record->button()->click();
        QVERIFY(record->isRecording());
        files << record->recording().fileName();
        QVERIFY(streamPackets(display, 20));
        record->button()->click();
        counts << record->recording().packets();
    }
    ui->TCStopPushButton->click();
    QVERIFY2(answerer.seen().isEmpty(), "no dialog after Record to…");
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 3);
    const QRegularExpression dated(QStringLiteral("^packets-\\d{8}-\\d{6}(-\\d+)?\\.csv$"));
    for (int i = 0; i < files.size(); ++i) {
        QCOMPARE(QFileInfo(files[i]).path(), folder);
        if (i > 0)
            QVERIFY2(dated.match(QFileInfo(files[i]).fileName()).hasMatch(), qPrintable(files[i]));
        const Recording recording = readRecording(files[i]);
        QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
        QCOMPARE(quint64(recording.packets.size()), counts[i]);
        QVERIFY(counts[i] >= 20);
        // Each file's times start at its own start: the first packet came before a clock going on
        // from the recording before could have reached it.
        if (i > 0)
            QVERIFY2(recording.packets.at(0).elapsedUs < sincePrevious[i],
                     qPrintable(QStringLiteral("%1 us, %2 us").arg(recording.packets.at(0).elapsedUs).arg(sincePrevious[i])));
    }

    // JSON lines chosen: the next recordings are JSON lines, in the next run too.
    answerer.chooseFile(folder + "/second.jsonl");
    record->recordToAction()->trigger();
    QVERIFY(record->isRecording());
    record->button()->click();
    mainWindow = std::make_unique<MainWindow>();
    const QString next = mainWindow->trackingPage()->recordControls()->nextFileName();
    QCOMPARE(QFileInfo(next).path(), folder);
    QCOMPARE(QFileInfo(next).suffix(), QStringLiteral("jsonl"));
}

// While a recording or a session recording runs, the status bar says so with the time it has run
// and what it holds; once each stops, where its file went.
void RecordingTest::noticeWhileRecording()
{
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    auto *notice = mainWindow->findChild<RecordingNotice *>(QStringLiteral("recordingNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isHidden());
    const int windowWidth = mainWindow->width();

    RecordControls *record = mainWindow->trackingPage()->recordControls();
    const QString packets = dir.filePath("notice.csv");
    QVERIFY(record->recordTo(packets));
    RecordedPacket packet;
    packet.tracking = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 3; ++i)
        record->record(packet);
    // The elapsed times as m:ss, which a loaded machine may show a second later.
    const auto shown = [notice] { return QString(notice->fullText()).replace(QRegularExpression("\\b\\d:\\d\\d\\b"), "m:ss"); };
    QTRY_COMPARE(shown(), QStringLiteral("Recording notice.csv: m:ss, 3 packets"));
    QVERIFY(notice->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(notice->fullText().startsWith(QLatin1String("Recording notice.csv: 0:01")), 10000);

    const QString session = dir.filePath("notice.session");
    mainWindow->recordingMenu()->setSessionFile(session);
    mainWindow->recordingMenu()->recordSessionAction()->trigger();
    QVERIFY(mainWindow->recordingMenu()->sessionCapture()->isRecording());
    const QString bytes = QLocale().formattedDataSize(qint64(mainWindow->recordingMenu()->sessionCapture()->bytes()));
    QCOMPARE(shown(), QStringLiteral("Recording notice.csv: m:ss, 3 packets  |  Recording the session to "
                                     "notice.session: m:ss, %1").arg(bytes));
    QCOMPARE(mainWindow->width(), windowWidth); // however long the text

    record->button()->setChecked(false); // unticked, as the page would while connected
    QCOMPARE(shown(), QStringLiteral("Recording the session to notice.session: m:ss, %1").arg(bytes));
    mainWindow->recordingMenu()->recordSessionAction()->trigger();
    QVERIFY(!mainWindow->recordingMenu()->sessionCapture()->isRecording());
    QCOMPARE(notice->fullText(), QStringLiteral("Recorded the session (%1) to %2").arg(bytes, session));
    QCOMPARE(notice->toolTip(), notice->fullText());

    // A stop alone says where the packets went.
    QVERIFY(record->recordTo(packets));
    record->record(packet);
    record->button()->setChecked(false); // unticked, as the page would while connected
    QCOMPARE(notice->fullText(), QStringLiteral("Recorded 1 packet to %1").arg(packets));
    QVERIFY(notice->isVisible());
    QCOMPARE(RecordingNotice::elapsedText(3723000), QStringLiteral("1:02:03"));
}

// A pulled cable ends the recording, with what came until then in the file and the status bar
// saying where it went.
void RecordingTest::pulledCableEndsRecording()
{
    SimProcess sim({"--fps", "60"});
    connectTo(sim);
    ModalAnswerer answerer; // the stream's error box
    RecordControls *record = mainWindow->trackingPage()->recordControls();
    QVERIFY(record->recordTo(dir.filePath("cable.csv")));
    StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();
    ui->TCStartPushButton->click();
    QVERIFY(streamPackets(display, 5));
    sim.process.write("hangup 0\n");
    QTRY_VERIFY_WITH_TIMEOUT(!record->isRecording(), 10000);
    QVERIFY(!mainWindow->session()->isConnected());
    QVERIFY(!record->button()->isChecked());
    const Recording recording = readRecording(dir.filePath("cable.csv"));
    QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
    QCOMPARE(quint64(recording.packets.size()), record->recording().packets());
    QVERIFY(recording.packets.size() >= 5);
    auto *notice = mainWindow->findChild<RecordingNotice *>(QStringLiteral("recordingNotice"));
    QCOMPARE(notice->fullText(), QStringLiteral("Recorded %1 packets to %2").arg(recording.packets.size()).arg(dir.filePath("cable.csv")));
}

void RecordingTest::recordingStops_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("removed folder") << false;
    QTest::newRow("full disk") << true;
}

// The recording stops by itself with one box; what was written before reads back.
void RecordingTest::recordingStops()
{
    QFETCH(bool, fullDisk);
    QVERIFY(QDir(dir.path()).mkpath("folder"));
    const QString path = dir.filePath("folder/packets.jsonl");
    QFile::remove(path);
    SimProcess sim; // the page (and its toggle) works while connected
    connectTo(sim);
    RecordControls *record = mainWindow->trackingPage()->recordControls();
    std::optional<FileSizeLimit> limit;
    if (fullDisk) {
        limit.emplace(30000);
        QVERIFY(limit->isActive());
    }
    ModalAnswerer answerer;
    QVERIFY(record->recordTo(path));
    QVERIFY(record->isRecording());
    RecordedPacket packet;
    packet.tracking = {1, 2, 3, 4, 5, 6, 7, 8};
    QTimer feed; // packets as a stream would bring them
    int fed = 0;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        for (int i = 0; i < 20; ++i)
            record->record(packet);
        ++fed;
    });
    feed.start(5);
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    if (!fullDisk)
        QVERIFY(QDir(dir.filePath("folder")).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!record->isRecording(), 10000);
    QTRY_COMPARE(answerer.boxes().size(), 1);
    // Packets keep coming (60 more rounds of them, with the box answerer looking in between): no
    // second box.
    const int fedAtBox = fed;
    QTRY_VERIFY_WITH_TIMEOUT(fed >= fedAtBox + 60, 20000);
    feed.stop();
    limit.reset();
    QCOMPARE(answerer.boxes().size(), 1);
    QVERIFY(!record->button()->isChecked());
    const QString text = answerer.boxes().first().text;
    QVERIFY2(text.contains(fullDisk ? QString::fromLocal8Bit(std::strerror(EFBIG)) : QStringLiteral("removed")), qPrintable(text));
    if (fullDisk) {
        const Recording recording = readRecording(path);
        QVERIFY2(recording.error.isEmpty(), qPrintable(recording.error));
        QVERIFY(recording.packets.size() > 10);
        // The count is what the file holds, not what was handed over before the disk filled.
        QCOMPARE(record->recording().packets(), quint64(recording.packets.size()));
        QCOMPARE(record->recording().bytes(), quint64(QFileInfo(path).size()));
    }
}

// A recording played through the displays, with no camera: the values shown are the recorded
// ones, step and pause work, and the camera actions are refused until it is closed.
void RecordingTest::replayThroughDisplays()
{
    QList<RecordedPacket> packets;
    for (int i = 0; i < 6; ++i) {
        RecordedPacket tracking;
        tracking.tracking = {10 + i, 20 + i, 1, 2, 70 + i, 80, 100 * i, 200 + i};
        packets << tracking;
    }
    RecordedPacket mean;
    mean.type = RecordedPacket::Statistics;
    mean.statistics = {201, 202, 203, 1, 2, 3, 4, 5, 6, 7, 8, 209};
    packets << mean;
    const QString path = dir.filePath("replay.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    PacketEncoder encoder(RecordingFormat::Csv, true);
    for (const RecordedPacket &packet : packets)
        file.write(encoder.encode(packet));
    file.close();

    const QString title = mainWindow->windowTitle();
    QVERIFY(openRecording(path));
    ReplayController *replay = mainWindow->trackingPage()->replay();
    RecordingPlayer *player = replay->recordingPlayer();
    player->pause();
    player->seek(0);
    QCOMPARE(mainWindow->windowTitle(), title + " - Replay of replay.csv");
    QCOMPARE(ui->tabWidget->currentWidget(), ui->Tracking);
    QVERIFY(!replay->bar()->isHidden());
    QVERIFY(ui->Tracking->isEnabled() && replay->bar()->isEnabled());

    replay->bar()->stepButton()->click();
    QCOMPARE(trackingValues(), packetValues(packets[0].tracking));
    replay->bar()->stepButton()->click();
    QCOMPARE(trackingValues(), packetValues(packets[1].tracking));
    QVERIFY(!player->isPlaying());
    QVERIFY(replay->bar()->positionText().startsWith("packet 2 of 7"));
    QCOMPARE(replay->bar()->positionSlider()->value(), 2);
    replay->bar()->positionSlider()->setValue(5);
    replay->bar()->stepButton()->click();
    QCOMPARE(trackingValues(), packetValues(packets[5].tracking));

    // Camera actions are refused with a message; nothing connects.
    {
        ModalAnswerer answerer;
        ui->actionBegin->trigger();
        ui->TCStartPushButton->click();
        QCOMPARE(answerer.boxes().size(), 2);
        QVERIFY2(answerer.boxes().first().text.contains("A recording is playing"), qPrintable(answerer.boxes().first().text));
        QVERIFY(!serialPort.isOpen());
        QVERIFY(busyLockFree());
    }

    // Played as fast as possible to its end: the statistics of the last packet are shown.
    replay->bar()->speedBox()->setCurrentIndex(2);
    replay->bar()->playButton()->click();
    QTRY_COMPARE(player->position(), 7);
    QCOMPARE(ui->redMeanValue->text(), QStringLiteral("201"));
    QCOMPARE(ui->blueStdevValue->text(), QStringLiteral("209"));
    QVERIFY(!player->isPlaying());

    // A look by eye: the replay bar and the Record toggle on the page, the replay in the title.
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    QVERIFY(fitAllPages(mainWindow.get()));
    QVERIFY(saveScreenshot(mainWindow.get(), QStringLiteral("replay")));

    replay->bar()->closeButton()->click();
    QVERIFY(!replay->isActive());
    QVERIFY(replay->bar()->isHidden());
    QCOMPARE(mainWindow->windowTitle(), title);
    QVERIFY(mainWindow->session()->state() != CameraSession::State::Replaying);
    QVERIFY(!ui->TCStartPushButton->isEnabled()); // disconnected again
}

void RecordingTest::replayHistogramBins_data()
{
    QTest::addColumn<int>("bins");
    for (int bins = 1; bins <= 64; bins *= 2)
        QTest::addRow("%d bins", bins) << bins;
}

// A replayed histogram is drawn with as many bars as it has bins, its last bar its last value.
void RecordingTest::replayHistogramBins()
{
    QFETCH(int, bins);
    RecordedPacket histogram;
    histogram.type = RecordedPacket::Histogram;
    histogram.channel = 1;
    QByteArray values;
    for (int i = 0; i < bins; ++i)
        values.append(char(3 * i + 2));
    histogram.setBins(reinterpret_cast<const uint8_t *>(values.constData()), bins);
    const QString path = dir.filePath("histogram.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PacketEncoder(RecordingFormat::Csv, true).encode(histogram));
    file.close();

    QVERIFY(openRecording(path));
    ReplayController *replay = mainWindow->trackingPage()->replay();
    replay->recordingPlayer()->pause();
    replay->recordingPlayer()->seek(0);
    replay->bar()->stepButton()->click();
    mainWindow->findChild<StreamDisplay *>()->flush();
    QCPBars *bars = histogramBars(mainWindow.get());
    QCOMPARE(bars->data()->size(), bins);
    QCOMPARE(bars->data()->at(bins - 1)->value, (3 * (bins - 1) + 2) / 255.0);
}

void RecordingTest::replayPositionShown_data()
{
    QTest::addColumn<bool>("pause");
    QTest::newRow("played to its end") << false;
    QTest::newRow("paused on the way") << true;
}

// Played as fast as possible, the replay bar shows the position about once a refresh, not once a
// packet; where the replay stops is shown exactly.
void RecordingTest::replayPositionShown()
{
    QFETCH(bool, pause);
    const int count = 3000;
    const QString path = dir.filePath("fast.csv");
    QVERIFY(writeTrackingRecording(path, count));

    ReplayController *replay = mainWindow->trackingPage()->replay();
    RecordingPlayer *player = replay->recordingPlayer();
    const int stop = pause ? count / 2 : count;
    // Watched from before the replay starts: on a loaded machine its first turn may already play
    // past the middle at the recording's own pace.
    if (pause)
        connect(player, &RecordingPlayer::positionChanged, this, [player, stop](int position) {
            if (position == stop)
                player->pause();
        });
    QVERIFY(openRecording(path));
    ReplayBar *bar = replay->bar();
    auto *where = bar->findChild<QLabel *>(QStringLiteral("replayPositionLabel"));
    QVERIFY(where);
    const int before = bar->positionDrawings();
    bar->speedBox()->setCurrentIndex(2); // as fast as possible
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 60000);
    QCOMPARE(player->position(), stop);
    const QString expected = QStringLiteral("packet %1 of %2,").arg(stop).arg(count);
    QVERIFY2(where->text().startsWith(expected), qPrintable(where->text()));
    QCOMPARE(where->text(), bar->positionText());
    QCOMPARE(bar->positionSlider()->value(), stop);
    const int drawings = bar->positionDrawings() - before;
    QVERIFY2(drawings < stop / 4, qPrintable(QStringLiteral("%1 drawings for %2 packets").arg(drawings).arg(stop)));

    // A step and a seek after it are shown at once.
    if (pause) {
        bar->stepButton()->click();
        QVERIFY2(where->text().startsWith(QStringLiteral("packet %1 of").arg(stop + 1)), qPrintable(where->text()));
        QCOMPARE(bar->positionSlider()->value(), stop + 1);
        player->seek(10);
        QVERIFY2(where->text().startsWith(QStringLiteral("packet 10 of")), qPrintable(where->text()));
        QCOMPARE(bar->positionSlider()->value(), 10);
    }
}

void RecordingTest::openRecordingRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to /dev/zero") << "zero" << "it is a character device, not a file";
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO (a named pipe), not a file";
    // The window's memory setting lowered to a few kilobytes stands in for a file of gigabytes.
    QTest::newRow("larger than the replay may take")
        << "large" << "the file has 22,000 bytes (21.5 KiB), more than the 20,000 bytes (19.5 KiB) a recording to replay may have";
}

// Open Recording refuses, before it reads a byte, a name that is no file (a FIFO held the window
// until a writer came, /dev/zero aborted it) and a file larger than a replay may take, with one
// box saying why and how large.
void RecordingTest::openRecordingRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString path = dir.filePath(target + ".csv");
    QFile::remove(path);
    if (target == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (target == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(22000));
    }
    newAppSettings()->setValue(QStringLiteral("Replay/memoryLimit"), 20000);
    ModalAnswerer answerer;
    mainWindow->recordingMenu()->openRecordingFile(path);
    newAppSettings()->remove(QStringLiteral("Replay/memoryLimit"));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Cannot play %1: %2").arg(path, reason));
    ReplayController *replay = mainWindow->trackingPage()->replay();
    QVERIFY(!replay->isLoading() && !replay->isActive());
}

// A recording is read off the GUI thread with its progress and Cancel; Cancel leaves no replay
// and no box.
void RecordingTest::openRecordingCancelled()
{
    const QString path = dir.filePath("long.csv");
    QVERIFY(writeTrackingRecording(path, 20000));
    ReplayController *replay = mainWindow->trackingPage()->replay();
    ModalAnswerer answerer;
    mainWindow->recordingMenu()->openRecordingFile(path);
    QVERIFY(replay->isLoading());
    auto *progress = mainWindow->findChild<QProgressDialog *>(QStringLiteral("recordingProgress"));
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QStringLiteral("Reading %1...").arg(path));
    QSignalSpy ended(replay->recordingLoader(), &RecordingLoader::finished);
    QPushButton *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    QVERIFY(ended.wait(10000));
    QVERIFY(!replay->isActive());
    QVERIFY(answerer.boxes().isEmpty());
    QTRY_VERIFY(!mainWindow->findChild<QProgressDialog *>(QStringLiteral("recordingProgress")));
    // Opened again and left alone, it plays.
    QVERIFY(openRecording(path));
    QCOMPARE(replay->recordingPlayer()->count(), 20000);
}

// While the user holds the slider, a playing replay moves on without pulling the slider from
// under the hand; let go, the slider shows the position again.
void RecordingTest::heldSliderStaysPut()
{
    const int count = 3000;
    const QString path = dir.filePath("held.csv");
    QVERIFY(writeTrackingRecording(path, count));
    QVERIFY(openRecording(path));
    ReplayController *replay = mainWindow->trackingPage()->replay();
    RecordingPlayer *player = replay->recordingPlayer();
    ReplayBar *bar = replay->bar();
    QSlider *slider = bar->positionSlider();
    slider->setSliderDown(true);
    slider->setValue(100); // the drag seeks
    QCOMPARE(player->position(), 100);
    bar->speedBox()->setCurrentIndex(2); // as fast as possible
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 60000);
    QCOMPARE(player->position(), count);
    QCOMPARE(slider->value(), 100);
    auto *where = bar->findChild<QLabel *>(QStringLiteral("replayPositionLabel"));
    QVERIFY2(where->text().startsWith(QStringLiteral("packet %1 of").arg(count)), qPrintable(where->text()));
    slider->setSliderDown(false);
    QCOMPARE(slider->value(), count);
    QCOMPARE(player->position(), count);
}

// The replay bar makes the Tracking page taller: on a small screen the page scrolls to show it,
// rather than squeezing the values above it into each other.
void RecordingTest::replayBarScrollsOnASmallScreen()
{
    mainWindow->show();
    mainWindow->resize(1100, 700);
    ui->tabWidget->setCurrentWidget(ui->Tracking);
    auto *content = mainWindow->findChild<QWidget *>(QStringLiteral("TrackingContent"));
    QVERIFY(content);
    const QString path = dir.filePath("small.csv");
    QVERIFY(writeTrackingRecording(path, 10));
    QVERIFY(openRecording(path));
    QTRY_VERIFY(mainWindow->trackingPage()->replay()->bar()->isVisible());
    QTRY_VERIFY2(content->height() >= content->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(content->height()).arg(content->sizeHint().height())));
    QVERIFY(ui->centroidMXValue->height() >= ui->centroidMXValue->sizeHint().height());
}

// A window session captured from the virtual camera and replayed into the window: the same
// actions get the same answers, and the replay meets no command it did not expect.
void RecordingTest::windowSessionReplayed()
{
    const QString session = dir.filePath("window.session");
    QFile::remove(session);
    // The replay stops its stream well before the recorded one ran dry: a recording holds only
    // the packets that were sent before its stop.
    auto actions = [&](quint64 packets) {
        ModalAnswerer answerer; // a failure shows a box: answered, and the test fails on it
        StreamDisplay *display = mainWindow->findChild<StreamDisplay *>();
        const quint64 before = display->packetsShown();
        ui->TCStartPushButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(display->packetsShown() >= before + packets, 20000);
        ui->TCStopPushButton->click();
        ui->actionEnd->trigger();
        QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).title + ": " + answerer.boxes().value(0).text));
    };
    {
        SimProcess sim;
        mainWindow->recordingMenu()->setSessionFile(session);
        mainWindow->recordingMenu()->recordSessionAction()->setChecked(true);
        QVERIFY(mainWindow->recordingMenu()->sessionCapture()->isRecording());
        connectTo(sim);
        actions(40);
        mainWindow->recordingMenu()->recordSessionAction()->setChecked(false);
    }
    const WireSession capture = readWireSession(session);
    QVERIFY2(capture.error.isEmpty(), qPrintable(capture.error));
    QCOMPARE(capture.sections.size(), 1);
    QByteArray sent;
    for (const WireRecord &record : capture.sections.first().records) {
        if (record.sent)
            sent += record.bytes;
    }
    QVERIFY(sent.contains("TC\r"));

    cleanup();
    init();
    SimProcess replay({"--replay", session}, QStringLiteral("real"));
    connectTo(replay);
    actions(10);
    replay.process.write("status\n");
    QTRY_VERIFY_WITH_TIMEOUT((replay.output += replay.process.readAllStandardOutput()).contains(", done"), 10000);
    const QByteArray errors = replay.process.readAllStandardError();
    QVERIFY2(!errors.contains("differs"), errors.constData());
}

namespace {
// Open Recording's dialog, played by the test: the folder it was offered, and the file it answers.
QString offeredFolder;
QString answeredFile;

QString answerOpenDialog(QWidget *, const QString &, const QString &directory, const QString &)
{
    offeredFolder = directory;
    return answeredFile;
}
} // namespace

void RecordingTest::fileDialogsStartInLastFolder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("answer"); // in a folder of its own
    QTest::newRow("Open Recording") << QStringLiteral("open") << QStringLiteral("recordings/replay.csv");
    QTest::newRow("Record Packets") << QStringLiteral("record") << QStringLiteral("packets/streams.csv");
    QTest::newRow("Record Session") << QStringLiteral("session") << QStringLiteral("sessions/window.session");
}

// The recording dialogs start in the folder of the file last chosen in any of the window's file
// dialogs, and the file chosen in them is the one the next dialog starts beside.
void RecordingTest::fileDialogsStartInLastFolder()
{
    QFETCH(QString, dialog);
    QFETCH(QString, answer);
    WindowSettings::keepBetweenRuns(true);
    const auto forget = qScopeGuard([] {
        WindowSettings::keepBetweenRuns(false);
        setOpenImageFileAsker(nullptr);
    });
    const QString last = dir.filePath("last");
    QVERIFY(QDir().mkpath(last));
    WindowSettings::rememberFileDialogFolder(last + "/frame.png");
    const QString file = dir.filePath(answer);
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));

    QString offered;
    if (dialog == QLatin1String("open")) {
        QFile recording(file);
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.write(PacketEncoder(RecordingFormat::Csv, true).encode(RecordedPacket()));
        recording.close();
        setOpenImageFileAsker(answerOpenDialog);
        answeredFile = file;
        mainWindow->recordingMenu()->openRecordingAction()->trigger();
        offered = offeredFolder;
        QTRY_VERIFY(mainWindow->trackingPage()->replay()->isActive());
        mainWindow->trackingPage()->replay()->close();
    } else {
        ModalAnswerer answerer;
        answerer.chooseFile(file);
        if (dialog == QLatin1String("record")) {
            RecordControls *record = mainWindow->trackingPage()->recordControls();
            record->recordToAction()->trigger();
            QVERIFY(record->isRecording());
            record->button()->setChecked(false);
        } else {
            QAction *action = mainWindow->recordingMenu()->recordSessionAction();
            action->trigger();
            QVERIFY(mainWindow->recordingMenu()->sessionCapture()->isRecording());
            action->trigger();
        }
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().kind, QStringLiteral("file"));
        offered = QFileInfo(answerer.seen().first().current).path();
    }
    QCOMPARE(QDir::cleanPath(offered), last);
    QVERIFY(QFile::exists(file));
    QCOMPARE(WindowSettings::fileDialogFolder(QString()), QFileInfo(file).path());
}

TRAKEYE_UI_TEST_MAIN(RecordingTest)
#include "tst_mainwindowrecording.moc"
