/*
 * Keeps two slider and spin box pairs in step and holds their values in order as a minimum and a
 * maximum. The spin boxes are the reference: minimum() and maximum() read them, and a slider's
 * move reaches minimumMoved() or maximumMoved() through its box. Those handlers push the other end
 * along when needed and then emit changed(), while setRange() bypasses them by blocking the boxes'
 * signals.
 */
#include "channelrange.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace {

// A slider and its spin box over 0..255 that follow each other.
void pair(QSlider *slider, QSpinBox *box)
{
    slider->setRange(0, 255);
    box->setRange(0, 255);
    slider->setPageStep(8);
    // The two connections form a loop that ends by itself, because setValue() with the present
    // value emits nothing.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
}

} // namespace

ChannelRange::ChannelRange(const QString &key, QWidget *parent)
    : QWidget(parent), nameLabel(new QLabel(this)), minSlider(new QSlider(Qt::Horizontal, this)),
      maxSlider(new QSlider(Qt::Horizontal, this)), minBox(new QSpinBox(this)), maxBox(new QSpinBox(this))
{
    minSlider->setObjectName(key + QStringLiteral("MinSlider"));
    maxSlider->setObjectName(key + QStringLiteral("MaxSlider"));
    minBox->setObjectName(key + QStringLiteral("MinSpinBox"));
    maxBox->setObjectName(key + QStringLiteral("MaxSpinBox"));
    pair(minSlider, minBox);
    pair(maxSlider, maxBox);
    // Set after pairing, so the slider follows to 255, but before the handlers are connected, so
    // construction emits no changed().
    maxBox->setValue(255);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    auto *minLabel = new QLabel(tr("min"), this);
    auto *maxLabel = new QLabel(tr("max"), this);
    grid->addWidget(nameLabel, 0, 0, 2, 1);
    grid->addWidget(minLabel, 0, 1);
    grid->addWidget(minSlider, 0, 2);
    grid->addWidget(minBox, 0, 3);
    grid->addWidget(maxLabel, 1, 1);
    grid->addWidget(maxSlider, 1, 2);
    grid->addWidget(maxBox, 1, 3);
    grid->setColumnStretch(2, 1);
    nameLabel->setMinimumWidth(nameLabel->fontMetrics().horizontalAdvance(QStringLiteral("Green ")));

    // Only the boxes are connected here. Connecting the sliders as well would report one move
    // twice.
    connect(minBox, &QSpinBox::valueChanged, this, &ChannelRange::minimumMoved);
    connect(maxBox, &QSpinBox::valueChanged, this, &ChannelRange::maximumMoved);
}

void ChannelRange::setName(const QString &name)
{
    nameLabel->setText(name);
    minBox->setAccessibleName(name + QLatin1Char(' ') + tr("minimum"));
    maxBox->setAccessibleName(name + QLatin1Char(' ') + tr("maximum"));
}

int ChannelRange::minimum() const
{
    return minBox->value();
}

int ChannelRange::maximum() const
{
    return maxBox->value();
}

void ChannelRange::setRange(int minimum, int maximum)
{
    // The blocked boxes can't move their sliders either, so the sliders are set explicitly below.
    // A minimum above the maximum is lowered to it: (200, 100) becomes 100 to 100.
    const QSignalBlocker blockMin(minBox), blockMax(maxBox);
    minBox->setValue(std::min(minimum, maximum));
    maxBox->setValue(maximum);
    minSlider->setValue(minBox->value());
    maxSlider->setValue(maxBox->value());
}

void ChannelRange::minimumMoved(int value)
{
    // Moving the other box calls its handler at once, and the flag makes that nested call return.
    // With 50 to 100 shown, raising the minimum to 120 also sets the maximum to 120 and emits
    // changed() once.
    if (adjusting)
        return;
    adjusting = true;
    if (value > maxBox->value())
        maxBox->setValue(value);
    adjusting = false;
    emit changed();
}

void ChannelRange::maximumMoved(int value)
{
    if (adjusting)
        return;
    adjusting = true;
    if (value < minBox->value())
        minBox->setValue(value);
    adjusting = false;
    emit changed();
}
