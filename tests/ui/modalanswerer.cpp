#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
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
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        entry.kind = QStringLiteral("box");
        entry.text = box->text();
        entry.detailText = box->detailedText();
        entry.buttons = int(box->standardButtons());
        log.append(entry);
        QAbstractButton *button = box->button(QMessageBox::Ok);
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
        entry.width = dialog->width();
        log.append(entry);
        if (choices.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setTextValue(choices.takeFirst());
            dialog->accept();
        }
    } else {
        entry.kind = QStringLiteral("other");
        log.append(entry);
        widget->close();
    }
}
