// The disk explorer and the card file transfers: the slots of the "Disk" page. Each card action
// is one wrapper run under the busy lock; the rows, texts, the download folder and Save As's
// writer are in diskexplorer.h, downloadfolder.h and cardfilewriter.h.

#include "diskpage.h"

#include "cardfilewriter.h"
#include "commandrunner.h"
#include "diskexplorer.h"
#include "downloadfolder.h"
#include "globals.h"
#include "trakeye.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "windowsettings.h"
#include "wrappers.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

using namespace DiskExplorer;

DiskPage::DiskPage(QWidget *parent) : QWidget(parent)
{
}

DiskPage::~DiskPage() = default;

void DiskPage::setUp(Ui_MainWindow *form, CommandRunner *commandRunner, TransferProgress *progress)
{
    ui = form;
    runner = commandRunner;
    transferProgress = progress;
    view = ui->diskView;
    view->installEventFilter(this); // Delete removes the current entry

    // Save As… sits under Open and Delete in the selected entry's box, Verify Downloads beside it.
    saveAsButton = new QPushButton(tr("Save As…"));
    saveAsButton->setObjectName(QStringLiteral("saveAsPushButton"));
    saveAsButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveAsButton->setToolTip(tr("Save the selected file on this computer (%1)")
                                 .arg(saveAsButton->shortcut().toString(QKeySequence::NativeText)));
    connect(saveAsButton, &QPushButton::clicked, this, &DiskPage::saveAs);
    verifyBox = new QCheckBox(tr("Verify"));
    verifyBox->setObjectName(QStringLiteral("verifyDownloadsCheckBox"));
    verifyBox->setToolTip(tr("Verify Downloads: read each file twice, and save nothing when the two reads differ"));
    verifyBox->setChecked(WindowSettings::verifyDownloads());
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(saveAsButton, 1);
    saveRow->addWidget(verifyBox);
    ui->selectedItemLayout->addLayout(saveRow);
    connect(verifyBox, &QCheckBox::toggled, this, &WindowSettings::rememberVerifyDownloads);

    listingCutLabel = new QLabel;
    listingCutLabel->setObjectName(QStringLiteral("listingCutLabel"));
    listingCutLabel->setWordWrap(true);
    listingCutLabel->hide();
    ui->diskTabLayout->addWidget(listingCutLabel, 6, 0);
}

void DiskPage::resetControls()
{
    clearDiskPage();
    fitColumnsToHeaders();
}

// The empty listing's columns as wide as their headers. Measuring the headers waits while the
// page is out of view (as at the window's start) until it is shown; a listing that arrives
// before then fits the columns to its entries itself.
void DiskPage::fitColumnsToHeaders()
{
    columnsToFit = !isVisible();
    if (columnsToFit)
        return;
    for (int column = 0; column < 3; ++column)
        view->resizeColumnToContents(column);
}

void DiskPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (columnsToFit && view->topLevelItemCount() == 0)
        fitColumnsToHeaders();
    columnsToFit = false;
}

