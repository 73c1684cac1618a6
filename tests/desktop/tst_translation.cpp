// The window's language: a German locale shows the German translation on the window's actions,
// pages, controls and messages (and Qt's own German on standard buttons), and the German manual,
// which names the controls as the German window shows them; English and languages without a
// translation show the original texts exactly.

#include "helpwindow.h"
#include "linefile.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "resulttext.h"
#include "screenshot.h"
#include "windowlanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTranslator>

#include <memory>

#include <sys/stat.h>

namespace {

// Every text a user reads on the window's widgets and actions, by object name (a tab by its page).
QMap<QString, QString> windowTexts(MainWindow *window)
{
    QMap<QString, QString> texts;
    for (QAction *action : window->findChildren<QAction *>())
        if (!action->objectName().isEmpty() && !action->text().isEmpty())
            texts.insert(action->objectName(), action->text());
    for (QMenu *menu : window->findChildren<QMenu *>())
        texts.insert(menu->objectName(), menu->title());
    for (QLabel *label : window->findChildren<QLabel *>())
        if (!label->objectName().isEmpty())
            texts.insert(label->objectName(), label->text());
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (!button->objectName().isEmpty() && !button->text().isEmpty())
            texts.insert(button->objectName(), button->text());
    for (QGroupBox *box : window->findChildren<QGroupBox *>())
        texts.insert(box->objectName(), box->title());
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            texts.insert(tabs->widget(i)->objectName(), tabs->tabText(i));
    texts.insert(QStringLiteral("windowTitle"), window->windowTitle());
    return texts;
}

} // namespace

class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void germanTexts_data();
    void germanTexts();
    void everyTextTranslated();
    void germanManualAtPageSection_data();
    void germanManualAtPageSection();
    void germanManualNamesGermanControls();
    void titlesShowWhole_data();
    void titlesShowWhole();
    void originalTexts_data();
    void originalTexts();
    void germanScreenshots();

private:
    // The window's texts before any translation is installed.
    QMap<QString, QString> english;
};

void TranslationTest::init()
{
    if (english.isEmpty()) {
        installTranslations(qApp, QLocale(QLocale::English, QLocale::UnitedStates));
        MainWindow window;
        english = windowTexts(&window);
        QVERIFY(english.size() > 200);
    }
}

void TranslationTest::cleanupTestCase()
{
    installTranslations(qApp, QLocale(QLocale::English));
}

void TranslationTest::germanTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("de_AT") << "de_AT";
    QTest::newRow("de_CH") << "de_CH";
}

// The German window, on what a user reads first: the status bar, the error texts of the camera
// and the titles of the error boxes, Qt's own buttons, and the refusal of a file to open.
void TranslationTest::germanTexts()
{
    QFETCH(QString, locale);
    QCOMPARE(installTranslations(qApp, QLocale(locale)), QStringLiteral("de"));
    auto window = std::make_unique<MainWindow>();
    QCOMPARE(statusBarLabel(window.get(), "connectionLabel")->text(), QStringLiteral("Nicht verbunden "));
    QCOMPARE(statusBarLabel(window.get(), "statusLabel")->text(), QStringLiteral("Bereit "));
    QCOMPARE(trakeyeResultText(-3), QStringLiteral("Die Trakeye hat den Befehl abgelehnt"));
    QCOMPARE(trakeyeResultText(-9), QStringLiteral("Die Trakeye antwortet nicht"));
    QCOMPARE(QCoreApplication::translate("OptionsPage", "Negative Mode Error"), QStringLiteral("Fehler: Negativmodus"));
    QCOMPARE(QCoreApplication::translate("OptionsPage", "Register Write Error"), QStringLiteral("Fehler: Register schreiben"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));

    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = folder.filePath(QStringLiteral("big"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, 'x'));
    file.close();
    const QString what = QCoreApplication::translate("SettingsProfile", "a settings file");
    QString error;
    QCOMPARE(openRegularFile(fifo, 100, what, &error), -1);
    QCOMPARE(error, QStringLiteral("es ist ein FIFO (eine benannte Pipe), keine Datei"));
    QCOMPARE(openRegularFile(big, 100, what, &error), -1);
    QCOMPARE(error, QStringLiteral("die Datei hat 200 Bytes, mehr als die 100 Bytes, die eine Einstellungsdatei haben darf"));
}

