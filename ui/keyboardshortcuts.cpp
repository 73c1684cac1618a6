#include "keyboardshortcuts.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

void addKeyboardShortcuts(Ui_MainWindow *form)
{
    form->menuFile->setTitle(QCoreApplication::translate("MainWindow", "&File"));
    form->menuHelp->setTitle(QCoreApplication::translate("MainWindow", "&Help"));
    const struct {
        QAction *action;
        QKeySequence keys;
    } shortcuts[] = {
        {form->actionBegin, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {form->actionEnd, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {form->actionSend_Frame, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {form->actionSend_Bitmap, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {form->actionOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {form->actionExit, QKeySequence(QKeySequence::Quit)},
    };
    for (const auto &entry : shortcuts) {
        entry.action->setShortcut(entry.keys);
        showShortcutInToolTip(entry.action);
    }
}

void showShortcutInToolTip(QAction *action)
{
    QString tip = action->iconText();
    if (!action->shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    action->setToolTip(tip);
}
