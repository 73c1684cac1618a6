// The Disk page against the pseudo-terminal camera: the listing and its rows, the selection, the
// card actions with their wire texts, their failures and busy refusals, the card information,
// the Delete key; and the page against the virtual camera's card, with a screenshot.

#include "diskfixture.h"
#include "downloadfolder.h"
#include "resulttext.h"
#include "screenshot.h"
#include "simprocess.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {
// The directory the camera lists in most tests, in the camera's own order.
QList<QByteArray> standardListing()
{
    // Five entries, deliberately out of name order: the page is expected to show "..", A.TXT,
    // B.BIN, SUB, SYS.DAT. Tests that check for 5 rows count these, so adding an entry here means
    // changing those numbers too.
    return {DiskFixture::entryLine("SUB", "____D_"), DiskFixture::entryLine("B.BIN", "_____A", "5"),
            DiskFixture::entryLine("..", "____D_"), DiskFixture::entryLine("A.TXT", "R____A", "1234567"),
            DiskFixture::entryLine("SYS.DAT", "RHS__A", "1234")};
}

// The order of this list is the order of the values column in cardInformation_data, which is
// compared with it position by position.
QList<QLabel *> informationLabels(Ui_MainWindow *ui)
{
    return {ui->volumeLabelValue, ui->fileSystemTypeValue, ui->diskSignatureValue, ui->volumeIdentificationValue,
            ui->countOfDataSectorsValue, ui->sectorsPerClusterValue, ui->bytesPerSectorValue,
            ui->countOfClustersValue};
}

// The ten labels the card commands fill. Tests write a marker into them and then check whether an
// action reset them or left them alone.
QList<QLabel *> allValueLabels(Ui_MainWindow *ui)
{
    return informationLabels(ui) + QList<QLabel *>{ui->freeSectorCountValue, ui->usedSectorCountValue};
}

// QIcon has no equality operator, so two icons count as the same when their 16 pixel renderings
// match.
bool sameIcon(const QIcon &a, const QIcon &b)
{
    return a.pixmap(16).toImage() == b.pixmap(16).toImage();
}
}

class DiskTest : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name, so it has to be a slot. It is public because Qt Test
    // runs the private slots as tests.
    void captureUrl(const QUrl &url) { urls.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void largeDirectory();
    void selection();
    void actions_data();
    void actions();
    void failures_data();
    void failures();
    void entriesRunTogether();
    void busyRefusal_data();
    void busyRefusal();
    void cardInformation_data();
    void cardInformation();
    void deleteKey();
    void virtualCameraCard();

private:
    // Runs one action of the tables on the page.
    void act(const QString &action, const QString &input);
    // Read through the fixture on every call, since the window and its ui are replaced from test
    // to test.
    Ui_MainWindow *ui() const { return f.ui; }

    DiskFixture f;
    // The URLs handed to the desktop during the current test, in order; init() empties the list.
    QList<QUrl> urls;
};

void DiskTest::initTestCase()
{
    // Sizes and counts are compared as text with comma groups, such as 1,234,567, so the machine's
    // own locale must not decide the separator. initTestCase runs before the first init(), hence
    // before the first window is made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Runs before each data row, not just once per function.
void DiskTest::init()
{
    urls.clear();
    // Wrapped in a QByteArray so that the text is compared and not two char pointers. That test
    // builds its own window because it talks to a camera process instead of the fake.
    if (QByteArray(QTest::currentTestFunction()) == "virtualCameraCard")
        return;
    f.connectWindow();
}

// Qt Test calls this after a failed test too, so what a test leaves behind is undone here and not
// at the end of the test.
void DiskTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (busyMutex.tryLock())
        busyMutex.unlock();
    // virtualCameraCard has already called this by the time it gets here, so a second call in a
    // row has to be harmless.
    f.disconnectWindow();
    // When the download folder is a symbolic link, just the link is removed; removing recursively
    // through it would delete the files in the folder it points to.
    const QString folder = DownloadFolder::path();
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

// The lines are in the camera's order, while the other three columns are parallel lists in the
// order of the rows on the page: the i-th name, size and attributes describe one row.
void DiskTest::listing_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QStringList>("names"); // sorted
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QStringList>("attributes");

    QTest::newRow("files and folders") << standardListing() << QStringList{"..", "A.TXT", "B.BIN", "SUB", "SYS.DAT"}
                                       << QStringList{"", "1,234,567", "5", "", "1,234"}
                                       << QStringList{"____D_", "R____A", "_____A", "____D_", "RHS__A"};
    // A directory whose field carries a number anyway shows no size; so does a volume label's
    // directory bit alone; a size of 0 and the largest 32-bit size are shown as they are.
    QTest::newRow("edge sizes") << QList<QByteArray>{DiskFixture::entryLine("DIR", "____D_", "99"),
                                                     DiskFixture::entryLine("EMPTY.TXT", "_____A", "0"),
                                                     DiskFixture::entryLine("HUGE.BIN", "______", "4294967295")}
                                << QStringList{"DIR", "EMPTY.TXT", "HUGE.BIN"} << QStringList{"", "0", "4,294,967,295"}
                                << QStringList{"____D_", "_____A", "______"};
    // With no names the row loop in listing() does not run; what remains is that OLD.TXT is gone
    // and that nothing is selected.
    QTest::newRow("empty directory") << QList<QByteArray>{} << QStringList{} << QStringList{} << QStringList{};
}

