#pragma once
// Image files of the Viewing page: asking for a file name, and writing a layer to a file so that
// a failed save leaves neither a partial file nor a damaged earlier file of that name.

#include <QImage>
#include <QString>

class QWidget;

// Asks for a file name the way QFileDialog::getOpenFileName and getSaveFileName do: a null string
// when the user cancels. Tests replace the two askers to play the user (nullptr restores the
// dialogs).
using ImageFileAsker = QString (*)(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter);
void setOpenImageFileAsker(ImageFileAsker asker);
void setSaveImageFileAsker(ImageFileAsker asker);
QString askOpenImageFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
QString askSaveImageFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

// Writes the image in the format the file name's suffix names, through a temporary file that
// replaces the named one only once it is complete. False on any failure (unknown or missing
// suffix, a folder that cannot be written, a failed write); the named file is then untouched.
bool writeImageFile(const QImage &image, const QString &fileName);
