// The main window's form and shell without a camera: every object of the form with its class,
// place, text, range, default and connection; the icons; the start-up display; the control
// reset; the help and About slots.

#include "connectedwindow.h"
#include "formtable.h"
#include "helpwindow.h"
#include "mainwindowtest.h"
#include "manualdocument.h"
#include "modalanswerer.h"

#include <QDesktopServices>
#include <QGraphicsView>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <qcustomplot.h>

#include <memory>

class FormTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void actions_data();
    void actions();
    void menusAndToolBar();
    void widgets_data();
    void widgets();
    void layouts_data();
    void layouts();
    void everyNameOnce();
    void connections_data();
    void connections();
    void focusOrder();
    void widgetDetails();
    void icons_data();
    void icons();
    void startUpState();
    void noContextMenu();
    void formLimits();
    void resetControls();
    void resizeRefitsViews();
    void helpPages_data();
    void helpPages();
    void helpPageFails();
    void manualAtPageSection_data();
    void manualAtPageSection();
    void documentsOpenManualAtStart();
    void aboutBoxes();

public slots:
    // Registered by name for https addresses, so the string in the tests and this name have to
    // stay the same.
    void captureUrl(const QUrl &url) { openedUrls.append(url); }

private:
    std::unique_ptr<MainWindow> mainWindow;
    // Belongs to the window, so it is fetched again with each new one and set to null when the
    // window is dropped.
    Ui_MainWindow *ui = nullptr;
    // The test function for which the present window was built; init() compares it to decide
    // whether the window can be kept.
    QByteArray windowFunction;
    // Not cleared by init(), so a test that uses it empties it first.
    QList<QUrl> openedUrls;
};

void FormTest::init()
{
    // The rows of one data-driven test share a window; every test function gets a fresh one.
    const QByteArray function = QTest::currentTestFunction();
    // For a second row of widgets() the names match and the window stays. After a failed row the
    // pointer is null, so the next row starts with a new window.
    if (mainWindow && function == windowFunction)
        return;
    // The new window is built before the assignment deletes an old one, so the two exist side by
    // side for a moment.
    mainWindow = std::make_unique<MainWindow>();
    ui = MainWindowTest::ui(mainWindow.get());
    windowFunction = function;
}

void FormTest::cleanup()
{
    // Functions without data rows have no data tag, and their window goes at once. After the last
    // row of a data-driven function it stays until the next init() replaces it.
    if (QTest::currentTestFailed() || !QTest::currentDataTag()) {
        mainWindow.reset();
        ui = nullptr;
    }
}

