#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer()
{
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::answer);
    timer.start(20);
}

QList<ModalAnswerer::Seen> ModalAnswerer::boxes() const
{
    QList<Seen> result;
    for (const Seen &entry : log)
        if (entry.kind == QLatin1String("box"))
            result.append(entry);
    return result;
}

void ModalAnswerer::answer()
{
    QWidget *widget = QApplication::activeModalWidget();
    if (!widget || widget->property("answered").toBool() || !widget->isVisible())
        return;
    widget->setProperty("answered", true);

    Seen entry;
    entry.title = widget->windowTitle();
    entry.flags = widget->windowFlags();
    entry.width = widget->width();
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        entry.kind = QStringLiteral("box");
        entry.text = box->text();
        entry.detailText = box->detailedText();
        entry.informativeText = box->informativeText();
        entry.buttons = int(box->standardButtons());
        log.append(entry);
        QAbstractButton *button = nullptr;
        if (!buttonTexts.isEmpty()) {
            const QString text = buttonTexts.takeFirst();
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == text)
                    button = candidate;
        }
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->reject();
    } else if (auto *dialog = qobject_cast<QInputDialog *>(widget)) {
        entry.kind = QStringLiteral("input");
        entry.text = dialog->labelText();
        entry.items = dialog->comboBoxItems();
        entry.current = dialog->textValue();
        log.append(entry);
        if (choices.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setTextValue(choices.takeFirst());
            dialog->accept();
        }
    } else if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
        entry.kind = QStringLiteral("file");
        entry.current = dialog->selectedFiles().value(0);
        log.append(entry);
        if (files.isEmpty()) {
            dialog->reject();
        } else {
            // Accepted from a timer of its own: a question whether to replace an existing file is
            // a box that this timer answers, which it cannot while still in this call. The name
            // goes straight into the dialog's name field, since the dialog reads its folder in
            // the background and selects its first name again once it has.
            const QString file = files.takeFirst();
            QTimer::singleShot(0, dialog, [dialog, file] {
                dialog->selectFile(file);
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        }
    } else {
        entry.kind = QStringLiteral("other");
        log.append(entry);
        widget->close();
    }
}
