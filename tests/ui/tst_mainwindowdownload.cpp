// Opening a card file on the computer, against the pseudo-terminal camera: the copy's bytes,
// the size limits, replacing an earlier copy, the private download folder and what it refuses,
// failed writes that leave no partial file, and the desktop's answer.

#include "diskfixture.h"
#include "downloadfolder.h"
#include "resulttext.h"
#include "transferprogress.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace diskfiles;

// Opens files from the camera's card through the real window, with a fake camera at the other end,
// and checks what reaches the disk and the desktop. A test lists one file, selects its row and
// clicks CDPRPushButton, usually through download(). It then compares four things: the commands
// the fake camera received, the message boxes, the copy in the download folder and the URLs given
// to the desktop. Boxes and URLs collect in members that init() clears, and cleanup() removes the
// download folder, so that no test sees another's results. The progress tests sample the status
// bar from a timer while the click is still running.
class DownloadTest : public QObject
{
    Q_OBJECT

public slots:
    // The handler is registered by this name as a string, so a rename here compiles and then makes
    // every open fail. It is a public slot because Qt Test takes the private ones for tests.
    void captureUrl(const QUrl &url) { urls.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copiesTheFile_data();
    void copiesTheFile();
    void refusedBeforeAnyCommand_data();
    void refusedBeforeAnyCommand();
    void replacesAnEarlierCopy();
    void replacesAPlantedLink();
    void refusedFolder_data();
    void refusedFolder();
    void unwritableFolder();
    void failedWriteLeavesNoPartialFile();
    void cameraFails();
    void desktopRefuses();
    void desktopRefusesOpenFolder();
    void progress();
    void progressEndsBeforeTheFailureBox();

private:
    // What the status bar's progress showed, sampled while a download runs.
    struct Sample {
        // Both flags are read in the same timer tick, so a sample with both set means that bar and
        // box were on screen together.
        bool visible, modal;
        QString count, timeLeft;
    };
    // The samples come from a timer, so run has to process events until the download is over; a
    // run that returned at once would leave the list empty.
    QList<Sample> sampleProgress(const std::function<void()> &run);
    // Null when the window has no such child, which progress() checks before it uses the result.
    TransferProgress *progressBar() const { return f.window->findChild<TransferProgress *>(); }

    // Lists one file and opens it; the camera answers with `bytes` (when given).
    void download(const QByteArray &name, const QByteArray &listedSize, const QByteArray *bytes);
    // Plain joining without any cleaning of the name, so it suits only names that are a single
    // file name.
    QString copyPath(const QString &name) const { return DownloadFolder::path() + "/" + name; }
    QStringList boxTexts() const;

    DiskFixture f;
    QList<QUrl> urls;
    // download() overwrites this list, while sampleProgress() appends to it.
    QList<ModalAnswerer::Seen> boxes;
};

void DownloadTest::initTestCase()
{
    // The progress tests expect texts such as "49,152 of 100,000 bytes", whose grouping commas
    // belong to US English; the fixed default keeps them independent of the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void DownloadTest::init()
{
    // Qt Test runs all functions and rows on one object, so results of the previous run would
    // still be here.
    urls.clear();
    boxes.clear();
    // Catches local files before a real application is started for them. A scheme has one handler
    // at a time, so a test can replace this one by setting another.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");
    f.connectWindow();
}

void DownloadTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    f.disconnectWindow();
    const QString folder = DownloadFolder::path();
    // refusedFolder() may leave a link or a plain file at this path. The link itself has to go,
    // not its target, which is already deleted by now; isSymLink() still recognises a dangling
    // link.
    if (QFileInfo(folder).isSymLink() || QFileInfo(folder).isFile()) {
        QFile::remove(folder);
    } else {
        // unwritableFolder() takes away the write permission, without which the entries inside
        // could not be deleted.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder).removeRecursively();
    }
}

void DownloadTest::download(const QByteArray &name, const QByteArray &listedSize, const QByteArray *bytes)
{
    f.list({DiskFixture::entryLine(name, "_____A", listedSize)});
    QTreeWidgetItem *row = f.ui->diskView->topLevelItem(0);
    QVERIFY(row);
    f.ui->diskView->setCurrentItem(row);
    if (bytes)
        f.fake->queueReply("ACK\r" + QByteArray::number(bytes->size()) + "\r" + *bytes + ":");
    ModalAnswerer answerer;
    f.ui->CDPRPushButton->click();
    boxes = answerer.boxes();
    for (const ModalAnswerer::Seen &box : boxes)
        QCOMPARE(box.title, QStringLiteral("File Transfer Error"));
    QCOMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready "));
}

QStringList DownloadTest::boxTexts() const
{
    QStringList texts;
    for (const ModalAnswerer::Seen &box : boxes)
        texts << box.text;
    return texts;
}

void DownloadTest::copiesTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("listedSize"); // as the camera lists it