void FormTest::window()
{
    MainWindow *w = mainWindow.get();
    QCOMPARE(w->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w->windowTitle(), QStringLiteral("TrakeyeGUI"));
    QCOMPARE(w->size(), QSize(908, 701));
    QCOMPARE(w->contextMenuPolicy(), Qt::PreventContextMenu);
    QCOMPARE(w->windowIcon().pixmap(64).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QImage(":/Icons/OptivaLogo.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The form's central widget is the window's; each page scrolls on its own inside its tab (the
    // page's layout on a content widget in a scroll area), so the tab bar stays in view on small
    // screens.
    QCOMPARE(w->centralWidget(), ui->centralWidget);
    for (QWidget *page : std::initializer_list<QWidget *>{ui->Viewing, ui->Tracking, ui->Options, ui->Disk}) {
        auto *scroller = page->findChild<QScrollArea *>(page->objectName() + "ScrollArea", Qt::FindDirectChildrenOnly);
        QVERIFY(scroller);
        QVERIFY(page->layout()->indexOf(scroller) >= 0);
        QVERIFY(scroller->widgetResizable());
        QCOMPARE(scroller->widget()->objectName(), page->objectName() + "Content");
    }
    // The window keeps its designed size on any screen: it never needs more than 908 x 701.
    QVERIFY2(w->minimumSizeHint().width() <= 908 && w->minimumSizeHint().height() <= 701,
             qPrintable(QStringLiteral("%1 x %2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    QCOMPARE(ui->centralWidget->layout(), ui->centralLayout);
    QCOMPARE(ui->centralLayout->indexOf(ui->tabWidget), 0);
    QCOMPARE(w->menuBar(), ui->MenuBar);
    QCOMPARE(ui->MenuBar->geometry(), QRect(0, 0, 908, 20));
    QCOMPARE(w->statusBar(), ui->StatusBar);
    QCOMPARE(w->toolBarArea(ui->ToolBar), Qt::TopToolBarArea);
    QVERIFY(!ui->ToolBar->isMovable());
    QCOMPARE(ui->ToolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    const QStringList pages = {"Viewing", "Tracking", "Options", "Disk"};
    QCOMPARE(ui->tabWidget->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ui->tabWidget->widget(i)->objectName(), pages[i]);
        QCOMPARE(ui->tabWidget->tabText(i), pages[i]);
    }
    QCOMPARE(ui->tabWidget->currentIndex(), 0);

    // The 106 slots: the window's connection and help actions, and each page's own;
    // no signals.
    const struct {
        const QMetaObject *meta;
        int count;
    } interfaces[] = {{&MainWindow::staticMetaObject, 11},  {&OptionsPage::staticMetaObject, 56},
                      {&TrackingPage::staticMetaObject, 6}, {&ViewingPage::staticMetaObject, 14},
                      {&DiskPage::staticMetaObject, 19}};
    for (const auto &interface : interfaces) {
        int slotCount = 0;
        int signalCount = 0;
        for (int i = interface.meta->methodOffset(); i < interface.meta->methodCount(); ++i) {
            slotCount += interface.meta->method(i).methodType() == QMetaMethod::Slot;
            signalCount += interface.meta->method(i).methodType() == QMetaMethod::Signal;
        }
        QCOMPARE(slotCount, interface.count);
        QCOMPARE(signalCount, 0);
    }
}

void FormTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    // Object name, visible text, and the icon's file name without folder and ending.
    const char *const rows[][3] = {
        {"actionBegin", "Begin", "begin"},
        {"actionEnd", "End", "end"},
        {"actionSleep_Lightly", "Sleep Lightly", "sleepLightly"},
        {"actionSleep_Deeply", "Sleep Deeply", "sleepDeeply"},
        {"actionSend_Frame", "Send Frame", "sendFrame"},
        {"actionSend_Bitmap", "Send Bitmap", "sendBitmap"},
        {"actionDump_Frame", "Dump Frame", "dumpFrame"},
        {"actionDump_Bitmap", "Dump Bitmap", "dumpBitmap"},
        {"actionTrakeye_Documents", "Trakeye Documents", "help"},
        {"actionTrakeye_Wiki", "Trakeye Wiki", "help"},
        {"actionTrakeye_Forums", "Trakeye Forums", "help"},
        {"actionTrakeye_Files", "Trakeye Files", "help"},
        {"actionAbout_TrakeyeGUI", "About TrakeyeGUI", "OptivaLogo"},
        {"actionAbout_Qt", "About Qt", "QtLogo"},
        {"actionOpen", "Open", "open"},
        {"actionSave_Frame", "Save Frame", "saveFrame"},
        {"actionSave_Bitmap", "Save Bitmap", "saveBitmap"},
        {"actionClear_Frame", "Clear Frame", "clearFrame"},
        {"actionClear_Bitmap", "Clear Bitmap", "clearBitmap"},
        {"actionExit", "Exit", "exit"},
    };
    // The object name also serves as the row's tag, and "begin" becomes ":/Icons/begin.png".
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << QString(":/Icons/%1.png").arg(row[2]);
}

void FormTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    // Searches the whole tree below the window, so a second action of the same name anywhere would
    // be noticed.
    const QList<QAction *> found = mainWindow->findChildren<QAction *>(name);
    QCOMPARE(found.size(), 1);
    QAction *action = found.first();
    QCOMPARE(action->parent(), mainWindow.get());
    QCOMPARE(action->text(), text);
    // The frequent actions have shortcuts, named in their tool-tips; the others have none.
    const QMap<QString, QKeySequence> shortcuts{{"actionBegin", QKeySequence("Ctrl+B")},
                                                {"actionEnd", QKeySequence("Ctrl+E")},
                                                {"actionSend_Frame", QKeySequence("Ctrl+F")},
                                                {"actionSend_Bitmap", QKeySequence("Ctrl+Shift+F")},
                                                {"actionOpen", QKeySequence("Ctrl+O")},
                                                {"actionExit", QKeySequence(QKeySequence::Quit)}};
    // The map gives an empty sequence for a name it does not hold, so this one comparison also
    // proves that the other actions have no shortcut.
    QCOMPARE(action->shortcut(), shortcuts.value(name));
    // The tool-tip reads "Begin (Ctrl+B)", with the keys spelled as the platform does. The
    // standard Quit sequence may have no key on a platform, and then there is nothing to name.
    if (!action->shortcut().isEmpty())
        QCOMPARE(action->toolTip(),
                 QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText)));
    QVERIFY(action->statusTip().isEmpty());
    const QImage expected = QImage(icon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A missing file gives a null image, which could equal the picture of an action without an
    // icon, so this is ruled out first.
    QVERIFY(!expected.isNull());
    // The picture is asked for at the artwork's own size, so no scaling changes its pixels.
    QCOMPARE(action->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

// Turns a menu or bar into a list of words: "-" for a separator, the submenu's object name for an
// entry that opens one, otherwise the action's own name. Comparing such lists checks contents,
// order and grouping in one step.
static QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (QAction *action : actions) {
        if (action->isSeparator())
            names.append("-");
        else if (action->menu())
            names.append(action->menu()->objectName());
        else
            names.append(action->objectName());
    }
    return names;
}

void FormTest::menusAndToolBar()
{
    QCOMPARE(actionNames(ui->MenuBar->actions()), (QStringList{"menuFile", "menuHelp"}));
    QCOMPARE(ui->menuFile->parent(), ui->MenuBar);
    QCOMPARE(ui->menuHelp->parent(), ui->MenuBar);
    // The menus' titles carry their Alt mnemonics.
    QCOMPARE(ui->menuFile->title(), QStringLiteral("&File"));
    QCOMPARE(ui->menuHelp->title(), QStringLiteral("&Help"));
    // The form's File menu, with the recording items and the network camera after Open.
    QCOMPARE(actionNames(ui->menuFile->actions()),
             (QStringList{"actionOpen", "actionOpen_Recording", "actionRecord_Session", "actionConnect_Network_Camera", "-", "actionSave_Frame",
                          "actionSave_Bitmap", "-", "actionClear_Frame", "actionClear_Bitmap", "-",
                          "actionSave_Settings", "actionLoad_Settings", "-", "actionReconnect_Automatically", "-",
                          "actionExit", "-"}));
    QCOMPARE(actionNames(ui->menuHelp->actions()),
             (QStringList{"actionTrakeye_Documents", "actionTrakeye_Wiki", "actionTrakeye_Forums",
                          "actionTrakeye_Files", "-", "actionAbout_TrakeyeGUI", "actionAbout_Qt", "-"}));
    QCOMPARE(actionNames(ui->ToolBar->actions()),
             (QStringList{"actionBegin", "actionEnd", "-", "actionSleep_Lightly", "actionSleep_Deeply", "-",
                          "actionSend_Frame", "actionSend_Bitmap", "actionDump_Frame", "actionDump_Bitmap"}));
}

void FormTest::widgets_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(formWidgets)); ++i)
        QTest::newRow(formWidgets[i].name) << i;
}

