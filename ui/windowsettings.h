#pragma once
// What the window keeps between runs: its size and position, the folder of the file last chosen
// in its file dialogs and the last packet recording, in the program's settings file ($XDG_CONFIG_HOME/TrakeyeGUI/
// TrakeyeGUI.ini). The program turns this memory on in main(); until then (as in the window's
// tests) nothing is read or written, so every window starts as on a first run.

#include <QString>

class QWidget;

namespace WindowSettings {

void keepBetweenRuns(bool keep);

// Puts the window where it was when it was last closed. False when nothing is kept (a first run),
// so the window keeps the size and place it starts with.
bool restoreGeometry(QWidget *window);
void saveGeometry(const QByteArray &geometry); // as QWidget::saveGeometry() gave it

// The folder the file dialogs start in: the folder of the last file chosen in any of them while
// it still exists, else the given folder, else (when that does not exist) the home folder.
QString fileDialogFolder(const QString &fallback);
// Remembers the folder of a file the user chose (an empty name changes nothing).
void rememberFileDialogFolder(const QString &fileName);

// The Tracking page's last packet recording, whose folder and format the next one takes (empty
// when nothing is kept).
QString lastRecording();
void rememberLastRecording(const QString &fileName);

// The Disk page's Verify Downloads (off unless kept).
bool verifyDownloads();
void rememberVerifyDownloads(bool on);

} // namespace WindowSettings