    // The length 14 is given because the array would otherwise end at the first NUL, after one
    // byte. The data imitates the reply's own "ACK\r" and ":", so the copy is right only if the
    // announced size decides where the file ends.
    QTest::newRow("CR, NUL, 0xFF and prompt bytes")
        << QByteArray("\r\x00\xff:ACK\r\n\x00\x00\xfe\r:", 14) << QByteArray("14");
    QTest::newRow("empty file") << QByteArray() << QByteArray("0");
    // Two whole chunks of 4096 and a last one of 1808 bytes.
    QTest::newRow("a few chunks") << content(10000) << QByteArray("10000");
    // The largest size that is accepted; one byte more is the first row of the refused sizes.
    QTest::newRow("exactly 1 MiB") << content(1048576) << QByteArray("1048576");
}

void DownloadTest::copiesTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, listedSize);

    download("DATA.BIN", listedSize, &bytes);
    QCOMPARE(f.fake->commands(), QStringList{"PR \"DATA.BIN\""});
    QCOMPARE(boxTexts(), QStringList());
    QCOMPARE(readFile(copyPath("DATA.BIN")), bytes);
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(copyPath("DATA.BIN"))});
    // The copy and its folder are the user's alone.
    QCOMPARE(QFileInfo(DownloadFolder::path()).permissions() & 0x0077, QFile::Permissions());
    // In Qt's permission bits 0x0070 is the group and 0x0007 the others, so the mask leaves
    // nothing for mode 0600, but 0x0044 for mode 0644.
    QCOMPARE(QFileInfo(copyPath("DATA.BIN")).permissions() & 0x0077, QFile::Permissions());
}

void DownloadTest::refusedBeforeAnyCommand_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("listedSize");

    QTest::newRow("1 MiB + 1") << QByteArray("BIG.BIN") << QByteArray("1048577");
    // The largest unsigned 32-bit number. Read as a signed one it would be -1 and slip under an
    // upper limit.
    QTest::newRow("largest size") << QByteArray("BIG.BIN") << QByteArray("4294967295");
    // Names that are not one plain file name in the download folder.
    QTest::newRow("..") << QByteArray("..") << QByteArray("3");
    QTest::newRow(".") << QByteArray(".") << QByteArray("3");
    QTest::newRow("slash") << QByteArray("../EVIL.TXT") << QByteArray("3");
    QTest::newRow("backslash") << QByteArray("..\\EVIL.TXT") << QByteArray("3");
    QTest::newRow("blank") << QByteArray("    ") << QByteArray("3");
}

void DownloadTest::refusedBeforeAnyCommand()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, listedSize);

    // No reply is queued, since the refusal has to come before the camera is asked.
    download(name, listedSize, nullptr);
    QCOMPARE(boxTexts(), QStringList{"Unable to open file"});
    QCOMPARE(boxes[0].buttons, int(QMessageBox::Ok));
    QVERIFY(!boxes[0].detailText.isEmpty());
    QVERIFY(f.fake->commands().isEmpty());
    QVERIFY(urls.isEmpty());
    // The place where "../EVIL.TXT" would land if it were simply joined to the folder.
    QVERIFY(!QFileInfo::exists(DownloadFolder::path() + "/../EVIL.TXT"));
}