// A property's value as the table writes it.
static QString propertyText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    // Written with up to six significant digits, so a step of 0.1 appears as "0.1" and matches the
    // table's text.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

void FormTest::widgets()
{
    QFETCH(int, index);
    const FormWidget &row = formWidgets[index];

    const QList<QWidget *> found = mainWindow->findChildren<QWidget *>(row.name);
    // Lookup by name is only meaningful if the name is unique; the checks below all use this one
    // widget.
    QCOMPARE(found.size(), 1);
    QWidget *widget = found.first();
    // The exact class is required, so a subclass or a plain base class in its place fails.
    QCOMPARE(widget->metaObject()->className(), row.className);

    // The widget sits in its layout, at its place.
    QLayout *layout = mainWindow->findChild<QLayout *>(row.layout);
    QVERIFY(layout);
    // Gives -1 for a widget that is not directly in this layout, even if it lies in a layout
    // nested inside.
    const int item = layout->indexOf(widget);
    QVERIFY2(item >= 0, "not in its layout");
    // A negative column marks a widget in a box layout, and the table's row is then its position
    // in that box. Otherwise the layout is a grid, and row, column and both spans count.
    if (row.column < 0) {
        auto *box = qobject_cast<QBoxLayout *>(layout);
        QVERIFY(box);
        QCOMPARE(item, row.row);
        QCOMPARE(box->stretch(item), 0);
    } else {
        auto *grid = qobject_cast<QGridLayout *>(layout);
        QVERIFY(grid);
        int r, c, rs, cs;
        grid->getItemPosition(item, &r, &c, &rs, &cs);
        // Compared as one list, so the four numbers of the cell are checked together: {2, 1, 1, 3}
        // is row 2, column 1, one row high and three columns wide.
        QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({row.row, row.column, row.rowSpan, row.columnSpan}));
    }
    QCOMPARE(layout->itemAt(item)->alignment(), Qt::Alignment());
    // A layout nested in another has no widget of its own and reports the one that the outer
    // layout lies on.
    QCOMPARE(widget->parentWidget(), layout->parentWidget());

    if (row.text) {
        // A group box shows its text as a title and has no "text" property.
        const char *property = qobject_cast<QGroupBox *>(widget) ? "title" : "text";
        QCOMPARE(widget->property(property).toString(), QString::fromUtf8(row.text));
    }
    // An entry such as "minimum=-1;maximum=9" is split into two pairs. For the first, the key is
    // "minimum", and the widget's value is turned back into "minimum=-1" and compared with the
    // whole pair.
    for (const QString &pair : QString(row.properties).split(';', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        const QVariant value = widget->property(key.toLatin1());
        // An unknown property gives an invalid value, so a misspelt key in the table is reported
        // by its name.
        QVERIFY2(value.isValid(), qPrintable(key));
        QCOMPARE(key + "=" + propertyText(value), pair);
    }
    // The entries are separated by "|": the choices of a combo box, or the column headings of a
    // tree. A widget of another kind leaves the list empty and fails the comparison.
    if (row.items) {
        const QStringList expected = QString::fromUtf8(row.items).split('|');
        QStringList items;
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            // The first choice is the one selected at the start, which resetControls() expects
            // again after a reset.
            QCOMPARE(box->currentIndex(), 0);
        } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                items.append(tree->headerItem()->text(i));
        }
        QCOMPARE(items, expected);
    }

    // Nothing of the form disables, hides, sizes or explains a widget; the connection state may
    // disable a page or a control, so look at the widget's own flags only.
    QVERIFY(!widget->isHidden());
    QVERIFY(widget->toolTip().isEmpty());
    // This is Qt's default for a widget without an upper size limit.
    QCOMPARE(widget->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void FormTest::layouts_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(formLayouts)); ++i)
        QTest::newRow(formLayouts[i].name) << i;
}

void FormTest::layouts()
{
    QFETCH(int, index);
    const FormLayout &row = formLayouts[index];
    const QList<QLayout *> found = mainWindow->findChildren<QLayout *>(row.name);
    QCOMPARE(found.size(), 1);
    QLayout *layout = found.first();
    QCOMPARE(layout->metaObject()->className(), row.className);
    QVERIFY(layout->parentWidget());
    // A page's own layout lies on the page's scroll content.
    const QString owner = layout->parentWidget()->objectName();
    // The table names the page, but a layout may lie on the page's scroll content instead: for
    // "Disk" both "Disk" and "DiskContent" pass here.
    QVERIFY2(owner == row.owner || owner == QString(row.owner) + "Content", qPrintable(owner));
    // Only a page's main layout may be on the content widget, and those are known by the ending of
    // their names.
    if (owner != row.owner)
        QVERIFY(QString(row.name).endsWith("TabLayout"));
    // Shows that it is the widget's top layout; one nested in another would not be returned here.
    QCOMPARE(layout->parentWidget()->layout(), layout);
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->contentsMargins(), QMargins(row.margin, row.margin, row.margin, row.margin));
}

