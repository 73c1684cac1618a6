#include "gainpresetbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GainPresetBar::GainPresetBar(std::function<ServoGains()> gains, QWidget *parent)
    : QWidget(parent), currentGains(std::move(gains)), nameBox(new QComboBox(this)),
      saveButton(new QPushButton(tr("Save Gains"), this)), applyButton(new QPushButton(tr("Apply Gains"), this)),
      deleteButton(new QPushButton(tr("Delete"), this))
{
    nameBox->setObjectName(QStringLiteral("gainPresetComboBox"));
    nameBox->setEditable(true);
    // Pressing Enter must not add the typed name to the list, which shows stored presets only.
    nameBox->setInsertPolicy(QComboBox::NoInsert);
    nameBox->setMinimumContentsLength(16);
    nameBox->lineEdit()->setPlaceholderText(tr("preset name"));
    saveButton->setObjectName(QStringLiteral("saveGainPresetButton"));
    saveButton->setToolTip(tr("Keeps the pan and tilt gains of the Options page under this name"));
    applyButton->setObjectName(QStringLiteral("applyGainPresetButton"));
    applyButton->setToolTip(tr("Applies this preset's pan and tilt gains through the Options page"));
    deleteButton->setObjectName(QStringLiteral("deleteGainPresetButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Gain preset:"), this));
    layout->addWidget(nameBox);
    layout->addWidget(saveButton);
    layout->addWidget(applyButton);
    layout->addWidget(deleteButton);
    layout->addStretch();
    connect(nameBox, &QComboBox::currentTextChanged, this,
            [this](const QString &name) { saveButton->setEnabled(!name.trimmed().isEmpty()); });
    // The connection above reacts to changes only, so the empty box at the start needs this.
    saveButton->setEnabled(false);
    connect(saveButton, &QPushButton::clicked, this, &GainPresetBar::save);
    connect(applyButton, &QPushButton::clicked, this, &GainPresetBar::apply);
    connect(deleteButton, &QPushButton::clicked, this, &GainPresetBar::remove);
    fill();
}

QString GainPresetBar::presetName() const
{
    return nameBox->currentText().trimmed();
}

void GainPresetBar::setPresetName(const QString &name)
{
    nameBox->setCurrentText(name);
}

// Clearing and refilling the box replaces its text, so the typed or chosen name is put back
// afterwards, even when it is not in the list.
void GainPresetBar::fill()
{
    const QString name = nameBox->currentText();
    nameBox->clear();
    nameBox->addItems(GainPresets::names());
    nameBox->setCurrentText(name);
    const bool any = nameBox->count() > 0;
    applyButton->setEnabled(any);
    deleteButton->setEnabled(any);
}

void GainPresetBar::save()
{
    if (GainPresets::save(presetName(), currentGains()))
        fill();
}

void GainPresetBar::apply()
{
    // A name without a readable preset emits nothing.
    ServoGains gains;
    if (GainPresets::load(presetName(), &gains))
        emit applyRequested(gains);
}

void GainPresetBar::remove()
{
    GainPresets::remove(presetName());
    // Emptied before fill(), which would otherwise put the deleted name back into the box.
    nameBox->setCurrentText(QString());
    fill();
}

void GainPresetBar::saveAs(const ServoGains &gains, const QString &name)
{
    bool ok = false;
    const QString chosen = QInputDialog::getText(this, tr("Save as Preset"), tr("Keep the gains under the name:"),
                                                 QLineEdit::Normal, name, &ok)
                               .trimmed();
    if (ok && GainPresets::save(chosen, gains)) {
        fill();
        nameBox->setCurrentText(chosen);
    }
}