bool DiskPage::eventFilter(QObject *watched, QEvent *event)
{
    // The view alone, never the form: the form is gone while the window's widgets are destroyed.
    if (watched == view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete) && view->currentItem()) {
        removeEntry();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DiskPage::diskInformation()
{
    const QString title = tr("Disk Information Error");
    if (!runner->tryEnterBusy(title))
        return;
    Trakeye_disk_information_t information = {};
    if (runner->wait(runner->start(cameraDiskInformation, &information), title)) {
        const QLocale locale;
        ui->volumeLabelValue->setText(fieldText(information.volumeLabel, sizeof information.volumeLabel));
        ui->fileSystemTypeValue->setText(fieldText(information.fileSystemType, sizeof information.fileSystemType));
        ui->diskSignatureValue->setText(identifierText(information.diskSignature));
        ui->volumeIdentificationValue->setText(identifierText(information.volumeIdentification));
        ui->countOfDataSectorsValue->setText(locale.toString(uint(information.countOfDataSectors)));
        ui->sectorsPerClusterValue->setText(locale.toString(uint(information.sectorsPerCluster)));
        ui->bytesPerSectorValue->setText(locale.toString(uint(information.bytesPerSector)));
        ui->countOfClustersValue->setText(locale.toString(uint(information.countOfClusters)));
    }
    runner->returnToReady();
}

void DiskPage::diskSpace()
{
    const QString title = tr("Disk Space Error");
    if (!runner->tryEnterBusy(title))
        return;
    Trakeye_disk_space_t space = {};
    if (runner->wait(runner->start(cameraDiskSpace, &space), title)) {
        const QLocale locale;
        ui->freeSectorCountValue->setText(locale.toString(uint(space.freeSectorCount)));
        ui->usedSectorCountValue->setText(locale.toString(uint(space.usedSectorCount)));
    }
    runner->returnToReady();
}

void DiskPage::formatDisk()
{
    const QString title = tr("Format Disk Error");
    if (!runner->tryEnterBusy(title))
        return;
    // Formatting erases the whole card at one click: the user confirms it first.
    const auto answer = QMessageBox::question(window(), tr("Format Disk"),
                                              tr("Format the camera's card? Every file on it will be erased."),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (runner->wait(runner->start(cameraFormatDisk), title))
            clearDiskPage();
    }
    runner->returnToReady();
}

void DiskPage::unmountDisk()
{
    const QString title = tr("Unmount Disk Error");
    if (!runner->tryEnterBusy(title))
        return;
    if (runner->wait(runner->start(cameraUnmountDisk), title))
        clearDiskPage();
    runner->returnToReady();
}

// The page after the card was formatted or unmounted: no values, no rows, no selection.
void DiskPage::clearDiskPage()
{
    for (QLabel *label : {ui->volumeLabelValue, ui->fileSystemTypeValue, ui->diskSignatureValue,
                          ui->volumeIdentificationValue, ui->countOfDataSectorsValue, ui->sectorsPerClusterValue,
                          ui->bytesPerSectorValue, ui->countOfClustersValue, ui->freeSectorCountValue,
                          ui->usedSectorCountValue})
        label->setText(QStringLiteral("0"));
    for (QLineEdit *edit : {ui->newFileNameEdit, ui->newTextToAppendEdit, ui->newFolderNameEdit, ui->entryNameEdit})
        edit->clear();
    for (QCheckBox *box : {ui->readOnlyCheckBox, ui->hiddenCheckBox, ui->systemCheckBox, ui->archiveCheckBox})
        box->setChecked(false);
    ui->selectedItemBox->setEnabled(false);
    ui->diskView->clear();
    if (listingCutLabel)
        listingCutLabel->hide();
}

void DiskPage::itemActivated()
{
    itemActivated(ui->diskView->currentItem(), ui->diskView->currentColumn());
}

void DiskPage::itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    if (isDirectoryRow(item))
        changeDirectory(item);
    else
        filePrint(item);
}

void DiskPage::currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (current) {
        const QString name = current->text(NameColumn);
        ui->entryNameEdit->setText(name);
        showRowAttributes(current);
        const bool directory = isDirectoryRow(current);
        ui->archiveCheckBox->setEnabled(!directory);
        saveAsButton->setEnabled(!directory);
        (directory ? ui->newFolderNameEdit : ui->newFileNameEdit)->setText(name);
        (directory ? ui->newFileNameEdit : ui->newFolderNameEdit)->clear();
    } else {
        ui->entryNameEdit->clear();
        for (QCheckBox *box : {ui->readOnlyCheckBox, ui->hiddenCheckBox, ui->systemCheckBox, ui->archiveCheckBox})
            box->setChecked(false);
    }
    ui->selectedItemBox->setEnabled(current != nullptr);
}

// The four attribute check boxes as the row's attribute text has them.
void DiskPage::showRowAttributes(const QTreeWidgetItem *row)
{
    ui->readOnlyCheckBox->setChecked(hasAttribute(row, 'R'));
    ui->hiddenCheckBox->setChecked(hasAttribute(row, 'H'));
    ui->systemCheckBox->setChecked(hasAttribute(row, 'S'));
    ui->archiveCheckBox->setChecked(hasAttribute(row, 'A'));
}

