// Save As on the Disk page against the pseudo-terminal camera: the button and its shortcut, the
// file's bytes at any size (beyond the download's 1 MiB), the dialog cancelled, a Cancel or a
// pulled cable during the transfer and a failed write that leave nothing under the name (and an
// earlier file of that name as it was), a link planted at the name replaced, not followed; and
// Verify Downloads, for Save As and for opening a file, with reads that agree and that differ.

#include "cancelclicker.h"
#include "diskfixture.h"
#include "downloadfolder.h"
#include "resulttext.h"
#include "screenshot.h"
#include "transferprogress.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace diskfiles;

class SaveAsTest : public QObject
{
    Q_OBJECT

public slots:
    void captureUrl(const QUrl &url) { openedUrls << url; }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonAndShortcut();
    void savesTheBytes_data();
    void savesTheBytes();
    void dialogCancelled();
    void cancelLeavesNothing();
    void pulledCableLeavesNothing();
    void failedWriteLeavesNothing();
    void plantedLinkIsReplaced();
    void verifiedDownloads_data();
    void verifiedDownloads();

private:
    // Lists one file of the listed size and selects it.
    void selectFile(const QByteArray &name, const QByteArray &listedSize);
    // Save As into `target` (answering the dialog, and Yes to replacing a file there); the camera
    // answers with `reply` when given. The boxes shown meanwhile.
    QList<ModalAnswerer::Seen> saveAs(const QString &target, const FakeCamera::Reply &reply);
    QPushButton *button() const { return f.window->findChild<QPushButton *>(QStringLiteral("saveAsPushButton")); }
    QStringList folderEntries() const
    {
        return QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    DiskFixture f;
    std::unique_ptr<QTemporaryDir> folder;
    QList<QUrl> openedUrls;
};

void SaveAsTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void SaveAsTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    f.connectWindow();
}

void SaveAsTest::cleanup()
{
    f.disconnectWindow();
    folder.reset();
}

void SaveAsTest::selectFile(const QByteArray &name, const QByteArray &listedSize)
{
    f.list({DiskFixture::entryLine(name, "_____A", listedSize)});
    QTreeWidgetItem *row = f.ui->diskView->topLevelItem(0);
    QVERIFY(row);
    f.ui->diskView->setCurrentItem(row);
}

