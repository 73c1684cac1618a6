#include "layerfiles.h"

#include "imagefiles.h"
#include "imagelayers.h"
#include "windowsettings.h"

#include <QDateTime>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QMessageBox>

namespace {
const char imageFilter[] =
    QT_TRANSLATE_NOOP("LayerFiles", "Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)");

// The path the image file dialogs start from: the last folder chosen and a file name.
QString imageDialogPath(const QString &fileName)
{
    return QDir::cleanPath(WindowSettings::fileDialogFolder(QDir::homePath()) + QDir::separator() + fileName);
}

// The name a save offers says what the picture is, its size and when it came, so two saves never
// offer the same name: "frame-160x120-20261226-101500.png".
QString saveName(const char *what, const QPixmap &layer, const QDateTime &taken)
{
    return QStringLiteral("%1-%2x%3-%4.png")
        .arg(QLatin1String(what))
        .arg(layer.width())
        .arg(layer.height())
        .arg((taken.isValid() ? taken : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// Saves one layer at its own size.
void saveLayer(QWidget *window, const QPixmap &layer, const QString &suggestion, const QString &caption,
               const QString &title)
{
    const QString fileName =
        askSaveImageFile(window, caption, imageDialogPath(suggestion), LayerFiles::tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(window, title, LayerFiles::tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    if (!writeImageFile(layer.toImage(), fileName))
        QMessageBox::critical(window, title, LayerFiles::tr("An unknown error occured"), QMessageBox::Ok);
}
} // namespace

LayerFiles::LayerFiles(QWidget *window, ImageLayers *layers, QGraphicsPixmapItem *frameItem,
                       QGraphicsPixmapItem *bitmapItem, QObject *parent)
    : QObject(parent), window(window), layers(layers), frameItem(frameItem), bitmapItem(bitmapItem)
{
}

void LayerFiles::open()
{
    const QString title = tr("Open Image Error");
    const QString fileName =
        askOpenImageFile(window, tr("Open Image"), imageDialogPath(tr("untitled.bmp")), tr(imageFilter));
    if (fileName.isNull())
        return;
    WindowSettings::rememberFileDialogFolder(fileName);
    if (fileName.isEmpty()) {
        QMessageBox::critical(window, title, tr("Invalid filename"), QMessageBox::Ok);
        return;
    }
    QPixmap picture;
    if (!picture.load(fileName)) {
        QMessageBox::critical(window, title, tr("An unknown error occured"), QMessageBox::Ok);
        return;
    }
    layers->showFrame(picture);
    emit frameOpened();
}

void LayerFiles::saveFrame()
{
    saveLayer(window, frameItem->pixmap(), saveName("frame", frameItem->pixmap(), layers->frameTime()), tr("Save Frame"),
              tr("Save Frame Error"));
}

void LayerFiles::saveBitmap()
{
    saveLayer(window, bitmapItem->pixmap(), saveName("bitmap", bitmapItem->pixmap(), layers->bitmapTime()),
              tr("Save Bitmap"), tr("Save Bitmap Error"));
}