void FormTest::everyNameOnce()
{
    // 268 widgets, 45 layouts, 24 actions, and the window's own objects: 348 names.
    QStringList names = {"centralWidget", "tabWidget", "Viewing", "Tracking", "Options", "Disk",
                         "MenuBar", "menuFile", "menuHelp", "ToolBar", "StatusBar"};
    for (const FormWidget &row : formWidgets)
        names.append(row.name);
    for (const FormLayout &row : formLayouts)
        names.append(row.name);
    for (QAction *action : mainWindow->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (!action->objectName().isEmpty())
            names.append(action->objectName());
    QCOMPARE(names.size(), 348);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 348);
    for (const QString &name : names)
        QVERIFY2(mainWindow->findChildren<QObject *>(name).size() == 1, qPrintable(name));
}

void FormTest::connections_data()
{
    QTest::addColumn<int>("index");
    // Sender and signal form the tag, so a failing row shows which connection is meant.
    for (int i = 0; i < int(std::size(formConnections)); ++i)
        QTest::newRow(QByteArray(formConnections[i].sender) + " " + formConnections[i].signal) << i;
}

void FormTest::connections()
{
    QFETCH(int, index);
    const FormConnection &row = formConnections[index];
    QObject *sender = mainWindow->findChild<QObject *>(row.sender);
    QVERIFY(sender);
    // findChild() looks only below the window and would not find the window itself, so its name is
    // handled apart.
    QObject *receiver = QString(row.receiver) == "MainWindow" ? mainWindow.get()
                                                               : mainWindow->findChild<QObject *>(row.receiver);
    QVERIFY(receiver);
    // The macros work on text written in the source, whereas these names come from the table, so
    // the prefix is added by hand.
    const QByteArray signal = QByteArray("2") + row.signal; // what SIGNAL() makes of the name
    const QByteArray slot = QByteArray("1") + row.slot;     // what SLOT() makes of the name

    // Disconnecting succeeds only when exactly this connection was made; after it the signal
    // reaches no other slot of the receiver or the window.
    QVERIFY2(QObject::disconnect(sender, signal.constData(), receiver, slot.constData()), "connection missing");
    // A null slot stands for any slot of the receiver, and the call answers false when nothing was
    // left to disconnect. A signal joined to two slots of one receiver would therefore fail here.
    // The test takes the connections apart as it goes, which the rows sharing this window must
    // allow for.
    QVERIFY(!QObject::disconnect(sender, signal.constData(), receiver, nullptr));
    // Repeated for the window, because the receiver of the row may be another object.
    QVERIFY(!QObject::disconnect(sender, signal.constData(), mainWindow.get(), nullptr));
}

void FormTest::focusOrder()
{
    const QStringList expected(std::begin(formFocusOrder), std::end(formFocusOrder));
    QStringList chain;
    // The focus chain is a ring, so the walk may start at any member; it starts where the expected
    // list does.
    QWidget *first = ui->imageView;
    QWidget *widget = first;
    // The limit ends the walk if the ring should not lead back to the first widget.
    for (int step = 0; step < 5000; ++step) {
        // Widgets that are not in the table, such as labels or the inner parts of a spin box, are
        // passed over. What remains is the relative order of the listed ones.
        if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
        if (widget == first)
            break;
    }
    // A listed widget missing from the ring makes the walk's list shorter and fails too.
    QCOMPARE(chain, expected);
}

void FormTest::widgetDetails()
{
    // The scene is scaled to fit the view, as resizeRefitsViews() checks, so scroll bars must not
    // take part of the space.
    for (QGraphicsView *view : {ui->imageView, ui->colorTrackingView}) {
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    const struct {
        QWidget *widget;
        QSizePolicy::Policy horizontal, vertical;
    } policies[] = {
        {ui->colorTrackingInformationGB, QSizePolicy::Preferred, QSizePolicy::Maximum},
        {ui->colorStatisticsInformationGB, QSizePolicy::Preferred, QSizePolicy::Maximum},
        {ui->DSGroupBox, QSizePolicy::Expanding, QSizePolicy::Preferred},
        {ui->DIGroupBox, QSizePolicy::Expanding, QSizePolicy::Preferred},
    };
    for (const auto &p : policies) {
        QCOMPARE(p.widget->sizePolicy().horizontalPolicy(), p.horizontal);
        QCOMPARE(p.widget->sizePolicy().verticalPolicy(), p.vertical);
        // Zero in both directions, so that these boxes share spare room by their policies alone.
        QCOMPARE(p.widget->sizePolicy().horizontalStretch(), 0);
        QCOMPARE(p.widget->sizePolicy().verticalStretch(), 0);
    }
    QCOMPARE(ui->colorStatViewFrame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(ui->colorStatViewFrame->frameShadow(), QFrame::Sunken);
    for (QSlider *slider : {ui->brightnessSlider, ui->contrastSlider}) {
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
    }
    QCOMPARE(ui->panValue->alignment(), Qt::AlignCenter);
    QCOMPARE(ui->tiltValue->alignment(), Qt::AlignCenter);
    // The start value that resetControls() expects the label to return to.
    QCOMPARE(ui->panValue->text(), QStringLiteral("1500"));
    QVERIFY(ui->diskView->isSortingEnabled());

    // Every page is its page class, which the tab widget owns through its stack.
    QCOMPARE(ui->Viewing->metaObject()->className(), "ViewingPage");
    QCOMPARE(ui->Tracking->metaObject()->className(), "TrackingPage");
    QCOMPARE(ui->Options->metaObject()->className(), "OptionsPage");
    QCOMPARE(ui->Disk->metaObject()->className(), "DiskPage");
}

void FormTest::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // The two logos are 64 pixels square, the icons of the other actions 24.
    for (const char *name : {"OptivaLogo", "QtLogo"})
        QTest::newRow(name) << name << 64;
    for (const char *name : {"begin", "end", "sleepLightly", "sleepDeeply", "sendFrame", "sendBitmap", "dumpFrame",
                             "dumpBitmap", "help", "open", "saveFrame", "saveBitmap", "clearFrame", "clearBitmap",
                             "exit"})
        QTest::newRow(name) << name << 24;
}

void FormTest::icons()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QImage image = QImage(":/Icons/" + name + ".png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));

    // Real artwork: a good part of the square is drawn, in several colours.
    int drawn = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Counts pixels that are more than half opaque; faint edges and shadows are left out.
            if (qAlpha(pixel) > 128) {
                ++drawn;
                // The alpha is set to full, so the same colour at two opacities counts as one
                // colour.
                colours.insert(pixel | 0xff000000u);
            }
        }
    // More than a quarter of the square: over 144 of 576 pixels at size 24, over 1024 of 4096 at
    // size 64.
    QVERIFY2(drawn > size * size / 4, qPrintable(QString::number(drawn)));
    QVERIFY(colours.size() >= 3);
}