void DiskTest::listing()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, names);
    QFETCH(QStringList, sizes);
    QFETCH(QStringList, attributes);

    // A listing replaces whatever was shown.
    f.list({DiskFixture::entryLine("OLD.TXT", "_____A", "1")});
    f.fake->queueReply(DiskFixture::listingReply(lines));
    ui()->LSPushButton->click();
    QCOMPARE(f.fake->commands(), QStringList{"LS"});
    QCOMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready "));

    QCOMPARE(f.names(), names);
    const QFileIconProvider icons;
    QVERIFY(!sameIcon(icons.icon(QFileIconProvider::Folder), icons.icon(QFileIconProvider::File)));
    for (int i = 0; i < names.size(); ++i) {
        const QTreeWidgetItem *row = ui()->diskView->topLevelItem(i);
        QCOMPARE(row->type(), 0);
        QCOMPARE(row->text(1), sizes[i]);
        QCOMPARE(row->text(2), attributes[i]);
        const bool directory = attributes[i].contains('D');
        QVERIFY(sameIcon(row->icon(0), icons.icon(directory ? QFileIconProvider::Folder : QFileIconProvider::File)));
    }
    QVERIFY(ui()->diskView->isSortingEnabled());
    for (int column = 0; column < 3; ++column) { // fitted: fitting again changes nothing
        const int width = ui()->diskView->columnWidth(column);
        ui()->diskView->resizeColumnToContents(column);
        QCOMPARE(ui()->diskView->columnWidth(column), width);
    }
    QVERIFY(!ui()->diskView->currentItem());
    QVERIFY(!ui()->selectedItemBox->isEnabled());
}

void DiskTest::largeDirectory()
{
    // 65540 entries: the first 65536 fill the listing buffer and are shown, the last four are
    // only counted by the camera client.
    QList<QByteArray> lines;
    for (int i = 0; i < 65540; ++i)
        lines << DiskFixture::entryLine("F" + QByteArray::number(i).rightJustified(5, '0') + ".TXT", "_____A",
                                        QByteArray::number(i));
    f.fake->queueReply(DiskFixture::listingReply(lines));
    QElapsedTimer timer;
    timer.start();
    ui()->LSPushButton->click();
    qInfo("listing of 65540 entries shown in %lld ms", timer.elapsed());
    QCOMPARE(ui()->diskView->topLevelItemCount(), 65536);
    QCOMPARE(ui()->diskView->topLevelItem(0)->text(0), QStringLiteral("F00000.TXT"));
    QCOMPARE(ui()->diskView->topLevelItem(65535)->text(0), QStringLiteral("F65535.TXT"));
    QCOMPARE(ui()->diskView->topLevelItem(65535)->text(1), QStringLiteral("65,535"));
    QVERIFY(!f.row("F65536.TXT"));
    // The page says the listing is cut for as long as it shows it, the status bar once.
    const QString cut = QStringLiteral("The listing is cut at 65,536 of 65,540 entries");
    auto *notice = f.window->findChild<QLabel *>(QStringLiteral("listingCutLabel"));
    QVERIFY(notice && !notice->isHidden());
    QVERIFY2(notice->text().startsWith(cut), qPrintable(notice->text()));
    QVERIFY2(f.window->statusBar()->currentMessage().startsWith(cut), qPrintable(f.window->statusBar()->currentMessage()));
    f.list(standardListing());
    QVERIFY(notice->isHidden());
}

