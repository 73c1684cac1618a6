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

// Below :/Icons/, without ".png".
const char *const FormIcons::files[FormIcons::count] = {
    "OptivaLogo", "help", "begin", "end", "sleepLightly", "sleepDeeply", "sendFrame", "sendBitmap", "dumpFrame",
    "dumpBitmap", "QtLogo", "open", "saveFrame", "saveBitmap", "clearFrame", "clearBitmap", "exit",
};

FormIcons::FormIcons()
{
    for (int i = 0; i < count; ++i)
        icons[i] = pngIcon(QStringLiteral(":/Icons/%1.png").arg(QLatin1String(files[i])));
}

void FormIcons::apply(QMainWindow *window, Ui_MainWindow *form) const
{
    const QIcon &logo = icons[Logo], &help = icons[Help];
    window->setWindowIcon(logo);
    const struct {
        QAction *action;
        const QIcon &icon;
    } uses[] = {
        {form->actionBegin, icons[Begin]},
        {form->actionEnd, icons[End]},
        {form->actionSleep_Lightly, icons[SleepLightly]},
        {form->actionSleep_Deeply, icons[SleepDeeply]},
        {form->actionSend_Frame, icons[SendFrame]},
        {form->actionSend_Bitmap, icons[SendBitmap]},
        {form->actionDump_Frame, icons[DumpFrame]},
        {form->actionDump_Bitmap, icons[DumpBitmap]},
        {form->actionTrakeye_Documents, help},
        {form->actionTrakeye_Wiki, help},
        {form->actionTrakeye_Forums, help},
        {form->actionTrakeye_Files, help},
        {form->actionAbout_TrakeyeGUI, logo},
        {form->actionAbout_Qt, icons[QtLogo]},
        {form->actionOpen, icons[Open]},
        {form->actionSave_Frame, icons[SaveFrame]},
        {form->actionSave_Bitmap, icons[SaveBitmap]},
        {form->actionClear_Frame, icons[ClearFrame]},
        {form->actionClear_Bitmap, icons[ClearBitmap]},
        {form->actionExit, icons[Exit]},
    };
    for (const auto &use : uses)
        use.action->setIcon(use.icon);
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