void FormTest::startUpState()
{
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->text(), QStringLiteral("Disconnected "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "statusLabel")->text(), QStringLiteral("Ready "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "cameraVersionLabel")->text(), QStringLiteral("Trakeye Version 0.00 "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "programVersionLabel")->text(), QStringLiteral("TrakeyeGUI Version 1.00 "));
    QCOMPARE(statusBarLabel(mainWindow.get(), "connectionLabel")->parentWidget(), ui->StatusBar);

    QVERIFY(ui->actionBegin->isEnabled());
    QCOMPARE(ui->actionBegin->text(), QStringLiteral("Begin"));
    for (QAction *action : {ui->actionEnd, ui->actionSleep_Lightly, ui->actionSleep_Deeply, ui->actionSend_Frame,
                            ui->actionSend_Bitmap, ui->actionDump_Frame, ui->actionDump_Bitmap,
                            ui->actionSave_Frame, ui->actionSave_Bitmap, ui->actionClear_Frame, ui->actionClear_Bitmap})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(ui->actionOpen->isEnabled()); // a picture is looked at and worked on without a camera
    for (QAction *action : {ui->actionExit, ui->actionAbout_Qt, ui->actionAbout_TrakeyeGUI, ui->actionTrakeye_Wiki})
        QVERIFY(action->isEnabled());
    for (QWidget *page : std::initializer_list<QWidget *>{ui->Options, ui->Disk})
        QVERIFY(!page->isEnabled());
    // The Viewing and Tracking pages keep what needs no camera (the picture, the lab, the history's
    // Export); the rest is disabled.
    for (QWidget *part : std::initializer_list<QWidget *>{ui->sendFrameControl, ui->dumpFrameControl,
                                                          ui->TCStartPushButton, ui->GMStartPushButton})
        QVERIFY2(!part->isEnabled(), qPrintable(part->objectName()));
    for (QWidget *button : {static_cast<QWidget *>(ui->TCStopPushButton), static_cast<QWidget *>(ui->TWStopPushButton),
                            static_cast<QWidget *>(ui->GMStopPushButton), static_cast<QWidget *>(ui->GHStopPushButton),
                            static_cast<QWidget *>(ui->trackSelectionButton), static_cast<QWidget *>(ui->clearSelectionButton),
                            static_cast<QWidget *>(ui->sentFrameOpacitySpinBox), static_cast<QWidget *>(ui->sentBitmapOpacitySpinBox),
                            static_cast<QWidget *>(ui->selectedItemBox)})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QCOMPARE(ui->imageView->dragMode(), QGraphicsView::NoDrag);

    // The plot: no ticks, labels or grid, no dragging or zooming, the disabled Base colour behind.
    QCustomPlot *plot = ui->colorStatisticsView;
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        QVERIFY(!axis->ticks());
        QVERIFY(!axis->tickLabels());
        QVERIFY(axis->label().isEmpty());
        QVERIFY(!axis->grid()->visible());
        QVERIFY(!axis->grid()->subGridVisible());
    }
    for (QCPAxis *axis : {plot->xAxis2, plot->yAxis2}) {
        QVERIFY(axis->visible());
        QVERIFY(!axis->ticks());
        QVERIFY(!axis->tickLabels());
    }
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(!plot->interactions().testFlag(QCP::iRangeZoom));
    QCOMPARE(plot->plottableCount(), 4);
    QVERIFY(qobject_cast<QCPStatisticalBox *>(plot->plottable(0)));
    QVERIFY(qobject_cast<QCPBars *>(plot->plottable(3)));
    for (int i = 0; i < 4; ++i)
        QVERIFY(plot->plottable(i)->interface1D()->dataCount() == 0);
    const QImage background = plot->axisRect()->background().toImage();
    QVERIFY(!background.isNull());
    QCOMPARE(background.pixelColor(0, 0), QApplication::palette().color(QPalette::Disabled, QPalette::Base));
}