void DiskTest::selection()
{
    f.list(standardListing());
    // The text for a new file belongs to no row. It is set here to show that neither a change of
    // selection nor an empty listing touches it.
    ui()->newTextToAppendEdit->setText("kept");

    ui()->diskView->setCurrentItem(f.row("SYS.DAT"));
    QVERIFY(ui()->selectedItemBox->isEnabled());
    QCOMPARE(ui()->entryNameEdit->text(), QStringLiteral("SYS.DAT"));
    // f.boxes() gives one character per check box in the order R, H, S, A, with an underscore for
    // a cleared one. The attributes RHS__A thus read RHSA, since the two middle positions have no
    // box.
    QCOMPARE(f.boxes(), QStringLiteral("RHSA"));
    QVERIFY(ui()->archiveCheckBox->isEnabled());
    // The selected name is offered as a starting point in the field that fits its kind: a file
    // fills the new file name and empties the new folder name, a directory does the reverse, as
    // SUB shows below.
    QCOMPARE(ui()->newFileNameEdit->text(), QStringLiteral("SYS.DAT"));
    QVERIFY(ui()->newFolderNameEdit->text().isEmpty());

    ui()->diskView->setCurrentItem(f.row("SUB"));
    QCOMPARE(ui()->entryNameEdit->text(), QStringLiteral("SUB"));
    QCOMPARE(f.boxes(), QStringLiteral("____"));
    QVERIFY(!ui()->archiveCheckBox->isEnabled()); // directories have no archive control
    QCOMPARE(ui()->newFolderNameEdit->text(), QStringLiteral("SUB"));
    QVERIFY(ui()->newFileNameEdit->text().isEmpty());

    // Going from a directory back to a file has to enable the archive box again.
    ui()->diskView->setCurrentItem(f.row("A.TXT"));
    QCOMPARE(f.boxes(), QStringLiteral("R__A"));
    QVERIFY(ui()->archiveCheckBox->isEnabled());

    // Selecting sends nothing; an empty listing clears the selection's fields.
    QVERIFY(f.fake->commands().isEmpty());
    f.list({});
    QVERIFY(ui()->entryNameEdit->text().isEmpty());
    QCOMPARE(f.boxes(), QStringLiteral("____"));
    QVERIFY(!ui()->selectedItemBox->isEnabled());
    QCOMPARE(ui()->newTextToAppendEdit->text(), QStringLiteral("kept"));
}

// The caller selects the row and queues the replies first; this function just works the widgets.
// QFAIL returns from here but not from the calling test, which goes on with its checks after an
// unknown action has been recorded as a failure.
void DiskTest::act(const QString &action, const QString &input)
{
    // "double click" emits the view's activation signal directly, so no window has to be shown for
    // it; real mouse events are used in virtualCameraCard.
    if (action == "open")
        ui()->CDPRPushButton->click();
    else if (action == "double click")
        emit ui()->diskView->itemActivated(ui()->diskView->currentItem(), 1);
    else if (action == "refresh")
        ui()->LSPushButton->click();
    else if (action == "delete")
        ui()->RMPushButton->click();
    else if (action == "rename") {
        // The name field is overwritten before the click, so the old name in the MV command has to
        // come from the current row and not from this field.
        ui()->entryNameEdit->setText(input);
        ui()->MVPushButton->click();
    } else if (action == "read only")
        ui()->readOnlyCheckBox->click();
    else if (action == "hidden")
        ui()->hiddenCheckBox->click();
    else if (action == "system")
        ui()->systemCheckBox->click();
    else if (action == "archive")
        ui()->archiveCheckBox->click();
    else if (action == "new folder") {
        ui()->newFolderNameEdit->setText(input);
        ui()->MKPushButton->click();
    } else if (action == "new file") {
        // The input is split at its first '|': "LOG.TXT|" gives the name LOG.TXT and an empty
        // text. Any further '|' would stay in the text, and an input without one, such as TYPED,
        // is a name with no text.
        ui()->newFileNameEdit->setText(input.section('|', 0, 0));
        ui()->newTextToAppendEdit->setText(input.section('|', 1));
        ui()->PLPushButton->click();
    } else if (action == "information")
        ui()->DIRefreshButton->click();
    else if (action == "space")
        ui()->DSRefreshButton->click();
    else if (action.startsWith("format"))
        ui()->FMPushButton->click();
    else if (action == "unmount")
        ui()->UMPushButton->click();
    else
        QFAIL(qPrintable("unknown action " + action));
}

