#pragma once
// The window's language: its own translation for the user's locale, and Qt's translation of the
// standard dialogs' texts (buttons, file dialogs) in the same language.

#include <QString>

class QCoreApplication;
class QLocale;

// Installs on the application the translations for the first of the locale's languages that the
// window has a translation for; English (the texts of the source) ends the search, and without a
// translation the window stays English, Qt's dialogs too. Translations installed by an earlier
// call are removed first. Returns the language the window now speaks ("de", "en").
QString installTranslations(QCoreApplication *application, const QLocale &locale);
