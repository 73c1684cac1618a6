#pragma once
// The window's icons, from the program's resources. They are read as PNG with the format given:
// a QIcon made from a file name first asks every image plugin whether it can read the file,
// which loads them all (tiff, webp, svg...) at start for no use.

#include <QIcon>

class QMainWindow;
class Ui_MainWindow;

// An icon from a PNG file, read with the built-in reader alone.
QIcon pngIcon(const QString &fileName);

// The window's icon and each action's icon in the menus and the tool bar. They are read when the
// object is made, which needs no font: the window reads them before its form, while the fonts are
// read on a thread of their own, and sets them on the form's actions once it is built.
class FormIcons
{
public:
    FormIcons();
    void apply(QMainWindow *window, Ui_MainWindow *form) const;

private:
    enum Icon {
        Logo, Help, Begin, End, SleepLightly, SleepDeeply, SendFrame, SendBitmap, DumpFrame,
        DumpBitmap, QtLogo, Open, SaveFrame, SaveBitmap, ClearFrame, ClearBitmap, Exit, count
    };
    static const char *const files[count];
    QIcon icons[count];
};

// The application's style, with the icons of the menu bar's and tool bar's extension buttons read
// the same way; the plain style asks the plugins for them when the menu bar is made. Call it
// before the window's first widget is made.
void useFormStyle();