void FormTest::noContextMenu()
{
    // The menu is tried on a window that is really on screen.
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    for (QWidget *bar : {static_cast<QWidget *>(ui->ToolBar), static_cast<QWidget *>(ui->MenuBar)}) {
        // By default a main window answers such an event with a popup for showing and hiding its
        // toolbars; the window's context menu policy, checked in window(), has to stop it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(bar, &event);
        // sendEvent() returns after the event has been handled, so a popup would already be open
        // here.
        QVERIFY(!QApplication::activePopupWidget());
    }
}

void FormTest::formLimits()
{
    // No camera is needed for the label to follow, since the value goes from the slider straight
    // to the label beside it.
    ui->brightnessSlider->setValue(ui->brightnessSlider->minimum());
    QCOMPARE(ui->brightnessValue->text(), QStringLiteral("-127"));
    ui->contrastSlider->setValue(ui->contrastSlider->maximum());
    QCOMPARE(ui->contrastValue->text(), QStringLiteral("31"));
    ui->panDial->setValue(2010);
    QCOMPARE(ui->panValue->text(), QStringLiteral("2010"));
    ui->tiltDial->setValue(760);
    QCOMPARE(ui->tiltValue->text(), QStringLiteral("760"));

    const struct {
        QSpinBox *box;
        // The value given to the box and the one it keeps: -1 and 10000000 are accepted as the two
        // ends, while -2 comes back as -1 and 10000001 as 10000000.
        int typed, shown;
    } limits[] = {
        {ui->LEDFrequencySpinBox, -1, -1},
        {ui->LEDFrequencySpinBox, 10000000, 10000000},
        {ui->LEDFrequencySpinBox, -2, -1},
        {ui->LEDFrequencySpinBox, 10000001, 10000000},
        {ui->xMaxSpinBox, 200, 159},
        {ui->yMaxSpinBox, 200, 119},
    };
    for (const auto &limit : limits) {
        // setValue() moves a number outside the range to the nearest end and reports no error.
        limit.box->setValue(limit.typed);
        QCOMPARE(limit.box->value(), limit.shown);
    }
    for (QLineEdit *edit : {ui->entryNameEdit, ui->newFileNameEdit, ui->newTextToAppendEdit, ui->newFolderNameEdit}) {
        edit->setText(QString(300, 'x'));
        // A line edit cuts text that is longer than its maximum, so 300 letters leave 245.
        QCOMPARE(edit->text().size(), 245);
    }
}

void FormTest::resetControls()
{
    // Connected to the test camera; End resets the controls.
    ConnectedWindow connected;
    QVERIFY2(connected.connect(QStringLiteral("1.02"), std::move(mainWindow)), qPrintable(connected.failure));
    // Move controls off their defaults, as streams, a status poll and the user would.
    ui->sfHResComboBox->setCurrentIndex(2);
    ui->GHBinsComboBox->setCurrentIndex(5);
    ui->sentBitmapOpacitySpinBox->setValue(0.9);
    ui->TWRedRangeSpinBox->setValue(77);
    ui->centroidMXValue->setText("42");
    ui->blueStdevValue->setText("17");
    ui->TCStopPushButton->setEnabled(true);
    ui->GHStopPushButton->setEnabled(true);
    ui->agcCheckBox->setChecked(false);
    ui->ngCheckBox->setChecked(true);
    ui->brightnessSlider->setValue(40);
    ui->panGroupBox->setChecked(true);
    ui->panDial->setValue(2000);
    ui->redMaxSpinBox->setValue(100);
    ui->yMaxSpinBox->setValue(50);
    ui->m0RadioButton->setChecked(true);
    ui->mfCheckBox->setChecked(false);
    ui->ATGroupBox->setChecked(true);
    ui->ATDGainSpinBox->setValue(5);
    ui->PPOHighRadioButton->setChecked(true);
    ui->LEDCGroupBox->setChecked(false);
    ui->LEDFrequencySpinBox->setValue(12);
    ui->invertedFilterOnButton->setChecked(true);
    ui->noiseFilterSpinBox->setValue(9);
    ui->lineModeCheckBox->setChecked(true);
    ui->regValueSpinBox->setValue(3);
    ui->StatusCGroupBox->setChecked(true);
    ui->tiltInputValue->setText("1");
    ui->countOfClustersValue->setText("99");
    ui->newFolderNameEdit->setText("FOLDER");
    ui->hiddenCheckBox->setChecked(true);
    ui->selectedItemBox->setEnabled(true);
    new QTreeWidgetItem(ui->diskView, QStringList{"FILE.TXT", "12", "A"});

    ModalAnswerer answerer;
    ui->actionEnd->trigger();
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    QCOMPARE(ui->sfHResComboBox->currentIndex(), 0);
    QCOMPARE(ui->GHBinsComboBox->currentIndex(), 0);
    QCOMPARE(ui->sentBitmapOpacitySpinBox->value(), 0.5);
    QCOMPARE(ui->TWRedRangeSpinBox->value(), 30);
    QCOMPARE(ui->centroidMXValue->text(), QStringLiteral("0"));
    QCOMPARE(ui->blueStdevValue->text(), QStringLiteral("0"));
    QVERIFY(!ui->TCStopPushButton->isEnabled());
    QVERIFY(!ui->GHStopPushButton->isEnabled());
    QVERIFY(ui->agcCheckBox->isChecked());
    QVERIFY(!ui->ngCheckBox->isChecked());
    QCOMPARE(ui->brightnessSlider->value(), 0);
    QCOMPARE(ui->brightnessValue->text(), QStringLiteral("0"));
    QVERIFY(!ui->panGroupBox->isChecked());
    QCOMPARE(ui->panDial->value(), 1500);
    QCOMPARE(ui->panValue->text(), QStringLiteral("1500"));
    QCOMPARE(ui->redMaxSpinBox->value(), 255);
    QCOMPARE(ui->yMaxSpinBox->value(), 119);
    QVERIFY(ui->m1RadioButton->isChecked());
    QVERIFY(!ui->m0RadioButton->isChecked());
    QVERIFY(ui->mfCheckBox->isChecked());
    QVERIFY(!ui->ATGroupBox->isChecked());
    QCOMPARE(ui->ATDGainSpinBox->value(), 100);
    QVERIFY(ui->PPOLowRadioButton->isChecked());
    QVERIFY(ui->LEDCGroupBox->isChecked());
    QCOMPARE(ui->LEDFrequencySpinBox->value(), 0);
    QVERIFY(ui->invertedFilterOffButton->isChecked());
    QCOMPARE(ui->noiseFilterSpinBox->value(), 0);
    QVERIFY(!ui->lineModeCheckBox->isChecked());
    QCOMPARE(ui->regValueSpinBox->value(), 0);
    QVERIFY(!ui->StatusCGroupBox->isChecked());
    QVERIFY(!connected.window->optionsPage()->statusPollActive());
    QCOMPARE(ui->tiltInputValue->text(), QStringLiteral("0"));
    QCOMPARE(ui->countOfClustersValue->text(), QStringLiteral("0"));
    QVERIFY(ui->newFolderNameEdit->text().isEmpty());
    QVERIFY(!ui->hiddenCheckBox->isChecked());
    QVERIFY(!ui->selectedItemBox->isEnabled());
    QCOMPARE(ui->diskView->topLevelItemCount(), 0);
    QCOMPARE(ui->diskView->columnCount(), 3);
}

