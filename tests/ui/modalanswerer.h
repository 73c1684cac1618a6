#pragma once
// ModalAnswerer: answers the message boxes and dialogs that the window opens during a test and
// records what they showed. A short repeating timer looks at the active modal widget: a message
// box is closed with the button queued for it by its text, else its Ok button (or its first); an input dialog gets the next queued choice and a file dialog the next queued file, or
// each is cancelled when none is queued.

#include <QObject>
#include <QStringList>
#include <QTimer>

class QWidget;

class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen {
        QString kind; // "box" or "input"
        QString title;
        QString text;       // box text or input dialog label
        QString detailText; // box only
        QString informativeText; // box only
        QStringList items;  // input dialog only
        QString current;    // input dialog only: the item chosen when it opened
        int width = 0;      // as shown
        Qt::WindowFlags flags;
        int buttons = 0; // box only: QMessageBox::StandardButtons
    };

    ModalAnswerer();

    // The next input dialog chooses this item; without a queued choice it is cancelled.
    void chooseItem(const QString &item) { choices.append(item); }
    // The next file dialog chooses this file; without a queued file it is cancelled.
    void chooseFile(const QString &path) { files.append(path); }
    // The next box is closed with the button of this text.
    void pressButton(const QString &text) { buttonTexts.append(text); }
    QList<Seen> seen() const { return log; }
    QList<Seen> boxes() const;
    void clear() { log.clear(); }

private:
    void answer();

    QTimer timer;
    QStringList choices;
    QStringList files;
    QStringList buttonTexts;
    QList<Seen> log;
};