// The commands column also steers actions(): an empty list means that nothing may be sent, and an
// LS in it means that a second reply is queued and the new listing is expected on the page. A
// filled attributesAfter means that the row is changed in place.
void DiskTest::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("attributesAfter"); // the row's text after an attribute change

    const QString LS = "LS";
    QTest::newRow("open a directory") << "open" << "SUB" << "" << QStringList{"CD \"SUB\"", LS} << "";
    QTest::newRow("double click a directory") << "double click" << "SUB" << "" << QStringList{"CD \"SUB\"", LS} << "";
    QTest::newRow("open ..") << "open" << ".." << "" << QStringList{"CD \"..\"", LS} << "";
    QTest::newRow("delete") << "delete" << "A.TXT" << "" << QStringList{"RM \"A.TXT\"", LS} << "";
    QTest::newRow("delete a directory") << "delete" << "SUB" << "" << QStringList{"RM \"SUB\"", LS} << "";
    QTest::newRow("rename") << "rename" << "A.TXT" << "NEW.TXT" << QStringList{"MV \"A.TXT\" \"NEW.TXT\"", LS} << "";
    QTest::newRow("rename with a quote")
        << "rename" << "A.TXT" << "my\"file.txt" << QStringList{"MV \"A.TXT\" \"my_file.txt\"", LS} << "";
    // A pasted line break, CR, tab or DEL cannot end the command and start another.
    QTest::newRow("rename with control characters")
        << "rename" << "A.TXT" << "two\nlines\r\tx\x7f" << QStringList{"MV \"A.TXT\" \"two_lines__x_\"", LS} << "";
    // The i with diaeresis is in Latin-1 and is kept, while the arrow becomes an underscore. The
    // last character takes two UTF-16 units but gives one underscore, so the replacement works by
    // character and not by unit.
    QTest::newRow("rename outside Latin-1")
        << "rename" << "A.TXT" << QString::fromUtf8("na\u00efve\u2192x\U0001F600")
        << QStringList{QString::fromUtf8("MV \"A.TXT\" \"na\u00efve_x_\""), LS} << "";
    // The command carries the complete new attribute field, not just the changed letter: R____A
    // with read only cleared is sent as _____A.
    QTest::newRow("clear read only") << "read only" << "A.TXT" << "" << QStringList{"CA \"A.TXT\" \"_____A\""}
                                     << "_____A";
    QTest::newRow("set read only") << "read only" << "B.BIN" << "" << QStringList{"CA \"B.BIN\" \"R____A\""}
                                   << "R____A";
    QTest::newRow("set hidden") << "hidden" << "B.BIN" << "" << QStringList{"CA \"B.BIN\" \"_H___A\""} << "_H___A";
    QTest::newRow("clear system") << "system" << "SYS.DAT" << "" << QStringList{"CA \"SYS.DAT\" \"RH___A\""}
                                  << "RH___A";
    QTest::newRow("clear archive") << "archive" << "B.BIN" << "" << QStringList{"CA \"B.BIN\" \"______\""}
                                   << "______";
    // D has no check box, yet it must survive a change of another attribute: ____D_ with system
    // set becomes __S_D_.
    QTest::newRow("directory keeps D") << "system" << "SUB" << "" << QStringList{"CA \"SUB\" \"__S_D_\""}
                                       << "__S_D_";
    QTest::newRow("new folder") << "new folder" << "" << "a\"b" << QStringList{"MK \"a_b\"", LS} << "";
    // The text is cleaned like the name, one underscore for each replaced character: the two
    // quotes around hi and the line break after them give _hi__.
    QTest::newRow("new file") << "new file" << "" << "LOG\".TXT|he said \"hi\"\n"
                              << QStringList{"PL \"LOG_.TXT\" \"he said _hi__\"", LS} << "";
    // The empty text is still sent as a pair of quotes, so PL has two arguments here as well.
    QTest::newRow("new file, empty text") << "new file" << "" << "LOG.TXT|" << QStringList{"PL \"LOG.TXT\" \"\"", LS}
                                          << "";
    QTest::newRow("unmount") << "unmount" << "A.TXT" << "" << QStringList{"UM"} << "";
    QTest::newRow("format, Yes") << "format yes" << "A.TXT" << "" << QStringList{"FM"} << "";
    // The one row with no commands: after No the card must not be touched.
    QTest::newRow("format, No") << "format no" << "A.TXT" << "" << QStringList{} << "";
}

