// What the window keeps between runs: its size and position, and the folder of the file last
// chosen in the Open, Save Frame and Save Bitmap dialogs; nothing at all until the program turns
// the memory on, and a first run that looks exactly like one without any memory.

#include "imagefiles.h"
#include "layerfiles.h"
#include "mainwindowtest.h"
#include "windowsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <memory>

namespace {

// The file dialogs, played by the test: each records the folder it was offered and answers the
// next queued file name (a null string, as Cancel, when none is queued).
QStringList offeredPaths;
QStringList answers;

QString answerDialog(QWidget *, const QString &, const QString &directory, const QString &)
{
    offeredPaths << directory;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

} // namespace

class WindowSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunAsWithoutMemory();
    void geometryBetweenRuns();
    void nothingKeptUntilTurnedOn();
    void dialogFolderBetweenRuns();
    void dialogFolderGone();
    void verifyDownloadsKept();

private:
    QString settingsPath() const { return config->filePath(QStringLiteral("TrakeyeGUI/TrakeyeGUI.ini")); }
    std::unique_ptr<MainWindow> showWindow();

    std::unique_ptr<QTemporaryDir> config;
    std::unique_ptr<QTemporaryDir> files;
};

void WindowSettingsTest::initTestCase()
{
    setOpenImageFileAsker(answerDialog);
    setSaveImageFileAsker(answerDialog);
}

void WindowSettingsTest::init()
{
    config = std::make_unique<QTemporaryDir>();
    files = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config->path());
    offeredPaths.clear();
    answers.clear();
    WindowSettings::keepBetweenRuns(true);
}

void WindowSettingsTest::cleanup()
{
    WindowSettings::keepBetweenRuns(false);
}

std::unique_ptr<MainWindow> WindowSettingsTest::showWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// With nothing kept yet the window starts with the size and place it has without any memory.
void WindowSettingsTest::firstRunAsWithoutMemory()
{
    WindowSettings::keepBetweenRuns(false);
    auto plain = showWindow();
    QVERIFY(plain);
    const QRect plainGeometry = plain->geometry();
    plain.reset();

    WindowSettings::keepBetweenRuns(true);
    auto first = showWindow();
    QVERIFY(first);
    QCOMPARE(first->geometry(), plainGeometry);
    QVERIFY(!QFile::exists(settingsPath()));
}

// The size and place the window had when it was closed come back with the next window, which
// then does not grow to fit its form.
void WindowSettingsTest::geometryBetweenRuns()
{
    auto window = showWindow();
    QVERIFY(window);
    const QRect chosen(QPoint(37, 29), QSize(760, 600)); // above the window's smallest height
    window->setGeometry(chosen);
    QTRY_COMPARE(window->geometry(), chosen);
    QVERIFY(window->close());
    window.reset();
    QVERIFY(QFile::exists(settingsPath()));

    auto next = showWindow();
    QVERIFY(next);
    QCOMPARE(next->geometry(), chosen);
    QVERIFY(!next->isMaximized());

    // A maximized window comes back maximized.
    next->showMaximized();
    QTRY_VERIFY(next->isMaximized());
    QVERIFY(next->close());
    next.reset();
    auto last = std::make_unique<MainWindow>();
    QVERIFY(last->isMaximized() || (last->windowState() & Qt::WindowMaximized));
}