QList<ModalAnswerer::Seen> SaveAsTest::saveAs(const QString &target, const FakeCamera::Reply &reply)
{
    if (!reply.isEmpty())
        f.fake->queueReply(reply);
    ModalAnswerer answerer;
    if (!target.isEmpty())
        answerer.chooseFile(target);
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        answerer.pressButton(QStringLiteral("&Yes")); // the file dialog's question whether to replace it
    button()->click();
    [&] { QCOMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready ")); }();
    QList<ModalAnswerer::Seen> shown;
    for (const ModalAnswerer::Seen &seen : answerer.seen())
        if (seen.kind == QLatin1String("box") && seen.text.contains(QLatin1String("already exists")) == false)
            shown << seen;
    return shown;
}

void SaveAsTest::buttonAndShortcut()
{
    QPushButton *saveAs = button();
    QVERIFY(saveAs);
    QCOMPARE(saveAs->text(), QStringLiteral("Save As…"));
    QCOMPARE(saveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QVERIFY(f.ui->selectedItemBox->isAncestorOf(saveAs));
    // Under Open and Delete, for a file only, with Verify Downloads beside it.
    QLayout *row = f.ui->selectedItemLayout->itemAt(f.ui->selectedItemLayout->indexOf(f.ui->RMPushButton) + 1)->layout();
    QVERIFY(row);
    QCOMPARE(row->indexOf(saveAs), 0);
    QCOMPARE(row->indexOf(f.window->findChild<QCheckBox *>(QStringLiteral("verifyDownloadsCheckBox"))), 1);
    f.list({DiskFixture::entryLine("LOG.TXT", "_____A", "10"), DiskFixture::entryLine("FOLDER", "____D_")});
    f.ui->diskView->setCurrentItem(f.row("FOLDER"));
    QVERIFY(!saveAs->isEnabled());
    f.ui->diskView->setCurrentItem(f.row("LOG.TXT"));
    QVERIFY(saveAs->isEnabled());

    // The shortcut on the Disk page opens the dialog, offering the card name.
    f.window->show();
    f.ui->tabWidget->setCurrentWidget(f.ui->Disk);
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    saveScreenshot(f.window.get(), QStringLiteral("disk-page-save-as")); // for a look by eye
    ModalAnswerer answerer;
    QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(answerer.seen().size(), 1); // a button's shortcut clicks it a moment later
    QCOMPARE(answerer.seen()[0].kind, QStringLiteral("file"));
    QCOMPARE(QFileInfo(answerer.seen()[0].current).fileName(), QStringLiteral("LOG.TXT"));
    QVERIFY(f.fake->commands().isEmpty());
}

void SaveAsTest::savesTheBytes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("CR, NUL and prompt bytes") << 14;
    QTest::newRow("a few blocks") << 10000;
    QTest::newRow("3 MiB, beyond the download's ceiling") << 3 * 1024 * 1024;
}

void SaveAsTest::savesTheBytes()
{
    QFETCH(int, size);
    const QByteArray bytes = size == 14 ? QByteArray("\r\x00\xff:ACK\r\n\x00\x00\xfe\r:", 14) : content(size);
    selectFile("DATA.BIN", QByteArray::number(size));
    const QString target = folder->filePath("kept.bin");
    const QList<ModalAnswerer::Seen> boxes =
        saveAs(target, {{"ACK\r" + QByteArray::number(size) + "\r" + bytes + ":", 0}});
    QCOMPARE(boxes.size(), 0);
    QCOMPARE(f.fake->commands(), QStringList{"PR \"DATA.BIN\""});
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(folderEntries(), QStringList{"kept.bin"});
}

void SaveAsTest::verifiedDownloads_data()
{
    QTest::addColumn<bool>("saveAs"); // else opened from the download folder
    QTest::addColumn<bool>("garbled");
    for (const bool saveAs : {false, true}) {
        QTest::addRow("%s, reads agree", saveAs ? "Save As" : "open") << saveAs << false;
        QTest::addRow("%s, second read garbled", saveAs ? "Save As" : "open") << saveAs << true;
    }
}

// Verify Downloads reads the file twice: reads that agree save it, reads that differ save nothing
// and say so, in one box.
void SaveAsTest::verifiedDownloads()
{
    QFETCH(bool, saveAs);
    QFETCH(bool, garbled);
    auto *verify = f.window->findChild<QCheckBox *>(QStringLiteral("verifyDownloadsCheckBox"));
    QVERIFY(verify);
    verify->setChecked(true);
    const QByteArray bytes = content(5000);
    QByteArray second = bytes;
    if (garbled)
        second[2500] = char(second[2500] ^ 0x10);
    selectFile("DATA.BIN", QByteArray::number(bytes.size()));
    const QByteArray reply = "ACK\r" + QByteArray::number(bytes.size()) + "\r";
    f.fake->queueReply(reply + bytes + ":");
    QList<ModalAnswerer::Seen> boxes;
    const QString target = folder->filePath("kept.bin");
    if (saveAs) {
        boxes = this->saveAs(target, {{reply + second + ":", 0}});
    } else {
        f.fake->queueReply(reply + second + ":");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");
        ModalAnswerer answerer;
        f.ui->CDPRPushButton->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        boxes = answerer.boxes();
    }
    verify->setChecked(false);
    QCOMPARE(f.fake->commands(), QStringList({"PR \"DATA.BIN\"", "PR \"DATA.BIN\""}));
    const QString saved = saveAs ? target : DownloadFolder::path() + "/DATA.BIN";
    if (garbled) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("The two reads of the file differ"));
        QVERIFY2(boxes[0].detailText.contains("nothing was saved"), qPrintable(boxes[0].detailText));
        QVERIFY(!QFileInfo::exists(saved));
        QVERIFY(openedUrls.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(readFile(saved), bytes);
    }
    QFile::remove(saved);
    openedUrls.clear();
}