void DiskTest::actions()
{
    QFETCH(QString, action);
    QFETCH(QString, row);
    QFETCH(QString, input);
    QFETCH(QStringList, commands);
    QFETCH(QString, attributesAfter);

    f.list(standardListing());
    if (!row.isEmpty())
        ui()->diskView->setCurrentItem(f.row(row));
    for (QLabel *label : allValueLabels(ui()))
        label->setText("7");
    if (!commands.isEmpty())
        f.fake->queueReply("ACK\r:");
    if (commands.contains("LS"))
        f.fake->queueReply(DiskFixture::listingReply({DiskFixture::entryLine("AFTER.TXT", "_____A", "3")}));

    QuestionAnswerer answerer(action == "format no" ? QMessageBox::No : QMessageBox::Yes);
    act(action, input);
    QVERIFY(f.fake->waitForCommands(commands.size()));
    QCOMPARE(f.fake->commands(), commands);
    QCOMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready "));

    const QList<QuestionAnswerer::Seen> seen = answerer.seen;
    if (action.startsWith("format")) {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QStringLiteral("Format the camera's card? Every file on it will be erased."));
        QCOMPARE(seen[0].buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(seen[0].defaultButton, int(QMessageBox::No));
    } else {
        QVERIFY2(seen.isEmpty(), qPrintable(seen.value(0).title + ": " + seen.value(0).text));
    }

    if (commands.contains("LS")) {
        QCOMPARE(f.names(), QStringList{"AFTER.TXT"});
    } else if (!attributesAfter.isEmpty()) {
        // The row shows the new attributes at once; no new listing is made.
        QCOMPARE(f.row(row)->text(2), attributesAfter);
        QCOMPARE(f.names().size(), 5);
        QCOMPARE(f.boxes(), QString(attributesAfter[0]) + attributesAfter[1] + attributesAfter[2] + attributesAfter[5]);
    } else if (commands == QStringList{"FM"} || commands == QStringList{"UM"}) {
        for (QLabel *label : allValueLabels(ui()))
            QCOMPARE(label->text(), QStringLiteral("0"));
        QCOMPARE(ui()->diskView->topLevelItemCount(), 0);
        for (QLineEdit *edit : {ui()->newFileNameEdit, ui()->newTextToAppendEdit, ui()->newFolderNameEdit,
                                ui()->entryNameEdit})
            QVERIFY(edit->text().isEmpty());
        QCOMPARE(f.boxes(), QStringLiteral("____"));
        QVERIFY(!ui()->selectedItemBox->isEnabled());
    } else {
        // Format answered No: the page is as it was.
        QCOMPARE(f.names().size(), 5);
        QCOMPARE(ui()->entryNameEdit->text(), row);
        QCOMPARE(ui()->volumeLabelValue->text(), QStringLiteral("7"));
    }
}

// Each action has its own title, while the text of the box depends on the result alone. Opening a
// directory fails here at its CD, so the title is that of the directory change and not of the
// listing.
void DiskTest::failures_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("title");

    QTest::newRow("refresh") << "refresh" << "A.TXT" << "" << "List Directory Error";
    QTest::newRow("open a directory") << "open" << "SUB" << "" << "Change Directory Error";
    QTest::newRow("delete") << "delete" << "A.TXT" << "" << "Remove Entry Error";
    QTest::newRow("rename") << "rename" << "A.TXT" << "NEW.TXT" << "Rename Entry Error";
    QTest::newRow("attributes") << "read only" << "A.TXT" << "" << "Change Attributes Error";
    QTest::newRow("archive") << "archive" << "SYS.DAT" << "" << "Change Attributes Error";
    QTest::newRow("new folder") << "new folder" << "A.TXT" << "NEWDIR" << "New Folder Error";
    QTest::newRow("new file") << "new file" << "A.TXT" << "NEW.TXT|text" << "New File Error";
    QTest::newRow("information") << "information" << "A.TXT" << "" << "Disk Information Error";
    QTest::newRow("space") << "space" << "A.TXT" << "" << "Disk Space Error";
    QTest::newRow("format") << "format yes" << "A.TXT" << "" << "Format Disk Error";
    QTest::newRow("unmount") << "unmount" << "A.TXT" << "" << "Unmount Disk Error";
}