// Before the program turns the memory on (as in every other test of the window), closing a
// window writes nothing and a saved geometry is not applied.
void WindowSettingsTest::nothingKeptUntilTurnedOn()
{
    {
        QSettings saved(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"), QStringLiteral("TrakeyeGUI"));
        auto donor = std::make_unique<QWidget>();
        donor->setGeometry(11, 13, 850, 620);
        saved.setValue(QStringLiteral("window/geometry"), donor->saveGeometry());
        saved.setValue(QStringLiteral("window/fileDialogFolder"), files->path());
    }
    WindowSettings::keepBetweenRuns(false);
    auto window = showWindow();
    QVERIFY(window);
    QVERIFY(window->size() != QSize(850, 620));
    QCOMPARE(WindowSettings::fileDialogFolder(QDir::homePath()), QDir::homePath());
    window->resize(500, 400);
    QVERIFY(window->close());
    QSettings after(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrakeyeGUI"), QStringLiteral("TrakeyeGUI"));
    QCOMPARE(after.value(QStringLiteral("window/fileDialogFolder")).toString(), files->path());
    auto restored = std::make_unique<QWidget>();
    QVERIFY(restored->restoreGeometry(after.value(QStringLiteral("window/geometry")).toByteArray()));
    QCOMPARE(restored->size(), QSize(850, 620));
}

// The three file dialogs start in the home folder on a first run, then in the folder of the file
// last chosen in any of them, in this window and in the next one.
void WindowSettingsTest::dialogFolderBetweenRuns()
{
    const QString home = QDir::homePath();
    QDir(files->path()).mkpath(QStringLiteral("pictures"));
    const QString picture = files->filePath(QStringLiteral("pictures/ball.png"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    QDir(files->path()).mkpath(QStringLiteral("saved"));

    auto window = std::make_unique<MainWindow>();
    answers << picture;
    window->viewingPage()->open();
    QCOMPARE(offeredPaths.value(0), QDir(home).filePath(LayerFiles::tr("untitled.bmp")));
    QVERIFY(!frameLayer(window.get())->pixmap().isNull());

    // Cancel changes nothing; the frame is saved into the other folder.
    // (A save offers a name of its own in the folder.)
    window->viewingPage()->saveBitmap();
    QCOMPARE(QFileInfo(offeredPaths.value(1)).path(), files->filePath(QStringLiteral("pictures")));
    answers << files->filePath(QStringLiteral("saved/frame.png"));
    window->viewingPage()->saveFrame();
    QCOMPARE(QFileInfo(offeredPaths.value(2)).path(), files->filePath(QStringLiteral("pictures")));
    QVERIFY(QFile::exists(files->filePath(QStringLiteral("saved/frame.png"))));
    window.reset();

    auto next = std::make_unique<MainWindow>();
    next->viewingPage()->open();
    QCOMPARE(offeredPaths.value(3), files->filePath(QStringLiteral("saved/untitled.bmp")));
}

// A remembered folder that no longer exists gives way to the home folder.
void WindowSettingsTest::dialogFolderGone()
{
    const QString folder = files->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    WindowSettings::rememberFileDialogFolder(folder + QStringLiteral("/frame.png"));
    QCOMPARE(WindowSettings::fileDialogFolder(QDir::homePath()), folder);
    QVERIFY(QDir(folder).removeRecursively());
    // A fallback that does not exist either (no Documents folder) gives way too.
    QCOMPARE(WindowSettings::fileDialogFolder(files->filePath(QStringLiteral("no Documents"))), QDir::homePath());
    auto window = std::make_unique<MainWindow>();
    window->viewingPage()->open();
    QCOMPARE(offeredPaths.value(0), QDir(QDir::homePath()).filePath(LayerFiles::tr("untitled.bmp")));
}

// The Disk page's Verify Downloads comes back ticked in the next window once ticked, and unticked
// once unticked.
void WindowSettingsTest::verifyDownloadsKept()
{
    for (const bool on : {true, false}) {
        {
            MainWindow window;
            auto *verify = window.findChild<QCheckBox *>(QStringLiteral("verifyDownloadsCheckBox"));
            QVERIFY(verify);
            QCOMPARE(verify->isChecked(), !on);
            verify->setChecked(on);
        }
        MainWindow next;
        QCOMPARE(next.findChild<QCheckBox *>(QStringLiteral("verifyDownloadsCheckBox"))->isChecked(), on);
    }
}

TRAKEYE_UI_TEST_MAIN(WindowSettingsTest)
#include "tst_windowsettings.moc"