void DownloadTest::replacesAnEarlierCopy()
{
    // The second file is shorter on purpose: writing over the first without cutting it would leave
    // its bytes from the sixth on at the end.
    const QByteArray first = content(3000), second("short");
    download("LOG.TXT", "3000", &first);
    download("LOG.TXT", "5", &second);
    QCOMPARE(boxTexts(), QStringList());
    QCOMPARE(readFile(copyPath("LOG.TXT")), second);
    QCOMPARE(urls.size(), 2);
}

void DownloadTest::replacesAPlantedLink()
{
    // A link at the copy's name is replaced by the copy; what it points to is left alone.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    QVERIFY(writeFile(victim, "precious"));
    // The folder has to exist before a link can be put into it, so it is prepared here and not
    // left to the download.
    QVERIFY(!DownloadFolder::prepare().isEmpty());
    QVERIFY(QFile::link(victim, copyPath("LOG.TXT")));

    const QByteArray bytes("card bytes");
    download("LOG.TXT", "10", &bytes);
    QCOMPARE(boxTexts(), QStringList());
    // Writing through the link would have put "card bytes" here.
    QCOMPARE(readFile(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(copyPath("LOG.TXT")).isSymLink());
    QCOMPARE(readFile(copyPath("LOG.TXT")), bytes);
}

void DownloadTest::refusedFolder_data()
{
    QTest::addColumn<QString>("kind");
    // Only the end of the message; the test puts the folder's path and a blank before it.
    QTest::addColumn<QString>("reason"); // in the box's details
    QTest::newRow("open to others") << "open" << "is open to other users";
    QTest::newRow("open to the group") << "group" << "is open to other users";
    QTest::newRow("a link") << "link" << "is a link";
    QTest::newRow("a plain file") << "file" << "cannot be created";
    QTest::newRow("another user's") << "owner" << "belongs to another user";
}

void DownloadTest::refusedFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = DownloadFolder::path();
    QTemporaryDir elsewhere; // private to us, like the real folder
    if (kind == "link") {
        // The target is a private folder of the same user, so being a link is the only ground left
        // for a refusal.
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else if (kind == "file") {
        QVERIFY(writeFile(folder, "not a folder"));
    } else {
        QVERIFY(QDir().mkdir(folder));
        // Each of the two rows adds bits for one party only: "open" gives 0705, where others can
        // read but not write, and "group" gives 0770.
        const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (kind == "open")
            QVERIFY(QFile::setPermissions(folder, mine | QFile::ReadOther | QFile::ExeOther));
        if (kind == "group")
            QVERIFY(QFile::setPermissions(folder, mine | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup));
        if (kind == "owner") {
            // QSKIP leaves the function and marks this row as skipped; cleanup() still removes the
            // folder.
            if (::geteuid() != 0)
                QSKIP("giving the folder to another user needs root");
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
    }

    const QByteArray bytes("card bytes");
    // A reply is queued although no command may go out, so a transfer started by mistake would run
    // through and show up in the checks below.
    download("LOG.TXT", "10", &bytes);
    QCOMPARE(boxTexts(), QStringList{"Unable to open file"});
    QVERIFY2(boxes[0].detailText.contains(folder + " " + reason), qPrintable(boxes[0].detailText));
    QVERIFY(f.fake->commands().isEmpty()); // refused before the transfer
    QVERIFY(urls.isEmpty());
    // Where the copy would be if the link had been followed.
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("LOG.TXT")));
    QVERIFY(!QFileInfo(folder + "/LOG.TXT").isFile());
}