void DiskTest::failures()
{
    QFETCH(QString, action);
    QFETCH(QString, row);
    QFETCH(QString, input);
    QFETCH(QString, title);

    f.list(standardListing());
    ui()->diskView->setCurrentItem(f.row(row));
    const QString attributes = f.row(row)->text(2);
    const QString boxesBefore = f.boxes();
    for (QLabel *label : allValueLabels(ui()))
        label->setText("7");
    f.fake->queueReply("NCK\r:");

    QuestionAnswerer answerer(QMessageBox::Yes);
    act(action, input);
    QVERIFY(f.fake->waitForCommands(1));
    QCOMPARE(f.fake->commands().size(), 1); // no new listing after a failure

    const QList<QuestionAnswerer::Seen> seen = answerer.seen;
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last().title, title);
    QCOMPARE(seen.last().text, trakeyeResultText(-3));
    QCOMPARE(seen.last().buttons, int(QMessageBox::Ok));
    QCOMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready "));

    // The page keeps its rows, the row its name and attributes, the boxes their state.
    QCOMPARE(f.names().size(), 5);
    QCOMPARE(ui()->diskView->currentItem(), f.row(row));
    QCOMPARE(f.row(row)->text(2), attributes);
    QCOMPARE(ui()->entryNameEdit->text(), row);
    QCOMPARE(f.boxes(), boxesBefore);
    for (QLabel *label : allValueLabels(ui()))
        QCOMPARE(label->text(), QStringLiteral("7"));
}

void DiskTest::entriesRunTogether()
{
    // The CR between two entries lost on the line: the refresh fails with its one box and keeps
    // the rows it had, instead of showing a listing without one of the entries.
    f.list(standardListing());
    const QStringList before = f.names();
    QByteArray joined = DiskFixture::entryLine("A.TXT", "_____A", "12");
    joined.chop(1);
    f.fake->queueReply(DiskFixture::listingReply({joined + DiskFixture::entryLine("B.TXT", "_____A", "7"),
                                                  DiskFixture::entryLine("C.TXT", "_____A", "3")}));
    QuestionAnswerer answerer(QMessageBox::Ok);
    ui()->LSPushButton->click();
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("List Directory Error"));
    QCOMPARE(answerer.seen.first().text, trakeyeResultText(-5));
    QTRY_COMPARE(statusBarLabel(f.window.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(f.names(), before);
}

// The titles match those of failures_data for the same actions. Opening a file appears here in
// addition, with the title of a file transfer, as it sends no CD.
void DiskTest::busyRefusal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");

    QTest::newRow("refresh") << "refresh" << "A.TXT" << "List Directory Error";
    QTest::newRow("open a directory") << "open" << "SUB" << "Change Directory Error";
    QTest::newRow("open a file") << "open" << "A.TXT" << "File Transfer Error";
    QTest::newRow("delete") << "delete" << "A.TXT" << "Remove Entry Error";
    QTest::newRow("rename") << "rename" << "A.TXT" << "Rename Entry Error";
    QTest::newRow("read only") << "read only" << "A.TXT" << "Change Attributes Error";
    QTest::newRow("hidden") << "hidden" << "SYS.DAT" << "Change Attributes Error";
    QTest::newRow("archive") << "archive" << "B.BIN" << "Change Attributes Error";
    QTest::newRow("new folder") << "new folder" << "A.TXT" << "New Folder Error";
    QTest::newRow("new file") << "new file" << "A.TXT" << "New File Error";
    QTest::newRow("information") << "information" << "A.TXT" << "Disk Information Error";
    QTest::newRow("space") << "space" << "A.TXT" << "Disk Space Error";
    QTest::newRow("format") << "format yes" << "A.TXT" << "Format Disk Error";
    QTest::newRow("unmount") << "unmount" << "A.TXT" << "Unmount Disk Error";
}

void DiskTest::busyRefusal()
{
    QFETCH(QString, action);
    QFETCH(QString, row);
    QFETCH(QString, title);

    f.list(standardListing());
    ui()->diskView->setCurrentItem(f.row(row));
    const QString boxesBefore = f.boxes();

    QuestionAnswerer answerer(QMessageBox::Yes);
    // The lock is held by the same thread that runs the action, so the action has to give up at
    // once; if it waited for the mutex, the test would hang. No check stands between here and the
    // unlock, because a failed one would return with the mutex still held.
    QVERIFY(busyMutex.tryLock()); // another action holds the window
    // TYPED serves as the new name for the rename, the new folder and the new file; the other
    // actions ignore it.
    act(action, "TYPED");
    busyMutex.unlock();

    QCOMPARE(answerer.seen.size(), 1); // the busy box only: a format asks nothing while busy
    QCOMPARE(answerer.seen[0].title, title);
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Please wait until the graphical user interface is not busy"));
    // No reply was queued either: a refused action must not reach the camera at all.
    QVERIFY(f.fake->commands().isEmpty());
    // The rename's typed name and the toggled check box are put back from the row.
    QCOMPARE(ui()->entryNameEdit->text(), row);
    QCOMPARE(f.boxes(), boxesBefore);
    QCOMPARE(f.names().size(), 5);
}