void FormTest::resizeRefitsViews()
{
    // Views get their real sizes only when the window is laid out on screen.
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    QGraphicsScene *imageScene = ui->imageView->scene();
    QGraphicsScene *trackingScene = ui->colorTrackingView->scene();
    QVERIFY(imageScene && trackingScene);
    // Both scenes are four to three, 80 x 60 and 160 x 120; they stand in for images, so the
    // fitting can be measured without a camera.
    imageScene->setSceneRect(0, 0, 80, 60);
    trackingScene->setSceneRect(0, 0, 160, 120);

    mainWindow->resize(1100, 820);
    // Resizing goes through the event loop, so the test waits for the new size and does not read
    // it at once.
    QTRY_COMPARE(mainWindow->size(), QSize(1100, 820));
    QTRY_VERIFY(ui->imageView->transform().m11() > 1.0);
    // Kept as the yardstick: the larger window below must give a larger scale than this one.
    const double smallScale = ui->imageView->transform().m11();
    mainWindow->resize(1500, 1100);
    QTRY_COMPARE(mainWindow->size(), QSize(1500, 1100));
    QTRY_VERIFY2(ui->imageView->transform().m11() > smallScale,
                 qPrintable(QString("%1 %2").arg(ui->imageView->transform().m11()).arg(smallScale)));
    // Aspect kept: the same scale on both axes, and the scene fits inside the view.
    QCOMPARE(ui->imageView->transform().m11(), ui->imageView->transform().m22());
    // The scale times the scene's width is the width on screen: at a scale of 5 the 80 units take
    // 400 pixels. One pixel is allowed for rounding.
    QVERIFY(ui->imageView->transform().m11() * 80 <= ui->imageView->viewport()->width() + 1);
    QVERIFY(ui->colorTrackingView->transform().m11() > 0.0);
    QCOMPARE(ui->colorTrackingView->transform().m11(), ui->colorTrackingView->transform().m22());
    // A resize may change only the transformation; the scenes have to be the same objects as
    // before.
    QCOMPARE(ui->imageView->scene(), imageScene);
    QCOMPARE(ui->colorTrackingView->scene(), trackingScene);
}

void FormTest::helpPages_data()
{
    QTest::addColumn<QString>("action");
    // Only the path is compared. The host just has to be present, so these rows do not depend on
    // the server's name.
    QTest::addColumn<QString>("path");
    QTest::newRow("wiki") << "actionTrakeye_Wiki" << "/projects/trakeye/wiki/";
    QTest::newRow("forums") << "actionTrakeye_Forums" << "/projects/trakeye/boards/";
    QTest::newRow("files") << "actionTrakeye_Files" << "/projects/trakeye/files/";
}

void FormTest::helpPages()
{
    QFETCH(QString, action);
    QFETCH(QString, path);
    // The test object outlives the single rows, so the address caught by the row before is still
    // in the list.
    openedUrls.clear();
    // While this is set, the address comes to captureUrl() and no browser starts.
    QDesktopServices::setUrlHandler("https", this, "captureUrl");
    ModalAnswerer answerer;
    mainWindow->findChild<QAction *>(action)->trigger();
    // Removed before the checks, because a failed check leaves the function at once and the
    // handler would stay in place for later tests.
    QDesktopServices::unsetUrlHandler("https");

    QCOMPARE(openedUrls.size(), 1);
    QCOMPARE(openedUrls.first().path(), path);
    QVERIFY(!openedUrls.first().host().isEmpty());
    QVERIFY(answerer.boxes().isEmpty());
}