void DiskPage::removeEntry()
{
    removeEntry(ui->diskView->currentItem());
}

void DiskPage::moveEntry()
{
    moveEntry(ui->diskView->currentItem());
}

void DiskPage::changeAttributes()
{
    changeAttributes(ui->diskView->currentItem());
}

void DiskPage::listDirectory()
{
    const QString title = tr("List Directory Error");
    if (!runner->tryEnterBusy(title))
        return;
    // About 1.5 MB, so on the heap; it lives until the rows are built.
    std::vector<Trakeye_directory_entry_t> entries(listingCapacity);
    if (runner->wait(runner->start(cameraListDirectory, entries.data(), listingCapacity, 0u), title)) {
        showListing(ui->diskView, entries.data(), runner->result());
        showListingCut(runner->result());
    }
    runner->returnToReady();
}

// A directory of more entries than the listing holds shows its first ones: the page says so for
// as long as it shows them, the status bar once.
void DiskPage::showListingCut(int listed)
{
    if (listed <= int(listingCapacity)) {
        listingCutLabel->hide();
        return;
    }
    const QLocale locale;
    const QString text = tr("The listing is cut at %1 of %2 entries: the directory holds more than the window shows.")
                             .arg(locale.toString(listingCapacity), locale.toString(listed));
    listingCutLabel->setText(text);
    listingCutLabel->show();
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window()))
        mainWindow->statusBar()->showMessage(text, 20000);
}

void DiskPage::showReadsDiffer(const QByteArray &name)
{
    showTransferError(tr("The two reads of the file differ"),
                      tr("The two reads of %1 differ: the line garbled bytes, and nothing was saved. Try again.")
                          .arg(QString::fromLatin1(name)));
}

// Runs one card command on the row or typed names and relists the directory when it succeeded.
void DiskPage::runCardCommand(const QString &title, const QFuture<int> &future)
{
    const bool ok = runner->wait(future, title);
    runner->returnToReady();
    if (ok)
        listDirectory();
}

void DiskPage::changeDirectory(QTreeWidgetItem *item)
{
    const QString title = tr("Change Directory Error");
    if (!item || !runner->tryEnterBusy(title))
        return;
    const QByteArray name = cameraName(item);
    if (refuseUnsendable(title, name))
        return;
    runCardCommand(title, runner->start(cameraChangeDirectory, name.constData()));
}

void DiskPage::removeEntry(QTreeWidgetItem *item)
{
    const QString title = tr("Remove Entry Error");
    if (!item || !runner->tryEnterBusy(title))
        return;
    const QByteArray name = cameraName(item);
    if (refuseUnsendable(title, name))
        return;
    runCardCommand(title, runner->start(cameraRemoveEntry, name.constData()));
}

void DiskPage::moveEntry(QTreeWidgetItem *item)
{
    const QString title = tr("Rename Entry Error");
    if (!item)
        return;
    if (!runner->tryEnterBusy(title)) {
        ui->entryNameEdit->setText(item->text(NameColumn));
        return;
    }
    const QByteArray oldName = cameraName(item);
    if (refuseUnsendable(title, oldName)) {
        ui->entryNameEdit->setText(item->text(NameColumn));
        return;
    }
    const QByteArray newName = cameraText(ui->entryNameEdit->text());
    const bool ok = runner->wait(runner->start(cameraMoveEntry, oldName.constData(), newName.constData()), title);
    if (!ok)
        ui->entryNameEdit->setText(item->text(NameColumn));
    runner->returnToReady();
    if (ok)
        listDirectory();
}