// Every text on the German window is the German of the English window's text at the same place:
// the actions, menus, pages, group boxes, buttons and labels. A text the translation does not know
// yet is listed (the check of the .ts files against the sources fails on it).
void TranslationTest::everyTextTranslated()
{
    QTranslator german;
    QVERIFY(german.load(QStringLiteral(":/i18n/trakeye_de.qm")));
    QCOMPARE(installTranslations(qApp, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));
    MainWindow window;
    const QMap<QString, QString> shown = windowTexts(&window);
    QCOMPARE(shown.keys(), english.keys());
    int translated = 0;
    QStringList unknown;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        const QString expected = german.translate("MainWindow", it.value().toUtf8().constData());
        if (expected.isEmpty()) {
            unknown << it.key() + ": \"" + it.value() + '"';
            continue;
        }
        QVERIFY2(shown.value(it.key()) == expected,
                 qPrintable(it.key() + ": \"" + shown.value(it.key()) + "\", not \"" + expected + '"'));
        translated += expected != it.value();
    }
    if (!unknown.isEmpty())
        qWarning("not in the translation yet: %s", qPrintable(unknown.join(QStringLiteral(", "))));
    // Only names, numbers and the like read the same in both languages.
    QVERIFY2(translated > (english.size() - unknown.size()) * 3 / 4, qPrintable(QString::number(translated)));

    // What a user reads first (while its English is the one the translation was made for).
    const struct {
        const char *object, *english, *german;
    } firstSeen[] = {{"actionBegin", "Begin", "Verbinden"},       {"actionEnd", "End", "Trennen"},
                     {"actionSend_Frame", "Send Frame", "Bild abrufen"}, {"actionExit", "Exit", "Beenden"},
                     {"Viewing", "Viewing", "Ansicht"},          {"Tracking", "Tracking", "Verfolgung"},
                     {"Options", "Options", "Optionen"},         {"Disk", "Disk", "Karte"},
                     {"ngCheckBox", "Negative Mode", "Negativmodus"}};
    for (const auto &row : firstSeen)
        if (english.value(row.object) == QLatin1String(row.english))
            QCOMPARE(shown.value(row.object), QString::fromUtf8(row.german));
}

void TranslationTest::germanManualAtPageSection_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Viewing") << 0 << QStringLiteral("Die Seite Ansicht");
    QTest::newRow("Tracking") << 1 << QStringLiteral("Die Seite Verfolgung");
    QTest::newRow("Options") << 2 << QStringLiteral("Die Seite Optionen");
    QTest::newRow("Disk") << 3 << QStringLiteral("Die Seite Karte");
}

// F1 on the German window opens the German manual at the page's section.
void TranslationTest::germanManualAtPageSection()
{
    QFETCH(int, page);
    QFETCH(QString, heading);
    installTranslations(qApp, QLocale(QLocale::German, QLocale::Germany));
    MainWindow window;
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    ui->tabWidget->setCurrentIndex(page);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    auto *help = window.findChild<HelpWindow *>();
    QVERIFY(help && help->isVisible());
    QTextBrowser *browser = help->browser();
    QVERIFY2(browser->source().path().endsWith(QLatin1String("/manual.de.md")), qPrintable(browser->source().toString()));
    QTRY_COMPARE(browser->cursorForPosition(QPoint(2, 2)).block().text(), heading);
    QCOMPARE(help->windowTitle(), QStringLiteral("TrakeyeGUI-Handbuch"));
}

namespace {
QString manualText(const QString &name)
{
    QFile file(QStringLiteral(":/manual/") + name);
    // As one line: a name may be broken over two.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// The control's text as the manual writes it: without its mnemonic and trailing spaces.
QString plainText(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("&(?=\\S)"))).trimmed();
}
} // namespace