void DiskTest::cardInformation_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("values");

    // Hexadecimal fields lose their h and are shown with 0x and capital letters, so 1A2Bc3D4h
    // becomes 0x1A2BC3D4. The camera sends 512 before 8, but the page lists sectors per cluster
    // first, so 8 comes before 512 here. This row alone can reveal a swap of the two, since they
    // are equal in the other rows.
    QTest::newRow("information")
        << "information" << QByteArray("\"VIRTUAL CAM\" \"FAT32   \" 1A2Bc3D4h 7FFFh 3862528 512 8 482816")
        << QStringList{"VIRTUAL CAM", "FAT32   ", "0x1A2BC3D4", "0x7FFF", "3,862,528", "8", "512", "482,816"};
    // The padding blanks of the label and of the file system name are kept, and hexadecimal
    // numbers get no leading zeros: 0h is shown as 0x0.
    QTest::newRow("information, zero and 255")
        << "information" << QByteArray("\"NO NAME    \" \"FAT16   \" 0h FFh 0 0 0 0")
        << QStringList{"NO NAME    ", "FAT16   ", "0x0", "0xFF", "0", "0", "0", "0"};
    // 4294967295 is the largest unsigned 32-bit number; held in a signed 32-bit value it would
    // come out as -1.
    QTest::newRow("information, largest") << "information"
                                          << QByteArray("\"LABEL      \" \"FAT32   \" FFFFFFFFh 10h 4294967295 1 1 1")
                                          << QStringList{"LABEL      ", "FAT32   ", "0xFFFFFFFF", "0x10",
                                                         "4,294,967,295", "1", "1", "1"};
    // The free sectors come first and the used ones second. Together they make the 3,862,528 data
    // sectors of the information row above.
    QTest::newRow("space") << "space" << QByteArray("3861000 1528") << QStringList{"3,861,000", "1,528"};
    QTest::newRow("space, empty card") << "space" << QByteArray("0 0") << QStringList{"0", "0"};
}

void DiskTest::cardInformation()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, values);

    // A reply with data is the acknowledgement, a CR, the line, another CR and the closing colon,
    // all queued as one.
    f.fake->queueReply("ACK\r" + line + "\r:");
    // Catches any message box the action might open, so that an error shows up in the check below
    // instead of blocking the test.
    ModalAnswerer answerer;
    act(action, QString());
    QCOMPARE(f.fake->commands(), QStringList{action == "space" ? "DS" : "DI"});
    QVERIFY(answerer.boxes().isEmpty());
    const QList<QLabel *> labels = action == "space"
        ? QList<QLabel *>{ui()->freeSectorCountValue, ui()->usedSectorCountValue}
        : informationLabels(ui());
    // The values are gathered and compared as one list, in the order of the labels chosen above.
    QStringList shown;
    for (QLabel *label : labels)
        shown << label->text();
    QCOMPARE(shown, values);
}

// Key presses depend on focus, so this test needs a window that is really shown, with the Disk
// page in front.
void DiskTest::deleteKey()
{
    f.list(standardListing());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    ui()->diskView->setCurrentItem(f.row("B.BIN"));

    // Elsewhere the Delete key removes nothing.
    ui()->LSPushButton->setFocus();
    // The current row is B.BIN at this point, so it is the focus on another widget, and not a
    // missing selection, that keeps the key from deleting.
    QTest::keyClick(ui()->LSPushButton, Qt::Key_Delete);
    QVERIFY(f.fake->commands().isEmpty());

    ui()->diskView->setFocus();
    // Focus may arrive a little later than the request, once the window is active, so the check is
    // repeated until it holds.
    QTRY_VERIFY(ui()->diskView->hasFocus());
    f.fake->queueReply("ACK\r:");
    // The empty listing after the removal also leaves the view without a current item, which the
    // last step of this test needs.
    f.fake->queueReply(DiskFixture::listingReply({}));
    QTest::keyClick(ui()->diskView, Qt::Key_Delete);
    QVERIFY(f.fake->waitForCommands(2));
    QCOMPARE(f.fake->commands(), (QStringList{"RM \"B.BIN\"", "LS"}));

    // With no current item (the empty listing) the key sends nothing.
    f.fake->clearWritten();
    // The focus is still in the view, so just the current item is lacking this time.
    QTest::keyClick(ui()->diskView, Qt::Key_Delete);
    QVERIFY(f.fake->commands().isEmpty());
}