void DiskPage::changeAttributes(QTreeWidgetItem *item)
{
    const QString title = tr("Change Attributes Error");
    if (!item)
        return;
    // The click has already toggled its box; a refused or failed change puts the boxes back.
    if (!runner->tryEnterBusy(title)) {
        showRowAttributes(item);
        return;
    }
    const QString attributes = attributeText(item, ui->readOnlyCheckBox->isChecked(), ui->hiddenCheckBox->isChecked(),
                                             ui->systemCheckBox->isChecked(), ui->archiveCheckBox->isChecked());
    const QByteArray name = cameraName(item);
    if (refuseUnsendable(title, name)) {
        showRowAttributes(item);
        return;
    }
    const QByteArray text = attributes.toLatin1();
    if (runner->wait(runner->start(cameraChangeAttributes, name.constData(), text.constData()), title))
        item->setText(AttributesColumn, attributes);
    else
        showRowAttributes(item);
    runner->returnToReady();
}

void DiskPage::filePrint(QTreeWidgetItem *item)
{
    const QString title = tr("File Transfer Error");
    if (!item || !runner->tryEnterBusy(title))
        return;
    const QString name = item->text(NameColumn);
    if (refuseUnsendable(title, cameraName(item)))
        return;
    uint32_t size = 0;
    // A size that does not parse or is too large, a name that cannot be one file in the
    // download folder, or a folder that is not the user's alone is refused before anything is
    // sent, rather than after a transfer that can take most of a minute.
    QString problem;
    if (!downloadSize(item, &size))
        problem = tr("The card file's size is not known, or it is larger than 1 MiB.");
    else if (!DownloadFolder::isPlainFileName(name))
        problem = tr("The card file's name \"%1\" is not a plain file name.").arg(name);
    else
        DownloadFolder::prepare(&problem);
    if (!problem.isEmpty()) {
        showTransferError(tr("Unable to open file"), problem);
        runner->returnToReady();
        return;
    }

    QByteArray buffer(qsizetype(size), '\0');
    const QByteArray cameraFileName = cameraName(item);
    // The status bar follows the bytes received; it goes as soon as the transfer ends, before
    // any box about it.
    transferProgress->start(tr("bytes"), &camera.progressDone, &camera.progressTotal);
    // Verified, the file is read a second time and must come the same.
    const bool verify = verifyBox->isChecked();
    bool differ = false;
    const auto transfer = [&](const QByteArray &fileName) {
        const int result = cameraFilePrint(fileName.constData(), buffer.data(), unsigned(size), 0u);
        if (result < 0 || !verify)
            return result;
        QByteArray again(qsizetype(size), '\0');
        const int second = cameraFilePrint(fileName.constData(), again.data(), unsigned(size), 0u);
        differ = second >= 0 && (second != result || again != buffer);
        return second;
    };
    const bool received = runner->wait(runner->start(transfer, cameraFileName), title, transferProgress);
    if (!received || differ) {
        if (differ)
            showReadsDiffer(cameraFileName);
        runner->returnToReady();
        return;
    }

    // The listing's size governs what is written, whatever size the camera reported.
    const QString copy = DownloadFolder::save(name, buffer, &problem);
    if (copy.isEmpty())
        showTransferError(tr("Unable to open file"), problem);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(copy)))
        showUnopenedCopy(copy);
    runner->returnToReady();
}