// Every control the English manual names in bold is named in the German manual as the German
// window shows it.
void TranslationTest::germanManualNamesGermanControls()
{
    const QString englishManual = manualText(QStringLiteral("manual.md"));
    const QString germanManual = manualText(QStringLiteral("manual.de.md"));
    QVERIFY(!englishManual.isEmpty() && !germanManual.isEmpty());
    installTranslations(qApp, QLocale(QLocale::German, QLocale::Germany));
    MainWindow window;
    const QMap<QString, QString> german = windowTexts(&window);
    // An English text may be on several controls, translated by their place.
    QMultiMap<QString, QString> translations;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        translations.insert(plainText(it.value()), plainText(german.value(it.key())));
    QStringList missing;
    int named = 0;
    for (const QString &text : translations.uniqueKeys()) {
        if (text.isEmpty() || !englishManual.contains(QStringLiteral("**%1**").arg(text)))
            continue;
        ++named;
        bool found = false;
        for (const QString &translation : translations.values(text))
            found = found || germanManual.contains(QStringLiteral("**%1**").arg(translation));
        if (!found)
            missing << QStringLiteral("%1 (%2)").arg(text, translations.values(text).join(QStringLiteral(" or ")));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QVERIFY(named > 40);
}

void TranslationTest::titlesShowWhole_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("title");
    for (const char *locale : {"en_US", "de_DE"}) {
        QTest::addRow("%s error box", locale) << locale << "box" << "OptionsPage" << "Tracking Parameters Apply Error";
        QTest::addRow("%s other error box", locale) << locale << "box" << "OptionsPage" << "Automatic Tilt Reversed Error";
        QTest::addRow("%s input dialog", locale) << locale << "input" << "ViewingPage" << "Enter the Confidence Level";
    }
}

// A box or a dialog with a short text under a long title is wide enough for the title bar to
// show the title whole: its text in the bold title font, and room for the icon and the buttons.
void TranslationTest::titlesShowWhole()
{
    QFETCH(QString, locale);
    QFETCH(QString, kind);
    QFETCH(QString, context);
    QFETCH(QString, title);
    installTranslations(qApp, QLocale(locale));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString shown = QCoreApplication::translate(context.toLatin1().constData(), title.toLatin1().constData());
    QCOMPARE(shown == title, locale.startsWith(QLatin1String("en")));
    ModalAnswerer answerer;
    if (kind == QLatin1String("box"))
        QMessageBox::critical(&window, shown, trakeyeResultText(-9), QMessageBox::Ok);
    else
        QInputDialog::getDouble(&window, shown, QStringLiteral("%"), 50, 0, 99, 0);
    QCOMPARE(answerer.seen().size(), 1);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(shown) + 150;
    QVERIFY2(answerer.seen().first().width >= needed,
             qPrintable(QStringLiteral("%1 px for \"%2\", which needs %3").arg(answerer.seen().first().width).arg(shown).arg(needed)));
}

void TranslationTest::originalTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("en_US") << "en_US" << "en";
    QTest::newRow("en_GB") << "en_GB" << "en";
    QTest::newRow("C") << "C" << "en";
    QTest::newRow("fr_FR, no translation") << "fr_FR" << "en";
}

// English, or a language the window has no translation for, shows the texts of the source exactly,
// Qt's buttons included.
void TranslationTest::originalTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    // A German window before, so the translations must really be taken away again.
    installTranslations(qApp, QLocale(QLocale::German));
    QCOMPARE(installTranslations(qApp, QLocale(locale)), language);
    MainWindow window;
    QCOMPARE(windowTexts(&window), english);
    QCOMPARE(trakeyeResultText(-3), QStringLiteral("The Trakeye rejected the command"));
    QCOMPARE(MainWindowTest::ui(&window)->actionBegin->text(), QStringLiteral("Begin"));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

// The German pages as a user sees them, enabled, written to build/screenshots/.
void TranslationTest::germanScreenshots()
{
    installTranslations(qApp, QLocale(QLocale::German));
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_MainWindow *ui = MainWindowTest::ui(&window);
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        ui->tabWidget->widget(i)->setEnabled(true);
        ui->tabWidget->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QVERIFY(saveScreenshot(&window, QStringLiteral("german-") + ui->tabWidget->widget(i)->objectName()));
    }
}

TRAKEYE_UI_TEST_MAIN(TranslationTest)
#include "tst_translation.moc"
