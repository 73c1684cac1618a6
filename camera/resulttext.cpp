/*
 * Turns a negative result code into a translated sentence by using it as an index into a fixed
 * table. The order of the table is the mapping, so a text inserted or removed in the middle shifts
 * the meaning of every code after it. Codes without an entry give a null string, which lets a
 * caller tell them from known errors.
 */
#include "resulttext.h"

#include <QCoreApplication>

#include <iterator>

namespace {
// Index i holds the text of code -(i + 1). The wording is the product's own, typos included.
const char *const resultTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Graphical user interface programing bug detected"),
    QT_TRANSLATE_NOOP("MainWindow", "Already terminated serial communication with the Trakeye"),
    QT_TRANSLATE_NOOP("MainWindow", "The Trakeye rejected the command"),
    QT_TRANSLATE_NOOP("MainWindow", "Unsupported Trakeye firmware detected"),
    QT_TRANSLATE_NOOP("MainWindow", "The Trakeye responded unexpectedly"),
    QT_TRANSLATE_NOOP("MainWindow", "The serial command buffer overflowed"),
    QT_TRANSLATE_NOOP("MainWindow", "The serial responce buffer overflowed"),
    QT_TRANSLATE_NOOP("MainWindow", "The Trakeye is not streaming data packets"),
    QT_TRANSLATE_NOOP("MainWindow", "The Trakeye is not responding"),
    QT_TRANSLATE_NOOP("MainWindow", "An error occured with the camera module's parallel data bus"),
    QT_TRANSLATE_NOOP("MainWindow", "An error occured with the camera module's serial data bus"),
    QT_TRANSLATE_NOOP("MainWindow", "A disk input output error occured with the micro SD card"),
    QT_TRANSLATE_NOOP("MainWindow", "The micro SD card file system is corrupted"),
    QT_TRANSLATE_NOOP("MainWindow", "The micro SD card file system is unsupported"),
    QT_TRANSLATE_NOOP("MainWindow", "A micro SD card was not detected"),
    QT_TRANSLATE_NOOP("MainWindow", "The disk may be full"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory is full"),
    QT_TRANSLATE_NOOP("MainWindow", "Could not evaluate the name of the target file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Could not evaluate the name of an intermediate directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Cannot access the file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Cannot modify the file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "The file or directory was not found"),
    QT_TRANSLATE_NOOP("MainWindow", "The file or directory already exists"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory link is missing"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory is not empty"),
    QT_TRANSLATE_NOOP("MainWindow", "Please select a directory instead of a file"),
    QT_TRANSLATE_NOOP("MainWindow", "Please select a file instead of a directory"),
};
} // namespace

QString trakeyeResultText(int code)
{
    // The lower limit follows the table's length: with 27 texts, -27 is the last code accepted and
    // -28 gives a null string. The check also comes before the negation below, so INT_MIN is never
    // negated.
    if (code >= 0 || code < -int(std::size(resultTexts)))
        return QString();
    // Code -9 reads index 8, "The Trakeye is not responding". QT_TRANSLATE_NOOP only marks the
    // texts for extraction; the lookup happens here on each call, under the same context name, and
    // falls back to the English text when no translation is found.
    return QCoreApplication::translate("MainWindow", resultTexts[-code - 1]);
}
