#pragma once
// CardFileWriter: a card file written into a file on the computer (the one Save As chose, or the
// download folder's copy) as the bytes arrive from the camera (the client's sink form of the file
// read), so a file of any size takes constant memory.
// The bytes go to a temporary file beside the target (QSaveFile) that takes the target's name
// only when the whole file has arrived: a failed or cancelled transfer leaves nothing under the
// name, and an earlier file of that name untouched. A link found at the name is replaced, never
// followed.
//
// open() and finish() run on the GUI thread; sink() runs on the worker that reads the file, while
// the GUI thread leaves the writer alone.

#include <QSaveFile>
#include <QString>

#include <cstddef>

class CardFileWriter
{
public:
    explicit CardFileWriter(const QString &target);

    // Opens the temporary file, readable by its owner only with `ownerOnly`. False, with the
    // reason in `problem`, when the folder cannot be written or a link at the name cannot be
    // removed.
    bool open(QString *problem, bool ownerOnly = false);

    // The client's sink: writes one block. False on a failed write, which ends the transfer.
    static bool sink(void *context, const unsigned char *bytes, std::size_t count);

    // After the transfer: with `received`, the file takes the target's name; otherwise, or when
    // that fails, the temporary file is removed. True when the target now holds the file.
    bool finish(bool received, QString *problem);

    // Whether the transfer ended because a block could not be written (the reason is finish()'s).
    bool writeFailed() const { return failedWrite; }

private:
    QString targetPath;
    QSaveFile file;
    bool failedWrite = false;
    QString writeError;
};