void DownloadTest::unwritableFolder()
{
    if (::geteuid() == 0)
        QSKIP("root writes into any folder; failedWriteLeavesNoPartialFile covers a failing write");
    const QString folder = DownloadFolder::prepare();
    QVERIFY(!folder.isEmpty());
    // Still private to the user, so the folder passes the checks that refusedFolder() covers. The
    // failure comes only when the copy is written, after the command has gone out.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    const QByteArray bytes("card bytes");
    download("LOG.TXT", "10", &bytes);
    QCOMPARE(f.fake->commands(), QStringList{"PR \"LOG.TXT\""});
    QCOMPARE(boxTexts(), QStringList{"Unable to open file"});
    QVERIFY(urls.isEmpty());
    // Hidden entries are listed too, so a temporary file whose name begins with a dot would be
    // found.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void DownloadTest::failedWriteLeavesNoPartialFile()
{
    // An earlier copy, then a download that the file size limit cuts short half way: the earlier
    // copy stays whole, and no partial or temporary file is left beside it.
    const QByteArray earlier("earlier copy");
    download("LOG.TXT", "12", &earlier);
    QCOMPARE(boxTexts(), QStringList());

    const QByteArray bytes = content(200000);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Left at its default action, this signal would end the whole test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
    rlimit limited = saved;
    // Only the soft limit is lowered, which an ordinary user may raise again. At 65536 of 200000
    // bytes the file is well begun when the write fails.
    limited.rlim_cur = 65536;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A failed check inside download() returns there, so the limit and the signal handler are
    // restored in any case.
    download("LOG.TXT", "200000", &bytes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(boxTexts(), QStringList{"Unable to open file"});
    QVERIFY(boxes[0].detailText.startsWith(copyPath("LOG.TXT") + ": "));
    // The one URL is that of the earlier copy.
    QCOMPARE(urls.size(), 1);
    QCOMPARE(readFile(copyPath("LOG.TXT")), earlier);
    QCOMPARE(QDir(DownloadFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"LOG.TXT"});
}

void DownloadTest::cameraFails()
{
    const QByteArray earlier("earlier copy");
    download("LOG.TXT", "12", &earlier);
    // The camera cuts the file short: its own text, and the earlier copy is not touched.
    f.list({DiskFixture::entryLine("LOG.TXT", "_____A", "12")});
    f.ui->diskView->setCurrentItem(f.ui->diskView->topLevelItem(0));
    // A refusal in place of "ACK", without size or data.
    f.fake->queueReply("NCK\r:");
    ModalAnswerer answerer;
    f.ui->CDPRPushButton->click();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("File Transfer Error"));
    QCOMPARE(answerer.boxes()[0].text, trakeyeResultText(-3));
    QCOMPARE(urls.size(), 1);
    QCOMPARE(readFile(copyPath("LOG.TXT")), earlier);
}

// The class has no slot called noSuchHandler, so the call by name fails. This handler takes the
// place of the one set in init().
void DownloadTest::desktopRefuses()
{
    // A handler the desktop cannot call: openUrl answers false.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "noSuchHandler");
    const QByteArray bytes("card bytes");
    download("LOG.TXT", "10", &bytes);
    // The fixed title and text, and beside them that the file was saved, and where.
    QCOMPARE(boxTexts(), QStringList{"Unable to close file"});
    QCOMPARE(boxes[0].informativeText,
             QStringLiteral("The file was saved as %1, but no application opened it. You can open it from its folder.")
                 .arg(copyPath("LOG.TXT")));
    QCOMPARE(readFile(copyPath("LOG.TXT")), bytes); // the copy stays in place
    // The capturing handler was replaced, so nothing may have reached it.
    QVERIFY(urls.isEmpty());
}

// Open Folder in the box shows the folder that holds the copy.
void DownloadTest::desktopRefusesOpenFolder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "noSuchHandler");
    const QByteArray bytes("card bytes");
    f.list({DiskFixture::entryLine("LOG.TXT", "_____A", "10")});
    f.ui->diskView->setCurrentItem(f.ui->diskView->topLevelItem(0));
    f.fake->queueReply("ACK\r10\r" + bytes + ":");
    QStringList buttons;
    QTimer answer;
    // Answers the box by hand because a particular button has to be pressed. The timer still fires
    // while the box holds up the click below.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        // Marked before the button is pressed, so that a later tick which still finds this box
        // does not press again.
        box->setProperty("answered", true);
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // From now on the desktop opens what it is given.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");
        // The capturing handler is back in place before this click, because the click is what
        // opens the folder.
        box->findChild<QAbstractButton *>(QStringLiteral("openFolderButton"))->click();
    });
    answer.start(20);
    f.ui->CDPRPushButton->click();
    // The order of a box's buttons depends on the platform's style.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"OK", "Open Folder"}));
    // Just the folder: the earlier attempt to open the file went to the handler that cannot be
    // called.
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(DownloadFolder::path())});
    QCOMPARE(readFile(copyPath("LOG.TXT")), bytes);
}