// Sets no URL handler, since one that takes the address would make the opening succeed. On a
// platform that does open the address the test is skipped.
void FormTest::helpPageFails()
{
    // Without a browser (the offscreen platform has none) the page cannot be opened.
    if (QDesktopServices::openUrl(QUrl("https://localhost/")))
        QSKIP("this platform opened a URL");
    ModalAnswerer answerer;
    ui->actionTrakeye_Forums->trigger();
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Open Forums URL Error"));
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Unable to open the URL to the Trakeye forums web page"));
    QCOMPARE(answerer.boxes().first().buttons, int(QMessageBox::Ok));
    // The details give the address, so that the user can copy it.
    QCOMPARE(answerer.boxes().first().detailText, QStringLiteral("https://trakeye.example.org/projects/trakeye/boards/"));
}

void FormTest::manualAtPageSection_data()
{
    QTest::addColumn<int>("page");
    // The heading serves twice: the section's anchor is worked out from it, and it is the text
    // expected at the top of the view.
    QTest::addColumn<QString>("heading");
    QTest::newRow("Viewing") << 0 << "The Viewing page";
    QTest::newRow("Tracking") << 1 << "The Tracking page";
    QTest::newRow("Options") << 2 << "The Options page";
    QTest::newRow("Disk") << 3 << "The Disk page";
}

// F1 opens the manual in its window at the section of the page shown.
void FormTest::manualAtPageSection()
{
    QFETCH(int, page);
    QFETCH(QString, heading);
    // The page is chosen first, because the help action goes by the page shown at the moment it is
    // triggered.
    ui->tabWidget->setCurrentIndex(page);
    QAction *pageHelp = nullptr;
    // This action is found by its key, among the actions added to the window itself.
    for (QAction *action : mainWindow->actions())
        if (action->shortcut() == QKeySequence(Qt::Key_F1))
            pageHelp = action;
    QVERIFY(pageHelp);
    // With the same key on two actions Qt would find the shortcut ambiguous and trigger neither.
    QVERIFY(ui->actionTrakeye_Documents->shortcut().isEmpty());
    ModalAnswerer answerer;
    pageHelp->trigger();
    // The window is created as a child of the main window, so it can be found there without
    // knowing its name.
    auto *help = mainWindow->findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QTextBrowser *browser = help->browser();
    // The fragment is the part of the address after "#", which names the section.
    QCOMPARE(browser->source().fragment(), manual::headingAnchor(heading));
    // The heading is the first line the view shows.
    QTRY_COMPARE(browser->cursorForPosition(QPoint(2, 2)).block().text(), heading);
    QVERIFY(answerer.boxes().isEmpty());
    // The rows share one main window, so without closing it the visibility check of the next row
    // would pass even if F1 did nothing.
    help->close();
}

// Trakeye Documents opens the same window at the manual's start, without the browser.
void FormTest::documentsOpenManualAtStart()
{
    // The last page is shown, whose section is not at the manual's beginning, so an action that
    // followed the page would be noticed.
    ui->tabWidget->setCurrentIndex(3);
    openedUrls.clear();
    // Only there to catch a browser call that must not happen; the list has to be empty
    // afterwards.
    QDesktopServices::setUrlHandler("https", this, "captureUrl");
    ModalAnswerer answerer;
    ui->actionTrakeye_Documents->trigger();
    QDesktopServices::unsetUrlHandler("https");
    QVERIFY(openedUrls.isEmpty());
    QVERIFY(answerer.boxes().isEmpty());
    auto *help = mainWindow->findChild<HelpWindow *>();
    QVERIFY(help && help->isVisible());
    // An address without a fragment means the beginning of the manual and no particular section.
    QVERIFY(!help->browser()->source().hasFragment());
    QCOMPARE(help->browser()->verticalScrollBar()->value(), 0);
    QCOMPARE(help->browser()->document()->begin().text(), QStringLiteral("TrakeyeGUI manual"));
    // Asked again, the one window comes back.
    ui->actionTrakeye_Documents->trigger();
    // A second window for the second request would make this two.
    QCOMPARE(mainWindow->findChildren<HelpWindow *>().size(), 1);
}

void FormTest::aboutBoxes()
{
    // One answerer closes both boxes in turn, since each trigger returns only when its box is
    // gone.
    ModalAnswerer answerer;
    ui->actionAbout_TrakeyeGUI->trigger();
    ui->actionAbout_Qt->trigger();
    const QList<ModalAnswerer::Seen> boxes = answerer.boxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].title, QStringLiteral("About TrakeyeGUI"));
    QVERIFY(boxes[0].text.startsWith("<h3>About TrakeyeGUI</h3>"));
    // The closing link tag is part of the search, so each library has to be named as the text of a
    // link and not just mentioned.
    for (const char *credit : {"Qt</a>", "Qt Serial Port</a>", "QCustomPlot</a>", "<h4>Acknowledgments</h4>",
                               "<h4>Questions or Comments?</h4>"})
        QVERIFY2(boxes[0].text.contains(credit), credit);
    QCOMPARE(boxes[1].title, QStringLiteral("About Qt"));
}

TRAKEYE_UI_TEST_MAIN(FormTest)
#include "tst_mainwindowform.moc"
