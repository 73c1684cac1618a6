#pragma once
// Keyboard access to the window: the menus open with Alt and their mnemonic, and the frequent
// actions have shortcuts, which the menus show and the tool tips name.

class QAction;
class Ui_MainWindow;

void addKeyboardShortcuts(Ui_MainWindow *form);
// The action's tool tip: its text, and its shortcut when it has one ("Begin (Ctrl+B)").
void showShortcutInToolTip(QAction *action);
