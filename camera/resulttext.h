#pragma once
// The user-visible text of a result code, translated in the MainWindow context (the window's
// error boxes and the command-line tool show the same words). Empty for 0, positive values and
// anything below -27.

#include <QString>

QString trakeyeResultText(int code);
