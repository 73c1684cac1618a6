/*
 * Asks for image file names through two replaceable functions, with Qt's dialogs as the fallback,
 * and writes images through saveImage(). The two pointers are shared by the whole program, so a
 * replacement stays in force until it is set again.
 */
#include "imagefiles.h"

#include "frameimage.h"

#include <QFileDialog>

namespace {
ImageFileAsker openAsker = nullptr;
ImageFileAsker saveAsker = nullptr;
}

void setOpenImageFileAsker(ImageFileAsker asker) { openAsker = asker; }
void setSaveImageFileAsker(ImageFileAsker asker) { saveAsker = asker; }

QString askOpenImageFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (openAsker)
        return openAsker(parent, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString askSaveImageFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (saveAsker)
        return saveAsker(parent, caption, directory, filter);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

bool writeImageFile(const QImage &image, const QString &fileName)
{
    // A null image returns false before saveImage() is reached.
    return !image.isNull() && saveImage(image, fileName);
}
