#pragma once
// DiskFixture: a connected window on the pseudo-terminal test camera for the Disk page's tests,
// with helpers that script a card listing and find its rows. Also answers the format question,
// and makes and reads the files of the transfer tests.

#include "connectedwindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTreeWidget>
#include <QtTest>

namespace diskfiles {
// Bytes of every value, in a pattern that shows a lost or shifted byte.
inline QByteArray content(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace diskfiles

class DiskFixture : public ConnectedWindow
{
public:
    // One listing line as the camera sends it: a quoted 12-character name, six attribute
    // characters and, for a file, the size.
    static QByteArray entryLine(const QByteArray &name, const QByteArray &attributes, const QByteArray &size = {})
    {
        QByteArray line = " \"" + name.leftJustified(12, ' ', true) + "\" " + attributes;
        if (!size.isEmpty())
            line += " " + size;
        return line + "\r";
    }
    static QByteArray listingReply(const QList<QByteArray> &lines)
    {
        QByteArray reply = "ACK\r";
        for (const QByteArray &line : lines)
            reply += line;
        return reply + ":";
    }

    // A fresh window, begun on a fresh test camera through the port dialog.
    void connectWindow() { QVERIFY2(connect(), qPrintable(failure)); }
    void disconnectWindow() { disconnect(); }

    // "Refresh" with the given listing lines; the written commands are cleared afterwards.
    void list(const QList<QByteArray> &lines)
    {
        fake->queueReply(listingReply(lines));
        ui->LSPushButton->click();
        QVERIFY(fake->waitForCommands(1));
        fake->clearWritten();
    }

    QTreeWidgetItem *row(const QString &name) const
    {
        const QList<QTreeWidgetItem *> found = ui->diskView->findItems(name, Qt::MatchExactly, 0);
        return found.value(0);
    }
    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < ui->diskView->topLevelItemCount(); ++i)
            result << ui->diskView->topLevelItem(i)->text(0);
        return result;
    }
    // The four attribute boxes as a text: the letter where checked, '_' elsewhere ("R__A").
    QString boxes() const
    {
        return QString(ui->readOnlyCheckBox->isChecked() ? 'R' : '_') + (ui->hiddenCheckBox->isChecked() ? 'H' : '_')
            + (ui->systemCheckBox->isChecked() ? 'S' : '_') + (ui->archiveCheckBox->isChecked() ? 'A' : '_');
    }
};

// Answers the Yes/No question of a format with the given button, and every other box with Ok,
// recording what each box showed.
class QuestionAnswerer : public QObject
{
public:
    explicit QuestionAnswerer(QMessageBox::StandardButton answer) : answer(answer)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool() || !box->isVisible())
                return;
            box->setProperty("answered", true);
            seen.append({box->windowTitle(), box->text(), int(box->standardButtons()),
                         int(box->defaultButton() ? box->standardButton(box->defaultButton()) : 0)});
            QAbstractButton *button = box->button(QMessageBox::Ok);
            if (box->button(this->answer))
                button = box->button(this->answer);
            if (button)
                button->click();
        });
        timer.start(20);
    }
    struct Seen {
        QString title, text;
        int buttons = 0, defaultButton = 0;
    };
    QList<Seen> seen;

private:
    QMessageBox::StandardButton answer;
    QTimer timer;
};