QList<DownloadTest::Sample> DownloadTest::sampleProgress(const std::function<void()> &run)
{
    QList<Sample> samples;
    TransferProgress *progress = progressBar();
    QTimer sampler;
    // Also answers a box, after noting what the status bar showed with it.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Taken before the box is accepted, so the sample shows the status bar as it was behind
        // the box.
        samples.append({progress->isVisible(), box != nullptr, progress->progressBar()->text(),
                        progress->timeLeftLabel()->text()});
        if (box) {
            // Only kind, title and text are filled in; tests that use sampleProgress() cannot
            // check a box's buttons or details.
            ModalAnswerer::Seen seen;
            seen.kind = QStringLiteral("box");
            seen.title = box->windowTitle();
            seen.text = box->text();
            boxes.append(seen);
            box->accept();
        }
    });
    sampler.start(40);
    // Blocks until the download ends. The sampler and the variables its lambda refers to live
    // until after that.
    run();
    return samples;
}

void DownloadTest::progress()
{
    // A widget counts as visible only when its window is shown, so without this no sample would
    // show the bar.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(progressBar());
    QVERIFY(!progressBar()->isVisible());

    // Half the file, a pause, then the rest: the status bar shows the bytes counted so far (whole
    // chunks of 4096) and, once the rate is known, the time left.
    const QByteArray bytes = content(100000);
    f.list({DiskFixture::entryLine("HALF.BIN", "_____A", "100000")});
    f.ui->diskView->setCurrentItem(f.ui->diskView->topLevelItem(0));
    // 50000 bytes hold 12 whole chunks, 12 x 4096 = 49152; the remaining 848 are not counted until
    // their chunk is full. The pause before the second piece leaves time for many samples at that
    // count.
    f.fake->queueReply(FakeCamera::Reply{{"ACK\r100000\r" + bytes.left(50000), 0}, {bytes.mid(50000) + ":", 2000}});
    const QList<Sample> samples = sampleProgress([this] { f.ui->CDPRPushButton->click(); });

    bool halfWay = false, timeLeft = false;
    for (const Sample &sample : samples) {
        if (sample.visible && sample.count == QStringLiteral("49,152 of 100,000 bytes")) {
            halfWay = true;
            // One sample is enough, since the first ones at this count may come before the rate is
            // known.
            timeLeft = timeLeft || sample.timeLeft.endsWith(QStringLiteral(" s left"));
        }
    }
    QVERIFY(halfWay);
    QVERIFY(timeLeft);
    QVERIFY(!progressBar()->isVisible()); // gone at the end
    QCOMPARE(readFile(copyPath("HALF.BIN")), bytes);
}

void DownloadTest::progressEndsBeforeTheFailureBox()
{
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The cable is pulled half way through the file.
    const QByteArray bytes = content(100000);
    f.list({DiskFixture::entryLine("HALF.BIN", "_____A", "100000")});
    f.ui->diskView->setCurrentItem(f.ui->diskView->topLevelItem(0));
    f.fake->queueReply(FakeCamera::Reply{{"ACK\r100000\r" + bytes.left(50000), 0}});
    QTimer pull;
    pull.setSingleShot(true);
    QObject::connect(&pull, &QTimer::timeout, [this, &pull] {
        if (progressBar()->progressBar()->text() == QStringLiteral("49,152 of 100,000 bytes"))
            f.fake->hangUp();
        else
            pull.start(40);
    });
    pull.start(40);
    const QList<Sample> samples = sampleProgress([this] { f.ui->CDPRPushButton->click(); });

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("File Transfer Error"));
    QCOMPARE(boxes[0].text, CameraSession::lostNotice()); // the port went away, told as such
    QVERIFY(std::any_of(samples.begin(), samples.end(), [](const Sample &s) { return s.visible; }));
    for (const Sample &sample : samples)
        QVERIFY(!(sample.visible && sample.modal));
    QVERIFY(!progressBar()->isVisible());
    QVERIFY(!QFileInfo::exists(copyPath("HALF.BIN")));
}

TRAKEYE_UI_TEST_MAIN(DownloadTest)
#include "tst_mainwindowdownload.moc"
