// The disk explorer and the card file transfers: the slots of the "Disk" page. Each card action
// is one wrapper run under the busy lock; the rows, texts and the download folder are in
// diskexplorer.h and downloadfolder.h.

#include "mainwindow.h"

#include "diskexplorer.h"
#include "downloadfolder.h"
#include "globals.h"
#include "transferprogress.h"
#include "ui_mainwindow.h"
#include "wrappers.h"

#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>
#include <QtConcurrent>

#include <vector>

using namespace DiskExplorer;

void MainWindow::diskInformation()
{
    const QString title = tr("Disk Information Error");
    if (!tryEnterBusy(title))
        return;
    Trakeye_disk_information_t information = {};
    commandFuture = QtConcurrent::run(cameraDiskInformation, &information);
    if (waitForCommand(title)) {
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
    returnToReady();
}

void MainWindow::diskSpace()
{
    const QString title = tr("Disk Space Error");
    if (!tryEnterBusy(title))
        return;
    Trakeye_disk_space_t space = {};
    commandFuture = QtConcurrent::run(cameraDiskSpace, &space);
    if (waitForCommand(title)) {
        const QLocale locale;
        ui->freeSectorCountValue->setText(locale.toString(uint(space.freeSectorCount)));
        ui->usedSectorCountValue->setText(locale.toString(uint(space.usedSectorCount)));
    }
    returnToReady();
}

void MainWindow::formatDisk()
{
    const QString title = tr("Format Disk Error");
    if (!tryEnterBusy(title))
        return;
    // Formatting erases the whole card at one click: the user confirms it first.
    const auto answer = QMessageBox::question(this, tr("Format Disk"),
                                              tr("Format the camera's card? Every file on it will be erased."),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        commandFuture = QtConcurrent::run(cameraFormatDisk);
        if (waitForCommand(title))
            clearDiskPage();
    }
    returnToReady();
}

void MainWindow::unmountDisk()
{
    const QString title = tr("Unmount Disk Error");
    if (!tryEnterBusy(title))
        return;
    commandFuture = QtConcurrent::run(cameraUnmountDisk);
    if (waitForCommand(title))
        clearDiskPage();
    returnToReady();
}

// The page after the card was formatted or unmounted: no values, no rows, no selection.
void MainWindow::clearDiskPage()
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
}

void MainWindow::itemActivated()
{
    itemActivated(ui->diskView->currentItem(), ui->diskView->currentColumn());
}

void MainWindow::itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    if (isDirectoryRow(item))
        changeDirectory(item);
    else
        filePrint(item);
}