void DiskTest::virtualCameraCard()
{
    // A card with a text file, a binary file holding CR, NUL and 0xFF bytes, and a folder.
    QTemporaryDir card;
    QVERIFY(card.isValid());
    const QByteArray binary("\x00\r\n\xff:ACK\r\x00\xfe", 11);
    const auto write = [&card](const QString &name, const QByteArray &bytes) {
        QFile file(card.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(QDir(card.path()).mkdir("PHOTOS"));
    QVERIFY(write("README.TXT", "Trakeye card\r\n"));
    QVERIFY(write("DATA.BIN", binary));
    QVERIFY(write("PHOTOS/BALL.TXT", "red\r\n"));

    SimProcess sim({"--card", card.path()});
    QVERIFY2(sim.started(), sim.output.constData());
    f.window = std::make_unique<MainWindow>();
    f.ui = MainWindowTest::ui(f.window.get());
    QDir().mkpath(virtualPortFolder());
    f.link = virtualPortFolder() + QStringLiteral("/virtual-card");
    QFile::remove(f.link);
    QVERIFY(QFile::link(sim.device, f.link));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");

    ModalAnswerer answerer;
    answerer.chooseItem(f.link);
    ui()->actionBegin->trigger();
    QCOMPARE(statusBarLabel(f.window.get(), "connectionLabel")->text(), QStringLiteral("Connected "));

    ui()->LSPushButton->click();
    QCOMPARE(f.names(), (QStringList{"DATA.BIN", "PHOTOS", "README.TXT"}));
    QCOMPARE(f.row("DATA.BIN")->text(1), QStringLiteral("11"));

    // Opening a file copies it byte for byte and hands the copy to the desktop.
    ui()->diskView->setCurrentItem(f.row("DATA.BIN"));
    ui()->CDPRPushButton->click();
    const QString copy = DownloadFolder::path() + "/DATA.BIN";
    QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(copy)});
    QFile saved(copy);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), binary);

    // New entries appear in the new listing.
    ui()->newFolderNameEdit->setText("NEWDIR");
    ui()->MKPushButton->click();
    ui()->newFileNameEdit->setText("NOTE.TXT");
    ui()->newTextToAppendEdit->setText("first line");
    ui()->PLPushButton->click();
    QCOMPARE(f.names(), (QStringList{"DATA.BIN", "NEWDIR", "NOTE.TXT", "PHOTOS", "README.TXT"}));

    ui()->DIRefreshButton->click();
    ui()->DSRefreshButton->click();
    QCOMPARE(ui()->volumeLabelValue->text(), QStringLiteral("VIRTUAL CAM"));
    QVERIFY(ui()->freeSectorCountValue->text() != "0");
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));
    QCOMPARE(urls.size(), 1);

    // The page as a user sees it, for a look by eye.
    ui()->diskView->setCurrentItem(f.row("README.TXT"));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(fitAllPages(f.window.get()));
    ui()->tabWidget->setCurrentWidget(ui()->Disk);
    QCoreApplication::processEvents();

    // Into the folder by a double click (the listing replaces the row being clicked) and back.
    const auto doubleClick = [this](const QString &name) {
        QTreeWidgetItem *row = f.row(name);
        QVERIFY(row);
        const QPoint centre = ui()->diskView->visualItemRect(row).center();
        QTest::mouseClick(ui()->diskView->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(ui()->diskView->viewport(), Qt::LeftButton, {}, centre);
    };
    doubleClick("PHOTOS");
    QTRY_COMPARE(f.names(), (QStringList{".", "..", "BALL.TXT"}));
    doubleClick("..");
    QTRY_COMPARE(f.names().size(), 5);
    ui()->diskView->setCurrentItem(f.row("README.TXT"));
    QCoreApplication::processEvents();

    QVERIFY(saveScreenshot(f.window.get(), QStringLiteral("mainwindow-disk-card")));
    f.disconnectWindow(); // while the camera still runs
}

// Supplies the program's entry point for the class. The moc file is included below because a class
// with Q_OBJECT is defined in this source file and not in a header.
TRAKEYE_UI_TEST_MAIN(DiskTest)
#include "tst_mainwindowdisk.moc"
