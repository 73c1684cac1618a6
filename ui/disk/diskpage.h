#pragma once
// DiskPage: the "Disk" tab. The explorer of the camera's card (its rows, texts and attributes are
// in diskexplorer.h), the card commands, the download of a card file into the download folder
// (downloadfolder.h), opened with the desktop's application for its type, and Save As, which
// streams a card file of any size into a file the user chooses (cardfilewriter.h). With Verify
// Downloads both read the file twice and save nothing when the reads differ: the line carries no
// checksum, and a garbled byte would pass unseen.

#include <QFuture>
#include <QWidget>

class CommandRunner;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TransferProgress;
class Ui_MainWindow;

class DiskPage : public QWidget
{
    Q_OBJECT

public:
    explicit DiskPage(QWidget *parent = nullptr);
    ~DiskPage() override;
    // Called once the form is set up; `progress` is the status bar's transfer progress.
    void setUp(Ui_MainWindow *form, CommandRunner *commandRunner, TransferProgress *progress);

    void resetControls();

public slots:
    void diskInformation();
    void diskSpace();
    void formatDisk();
    void unmountDisk();
    void itemActivated();
    void itemActivated(QTreeWidgetItem *item, int column);
    void currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void removeEntry();
    void moveEntry();
    void changeAttributes();
    void listDirectory();
    void changeDirectory(QTreeWidgetItem *item);
    void filePrint(QTreeWidgetItem *item);
    void removeEntry(QTreeWidgetItem *item);
    void moveEntry(QTreeWidgetItem *item);
    void changeAttributes(QTreeWidgetItem *item);
    void printLine();
    void makeDirectory();
    // Save As… (saveAsPushButton, Ctrl+Shift+S): the selected file, into a file the user chooses.
    void saveAs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearDiskPage();
    void fitColumnsToHeaders();
    void showRowAttributes(const QTreeWidgetItem *row);
    void runCardCommand(const QString &title, const QFuture<int> &future);
    bool refuseUnsendable(const QString &title, const QByteArray &name);
    void showTransferError(const QString &text, const QString &reason);
    void showUnopenedCopy(const QString &path);

    Ui_MainWindow *ui = nullptr;
    CommandRunner *runner = nullptr;
    TransferProgress *transferProgress = nullptr;
    void showListingCut(int listed);
    void showReadsDiffer(const QByteArray &name);

    QPushButton *saveAsButton = nullptr;
    QCheckBox *verifyBox = nullptr;  // verifyDownloadsCheckBox
    QLabel *listingCutLabel = nullptr; // under the listing while it shows only a directory's first entries
    QTreeWidget *view = nullptr; // the card's listing, whose Delete key the page takes
    bool columnsToFit = false;   // the empty listing's columns are fitted when the page is next shown
};