// The desktop would not open the copy (no application for its type, say). The box keeps the
// transfer's title and text, and says plainly that the file is saved and where, with a button
// that shows it in its folder.
void DiskPage::showUnopenedCopy(const QString &path)
{
    QMessageBox box(QMessageBox::Critical, tr("File Transfer Error"), tr("Unable to close file"), QMessageBox::Ok,
                    window());
    box.setInformativeText(tr("The file was saved as %1, but no application opened it. You can open it from its "
                              "folder.")
                               .arg(QDir::toNativeSeparators(path)));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // the path can be copied
    QPushButton *openFolder = box.addButton(tr("Open Folder"), QMessageBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("openFolderButton"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == openFolder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void DiskPage::saveAs()
{
    const QString title = tr("File Transfer Error");
    QTreeWidgetItem *item = ui->diskView->currentItem();
    if (!item || isDirectoryRow(item) || !runner->tryEnterBusy(title))
        return;
    const QByteArray cameraFileName = cameraName(item);
    if (refuseUnsendable(title, cameraFileName))
        return;

    QFileDialog dialog(window(), tr("Save As"));
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(WindowSettings::fileDialogFolder(QDir::homePath()));
    dialog.selectFile(item->text(NameColumn));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty()) {
        runner->returnToReady();
        return;
    }
    const QString fileName = dialog.selectedFiles().first();
    WindowSettings::rememberFileDialogFolder(fileName);

    CardFileWriter writer(fileName);
    QString problem;
    if (!writer.open(&problem)) {
        showTransferError(tr("Unable to open file"), problem);
        runner->returnToReady();
        return;
    }
    // The bytes go into the file as they arrive, so any size takes the same memory. A block that
    // cannot be written ends the read; that failure is the file's, reported below, not the
    // camera's, so the operation then tells the runner it went well.
    // Verified, the bytes written are hashed as they go, and a second read hashed alone must match.
    struct Hashed {
        CardFileWriter *writer;
        QCryptographicHash hash{QCryptographicHash::Sha256};
        static bool sink(void *context, const unsigned char *bytes, std::size_t count)
        {
            auto *hashed = static_cast<Hashed *>(context);
            hashed->hash.addData(QByteArrayView(reinterpret_cast<const char *>(bytes), qsizetype(count)));
            return !hashed->writer || CardFileWriter::sink(hashed->writer, bytes, count);
        }
    };
    const bool verify = verifyBox->isChecked();
    bool differ = false;
    const auto transfer = [&writer, verify, &differ](const QByteArray &name) {
        Hashed first{&writer}, second{nullptr};
        const int result = verify ? cameraFilePrintTo(name.constData(), Hashed::sink, &first, nullptr)
                                  : cameraFilePrintTo(name.constData(), CardFileWriter::sink, &writer, nullptr);
        if (writer.writeFailed())
            return 0;
        if (result < 0 || !verify)
            return result;
        const int again = cameraFilePrintTo(name.constData(), Hashed::sink, &second, nullptr);
        differ = again >= 0 && first.hash.result() != second.hash.result();
        return again;
    };
    transferProgress->start(tr("bytes"), &camera.progressDone, &camera.progressTotal);
    const bool received = runner->wait(runner->start(transfer, cameraFileName), title, transferProgress);
    // A cancelled or failed transfer leaves nothing under the name (its box, if any, is shown);
    // so do two reads that differ.
    if (!writer.finish(received && !differ, &problem) && received && !differ)
        showTransferError(tr("Unable to open file"), problem);
    if (differ)
        showReadsDiffer(cameraFileName);
    runner->returnToReady();
}

// A name from the camera's listing that holds a double quote or a control character cannot be
// sent back to it: one box says so, nothing is sent and the action ends. False for any other name.
bool DiskPage::refuseUnsendable(const QString &title, const QByteArray &name)
{
    if (trakeyeQuotable(name.constData()))
        return false;
    QMessageBox::critical(window(), title, tr("The name holds characters that cannot be sent to the camera."),
                          QMessageBox::Ok);
    runner->returnToReady();
    return true;
}

// A failed download's box: the fixed text, and the reason in its details.
void DiskPage::showTransferError(const QString &text, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, tr("File Transfer Error"), text, QMessageBox::Ok, window());
    box.setDetailedText(reason);
    box.exec();
}

void DiskPage::printLine()
{
    const QString title = tr("New File Error");
    if (!runner->tryEnterBusy(title))
        return;
    const QByteArray name = cameraText(ui->newFileNameEdit->text());
    const QByteArray text = cameraText(ui->newTextToAppendEdit->text());
    runCardCommand(title, runner->start(cameraPrintLine, name.constData(), text.constData()));
}

void DiskPage::makeDirectory()
{
    const QString title = tr("New Folder Error");
    if (!runner->tryEnterBusy(title))
        return;
    const QByteArray name = cameraText(ui->newFolderNameEdit->text());
    runCardCommand(title, runner->start(cameraMakeDirectory, name.constData()));
}