void MainWindow::currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (current) {
        const QString name = current->text(NameColumn);
        ui->entryNameEdit->setText(name);
        showRowAttributes(current);
        const bool directory = isDirectoryRow(current);
        ui->archiveCheckBox->setEnabled(!directory);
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
void MainWindow::showRowAttributes(const QTreeWidgetItem *row)
{
    ui->readOnlyCheckBox->setChecked(hasAttribute(row, 'R'));
    ui->hiddenCheckBox->setChecked(hasAttribute(row, 'H'));
    ui->systemCheckBox->setChecked(hasAttribute(row, 'S'));
    ui->archiveCheckBox->setChecked(hasAttribute(row, 'A'));
}

void MainWindow::removeEntry()
{
    removeEntry(ui->diskView->currentItem());
}

void MainWindow::moveEntry()
{
    moveEntry(ui->diskView->currentItem());
}

void MainWindow::changeAttributes()
{
    changeAttributes(ui->diskView->currentItem());
}

void MainWindow::listDirectory()
{
    const QString title = tr("List Directory Error");
    if (!tryEnterBusy(title))
        return;
    // About 1.5 MB, so on the heap; it lives until the rows are built.
    std::vector<Trakeye_directory_entry_t> entries(listingCapacity);
    commandFuture = QtConcurrent::run(cameraListDirectory, entries.data(), listingCapacity, 0u);
    if (waitForCommand(title))
        showListing(ui->diskView, entries.data(), commandResult);
    returnToReady();
}

// Runs one card command on the row or typed names and relists the directory when it succeeded.
void MainWindow::runCardCommand(const QString &title, const QFuture<int> &future)
{
    commandFuture = future;
    const bool ok = waitForCommand(title);
    returnToReady();
    if (ok)
        listDirectory();
}

void MainWindow::changeDirectory(QTreeWidgetItem *item)
{
    const QString title = tr("Change Directory Error");
    if (!item || !tryEnterBusy(title))
        return;
    const QByteArray name = cameraName(item);
    runCardCommand(title, QtConcurrent::run(cameraChangeDirectory, name.constData()));
}

void MainWindow::removeEntry(QTreeWidgetItem *item)
{
    const QString title = tr("Remove Entry Error");
    if (!item || !tryEnterBusy(title))
        return;
    const QByteArray name = cameraName(item);
    runCardCommand(title, QtConcurrent::run(cameraRemoveEntry, name.constData()));
}

void MainWindow::moveEntry(QTreeWidgetItem *item)
{
    const QString title = tr("Rename Entry Error");
    if (!item)
        return;
    if (!tryEnterBusy(title)) {
        ui->entryNameEdit->setText(item->text(NameColumn));
        return;
    }
    const QByteArray oldName = cameraName(item);
    const QByteArray newName = cameraText(ui->entryNameEdit->text());
    commandFuture = QtConcurrent::run(cameraMoveEntry, oldName.constData(), newName.constData());
    const bool ok = waitForCommand(title);
    if (!ok)
        ui->entryNameEdit->setText(item->text(NameColumn));
    returnToReady();
    if (ok)
        listDirectory();
}

void MainWindow::changeAttributes(QTreeWidgetItem *item)
{
    const QString title = tr("Change Attributes Error");
    if (!item)
        return;
    // The click has already toggled its box; a refused or failed change puts the boxes back.
    if (!tryEnterBusy(title)) {
        showRowAttributes(item);
        return;
    }
    const QString attributes = attributeText(item, ui->readOnlyCheckBox->isChecked(), ui->hiddenCheckBox->isChecked(),
                                             ui->systemCheckBox->isChecked(), ui->archiveCheckBox->isChecked());
    const QByteArray name = cameraName(item);
    const QByteArray text = attributes.toLatin1();
    commandFuture = QtConcurrent::run(cameraChangeAttributes, name.constData(), text.constData());
    if (waitForCommand(title))
        item->setText(AttributesColumn, attributes);
    else
        showRowAttributes(item);
    returnToReady();
}

void MainWindow::filePrint(QTreeWidgetItem *item)
{
    const QString title = tr("File Transfer Error");
    if (!item || !tryEnterBusy(title))
        return;
    const QString name = item->text(NameColumn);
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
        returnToReady();
        return;
    }

    QByteArray buffer(qsizetype(size), '\0');
    const QByteArray cameraFileName = cameraName(item);
    // The status bar follows the bytes received; it goes as soon as the transfer ends, before
    // any box about it.
    transferProgress->start(tr("bytes"), &camera.progressDone, &camera.progressTotal);
    connect(&commandWatcher, &QFutureWatcher<int>::finished, transferProgress, &TransferProgress::finish,
            Qt::SingleShotConnection);
    commandFuture = QtConcurrent::run(cameraFilePrint, cameraFileName.constData(), buffer.data(), unsigned(size), 0u);
    const bool received = waitForCommand(title);
    transferProgress->finish();
    if (!received) {
        returnToReady();
        return;
    }

    // The listing's size governs what is written, whatever size the camera reported.
    const QString copy = DownloadFolder::save(name, buffer, &problem);
    if (copy.isEmpty())
        showTransferError(tr("Unable to open file"), problem);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(copy)))
        showTransferError(tr("Unable to close file"),
                          tr("The copy is saved as %1, but the desktop could not open it.").arg(copy));
    returnToReady();
}

// A failed download's box: the fixed text, and the reason in its details.
void MainWindow::showTransferError(const QString &text, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, tr("File Transfer Error"), text, QMessageBox::Ok, this);
    box.setDetailedText(reason);
    box.exec();
}

void MainWindow::printLine()
{
    const QString title = tr("New File Error");
    if (!tryEnterBusy(title))
        return;
    const QByteArray name = cameraText(ui->newFileNameEdit->text());
    const QByteArray text = cameraText(ui->newTextToAppendEdit->text());
    runCardCommand(title, QtConcurrent::run(cameraPrintLine, name.constData(), text.constData()));
}

void MainWindow::makeDirectory()
{
    const QString title = tr("New Folder Error");
    if (!tryEnterBusy(title))
        return;
    const QByteArray name = cameraText(ui->newFolderNameEdit->text());
    runCardCommand(title, QtConcurrent::run(cameraMakeDirectory, name.constData()));
}
