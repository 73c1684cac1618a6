#include "imagefiles.h"

#include "frameimage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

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
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (image.isNull() || format.isEmpty() || !canWriteImageFormat(format))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    setPngLevel(writer, -1);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
