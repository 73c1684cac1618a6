/*
 * Receives a file block by block into a temporary file and decides at the end whether it takes the
 * target's name. open() comes first, then sink() once per block, then finish(). sink() records the
 * first failure's text in the writer, and finish() combines that record with the caller's verdict
 * on the transfer.
 */
#include "cardfilewriter.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

CardFileWriter::CardFileWriter(const QString &target)
    : targetPath(target), file(target)
{
}

bool CardFileWriter::open(QString *problem, bool ownerOnly)
{
    // QSaveFile would write through a link to wherever it points; the file replaces the link.
    if (QFileInfo(targetPath).isSymLink() && !QFile::remove(targetPath)) {
        *problem = translated(QT_TRANSLATE_NOOP("MainWindow", "%1 is a link that cannot be removed.")).arg(targetPath);
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = translated(QT_TRANSLATE_NOOP("MainWindow", "%1: %2")).arg(targetPath, file.errorString());
        return false;
    }
    if (ownerOnly)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool CardFileWriter::sink(void *context, const unsigned char *bytes, std::size_t count)
{
    auto *writer = static_cast<CardFileWriter *>(context);
    // A short write counts as a failure, just like the -1 that write() returns on an error.
    if (writer->file.write(reinterpret_cast<const char *>(bytes), qint64(count)) == qint64(count))
        return true;
    writer->failedWrite = true;
    writer->writeError = writer->file.errorString();
    return false;
}

bool CardFileWriter::finish(bool received, QString *problem)
{
    QString reason;
    // Save As reports a failed write as a successful transfer, so `received` can be true with
    // bytes missing; failedWrite keeps that file from being committed.
    if (received && !failedWrite) {
        if (file.commit())
            return true;
        reason = file.errorString();
    } else {
        // Empty when the transfer itself failed without a write error.
        reason = writeError;
        file.cancelWriting();
        file.commit(); // after cancelWriting() this only removes the temporary file
    }
    if (problem)
        *problem = translated(QT_TRANSLATE_NOOP("MainWindow", "%1: %2")).arg(targetPath, reason);
    return false;
}
