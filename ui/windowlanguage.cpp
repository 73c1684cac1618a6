/*
 * Swaps the application's translators for those of the first listed language that loads. No
 * variable records what is installed: each translator is a named child of the application, which
 * is how the next call finds and removes it. The search then starts afresh.
 */
#include "windowlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// The translators this file installs, told apart from any other by their object name.
const char translatorName[] = "trakeye-window-language";
// Where the build puts the window's translations (translations/trakeye_<language>.qm).
const char windowTranslations[] = ":/i18n";

bool install(QCoreApplication *application, const QLocale &language, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(application);
    if (!translator->load(language, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    translator->setObjectName(QLatin1String(translatorName));
    QCoreApplication::installTranslator(translator);
    return true;
}
} // namespace

QString installTranslations(QCoreApplication *application, const QLocale &locale)
{
    const auto previous = application->findChildren<QTranslator *>(QLatin1String(translatorName),
                                                                    Qt::FindDirectChildrenOnly);
    for (QTranslator *translator : previous) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }

    for (const QString &name : locale.uiLanguages()) {
        const QLocale language(name);
        // The list is in order of preference, so for "en-US, de-DE" the loop stops here and German
        // is not tried.
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            break;
        if (!install(application, language, QStringLiteral("trakeye"), QLatin1String(windowTranslations)))
            continue;
        // The result is ignored: if Qt's file fails to load, the window's translation stays
        // installed.
        install(application, language, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        // Drops the territory, so de-AT gives "de".
        return QLocale::languageToCode(language.language());
    }
    return QStringLiteral("en");
}
