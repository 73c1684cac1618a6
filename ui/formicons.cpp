#include "formicons.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>

QIcon pngIcon(const QString &fileName)
{
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false); // the built-in PNG reader, no plugin asked
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void setFormIcons(QMainWindow *window, Ui_MainWindow *form)
{
    const QIcon logo = pngIcon(QStringLiteral(":/Icons/OptivaLogo.png"));
    const QIcon help = pngIcon(QStringLiteral(":/Icons/help.png"));
    window->setWindowIcon(logo);
    const struct {
        QAction *action;
        const char *file; // below :/Icons/, without ".png"; null for one of the shared icons above
        const QIcon *shared;
    } icons[] = {
        {form->actionBegin, "begin", nullptr},
        {form->actionEnd, "end", nullptr},
        {form->actionSleep_Lightly, "sleepLightly", nullptr},
        {form->actionSleep_Deeply, "sleepDeeply", nullptr},
        {form->actionSend_Frame, "sendFrame", nullptr},
        {form->actionSend_Bitmap, "sendBitmap", nullptr},
        {form->actionDump_Frame, "dumpFrame", nullptr},
        {form->actionDump_Bitmap, "dumpBitmap", nullptr},
        {form->actionTrakeye_Documents, nullptr, &help},
        {form->actionTrakeye_Wiki, nullptr, &help},
        {form->actionTrakeye_Forums, nullptr, &help},
        {form->actionTrakeye_Files, nullptr, &help},
        {form->actionAbout_TrakeyeGUI, nullptr, &logo},
        {form->actionAbout_Qt, "QtLogo", nullptr},
        {form->actionOpen, "open", nullptr},
        {form->actionSave_Frame, "saveFrame", nullptr},
        {form->actionSave_Bitmap, "saveBitmap", nullptr},
        {form->actionClear_Frame, "clearFrame", nullptr},
        {form->actionClear_Bitmap, "clearBitmap", nullptr},
        {form->actionExit, "exit", nullptr},
    };
    for (const auto &entry : icons)
        entry.action->setIcon(entry.shared ? *entry.shared
                                           : pngIcon(QStringLiteral(":/Icons/%1.png").arg(QLatin1String(entry.file))));
}

namespace {

// The application's own style, with the extension buttons' icons from Qt's own resources.
class FormStyle : public QProxyStyle
{
public:
    explicit FormStyle(const QString &key) : QProxyStyle(key) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
        if (!horizontal && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        const bool rightToLeft = horizontal && (widget ? widget->isRightToLeft() : QApplication::isRightToLeft());
        QIcon &made = horizontal ? (rightToLeft ? horizontalRightToLeft : horizontalIcon) : verticalIcon;
        if (made.isNull()) {
            const QString name = horizontal ? (rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-%1.png")
                                                           : QStringLiteral("toolbar-ext-h-%1.png"))
                                            : QStringLiteral("toolbar-ext-v-%1.png");
            static const int horizontalSizes[] = {8, 16, 32}, verticalSizes[] = {5, 10, 20};
            for (int size : horizontal ? horizontalSizes : verticalSizes) {
                const QIcon part = pngIcon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + name.arg(size));
                if (!part.isNull())
                    made.addPixmap(part.pixmap(part.availableSizes().value(0)));
            }
        }
        return made.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : made;
    }

private:
    mutable QIcon horizontalIcon, horizontalRightToLeft, verticalIcon;
};

// The bytes of a number as QPixmap writes them into its cache keys: each byte as two hex digits,
// the low one first, in memory order.
template <typename Number>
QString keyDigits(Number number)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    const auto *byte = reinterpret_cast<const unsigned char *>(&number);
    for (size_t i = 0; i < sizeof number; ++i, ++byte) {
        text += QLatin1Char(digits[*byte & 0xf]);
        text += QLatin1Char(digits[*byte >> 4]);
    }
    return text;
}

// The Fusion style draws every group box's frame from a picture of its own, which it reads as a
// QPixmap from a file name, and so through every image plugin. QPixmap keeps what it reads under
// a key made from the file; the picture is read here under that key. Should the key ever differ,
// the style reads the picture itself as before.
void keepGroupBoxPicture()
{
    const QFileInfo file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    const QIcon picture = pngIcon(file.filePath());
    if (picture.isNull())
        return;
    const QString key = QLatin1String("qt_pixmap") + file.absoluteFilePath()
                        + keyDigits(uint(file.lastModified().toSecsSinceEpoch())) + keyDigits(quint64(file.size()))
                        + keyDigits(uint(0)); // a pixmap, not a bitmap
    QPixmapCache::insert(key, picture.pixmap(picture.availableSizes().value(0)));
}

} // namespace

void useFormStyle()
{
    if (dynamic_cast<FormStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new FormStyle(QApplication::style()->name()));
    keepGroupBoxPicture();
}