void SaveAsTest::dialogCancelled()
{
    selectFile("DATA.BIN", "10");
    const QList<ModalAnswerer::Seen> boxes = saveAs(QString(), {});
    QVERIFY(boxes.isEmpty());
    QVERIFY(f.fake->commands().isEmpty());
    QVERIFY(folderEntries().isEmpty());
}

// Cancel during the transfer closes the port, as for every long command: no box, nothing under
// the name, an earlier file of that name as it was.
void SaveAsTest::cancelLeavesNothing()
{
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const QString target = folder->filePath("kept.bin");
    QVERIFY(writeFile(target, "an earlier file"));
    const QByteArray bytes = content(100000);
    selectFile("HALF.BIN", "100000");
    auto *progress = f.window->findChild<TransferProgress *>();
    // Once the first half's progress has shown.
    CancelClicker canceller(f.window.get(), [&] {
        return progress->progressBar()->text() == QStringLiteral("49,152 of 100,000 bytes");
    });
    const QList<ModalAnswerer::Seen> boxes =
        saveAs(target, {{"ACK\r100000\r" + bytes.left(50000), 0}, {bytes.mid(50000) + ":", 60000}});
    QVERIFY(canceller.hasClicked());
    QVERIFY(boxes.isEmpty());
    QCOMPARE(folderEntries(), QStringList{"kept.bin"});
    QCOMPARE(readFile(target), QByteArray("an earlier file"));
    QVERIFY(!progress->isVisible());
}

void SaveAsTest::pulledCableLeavesNothing()
{
    const QString target = folder->filePath("kept.bin");
    const QByteArray bytes = content(100000);
    selectFile("HALF.BIN", "100000");
    auto *progress = f.window->findChild<TransferProgress *>();
    QTimer pull;
    QObject::connect(&pull, &QTimer::timeout, [&] {
        if (progress->progressBar()->text() == QStringLiteral("49,152 of 100,000 bytes")) {
            pull.stop();
            f.fake->hangUp();
        }
    });
    pull.start(40);
    const QList<ModalAnswerer::Seen> boxes = saveAs(target, {{"ACK\r100000\r" + bytes.left(50000), 0}});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("File Transfer Error"));
    QCOMPARE(boxes[0].text, trakeyeResultText(-9));
    QVERIFY(folderEntries().isEmpty());
}

// A write that fails half-way (the file size limit plays a full disk) ends the transfer at once,
// with the file's reason; nothing stays under the name.
void SaveAsTest::failedWriteLeavesNothing()
{
    const QString target = folder->filePath("kept.bin");
    const QByteArray bytes = content(600 * 1024);
    selectFile("BIG.BIN", QByteArray::number(bytes.size()));
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QList<ModalAnswerer::Seen> boxes =
        saveAs(target, {{"ACK\r" + QByteArray::number(bytes.size()) + "\r" + bytes + ":", 0}});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("File Transfer Error"));
    QCOMPARE(boxes[0].text, QStringLiteral("Unable to open file"));
    QVERIFY2(boxes[0].detailText.startsWith(target + ": "), qPrintable(boxes[0].detailText));
    QVERIFY(folderEntries().isEmpty());
}

void SaveAsTest::plantedLinkIsReplaced()
{
    const QString target = folder->filePath("kept.bin");
    const QString victim = folder->filePath("victim");
    QVERIFY(writeFile(victim, "not to be touched"));
    QVERIFY(QFile::link(victim, target));
    const QByteArray bytes = content(3000);
    selectFile("DATA.BIN", "3000");
    const QList<ModalAnswerer::Seen> boxes = saveAs(target, {{"ACK\r3000\r" + bytes + ":", 0}});
    QVERIFY(boxes.isEmpty());
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(readFile(victim), QByteArray("not to be touched"));
}

TRAKEYE_UI_TEST_MAIN(SaveAsTest)
#include "tst_mainwindowsaveas.moc"
