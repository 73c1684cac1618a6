/*
 * Turns the panel's boxes into a tracking rule and runs it over a sampled copy of the current
 * frame. A new frame or colour space resamples that copy, recounts the histograms and then
 * predicts; a change of range, filter or window goes straight to predict(); a new selection
 * recounts without predicting. These paths meet in predict(), which refreshes the marks and texts,
 * drops the comparison with the camera and emits overlaysChanged(). A camera bitmap must therefore
 * be handed over after the last change to the rule, or its comparison is lost.
 */
#include "thresholdlab.h"

#include "channelrange.h"
#include "regionchannels.h"
#include "trackselection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const channelKeys[3] = {"labFirst", "labSecond", "labThird"};

QString channelName(ColourSpace space, int channel)
{
    // QT_TRANSLATE_NOOP only marks the words for translation; tr() below looks them up at run
    // time, so the context must stay ThresholdLab.
    static const char *const rgb[3] = {QT_TRANSLATE_NOOP("ThresholdLab", "Red"),
                                       QT_TRANSLATE_NOOP("ThresholdLab", "Green"),
                                       QT_TRANSLATE_NOOP("ThresholdLab", "Blue")};
    // Cr comes first and Y second, the order in which pixelChannels() returns them; another order
    // would put the wrong name on a range.
    static const char *const yCbCr[3] = {QT_TRANSLATE_NOOP("ThresholdLab", "Cr"),
                                         QT_TRANSLATE_NOOP("ThresholdLab", "Y"),
                                         QT_TRANSLATE_NOOP("ThresholdLab", "Cb")};
    return ThresholdLab::tr(space == ColourSpace::Rgb ? rgb[channel] : yCbCr[channel]);
}

QColor channelColour(ColourSpace space, int channel)
{
    static const QColor rgb[3] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 70, 210)};
    static const QColor yCbCr[3] = {QColor(200, 60, 120), QColor(90, 90, 90), QColor(60, 120, 200)};
    return space == ColourSpace::Rgb ? rgb[channel] : yCbCr[channel];
}

QString swatch(QRgb colour)
{
    return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span>")
        .arg(QColor(colour).name());
}

} // namespace

ThresholdLab::ThresholdLab(QWidget *parent) : QGroupBox(tr("Threshold Lab"), parent)
{
    setObjectName(QStringLiteral("thresholdLab"));
    // Narrow, so the image view beside it keeps most of the page's width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // build() comes first because the two calls after it use the widgets it makes;
    // colourSpaceChanged() then fills in names, colours and texts, still without a frame.
    build();
    colourSpaceChanged();
    updateEnabling();
}

ThresholdLab::~ThresholdLab() = default;

void ThresholdLab::build()
{
    auto *layout = new QVBoxLayout(this);

    auto *spaceRow = new QHBoxLayout;
    spaceBox = new QComboBox(this);
    spaceBox->setObjectName(QStringLiteral("labColourSpaceComboBox"));
    // The item order matters: colourSpace() and the setters take index 0 for RGB and 1 for YCbCr.
    spaceBox->addItem(tr("RGB"));
    spaceBox->addItem(tr("YCbCr"));
    spaceBox->setToolTip(tr("The colour space the camera tracks in (Color Tracking (YCbCr Mode) on the Options page)"));
    auto *spaceLabel = new QLabel(tr("Colour space"), this);
    spaceLabel->setBuddy(spaceBox);
    spaceRow->addWidget(spaceLabel);
    spaceRow->addWidget(spaceBox, 1);
    layout->addLayout(spaceRow);

    for (int c = 0; c < 3; ++c) {
        ranges[c] = new ChannelRange(QString::fromLatin1(channelKeys[c]), this);
        histograms[c] = new ChannelHistogram(this);
        histograms[c]->setObjectName(QString::fromLatin1(channelKeys[c]) + QStringLiteral("Histogram"));
        layout->addWidget(ranges[c]);
        layout->addWidget(histograms[c]);
        connect(ranges[c], &ChannelRange::changed, this, &ThresholdLab::ruleChanged);
    }

    auto *filters = new QHBoxLayout;
    noiseBox = new QSpinBox(this);
    noiseBox->setObjectName(QStringLiteral("labNoiseFilterSpinBox"));
    noiseBox->setRange(0, 255);
    noiseBox->setToolTip(tr("Only horizontal runs of more than this many matching pixels are tracked"));
    auto *noiseLabel = new QLabel(tr("Noise filter"), this);
    noiseLabel->setBuddy(noiseBox);
    invertedBox = new QCheckBox(tr("Inverted filter"), this);
    invertedBox->setObjectName(QStringLiteral("labInvertedCheckBox"));
    invertedBox->setToolTip(tr("Track the pixels outside the ranges"));
    filters->addWidget(noiseLabel);
    filters->addWidget(noiseBox);
    filters->addStretch();
    filters->addWidget(invertedBox);
    layout->addLayout(filters);

    auto *seeding = new QHBoxLayout;
    // This box has no connection: a new level takes effect at the next From Selection.
    confidenceBox = new QSpinBox(this);
    confidenceBox->setObjectName(QStringLiteral("labConfidenceSpinBox"));
    confidenceBox->setRange(0, 99);
    confidenceBox->setValue(50); // Track Selection's starting level
    confidenceBox->setSuffix(QStringLiteral(" %"));
    confidenceBox->setToolTip(tr("Confidence level of From Selection: the share of the selection's colours the ranges take in at least"));
    fromSelectionButton = new QPushButton(tr("From Selection"), this);
    fromSelectionButton->setObjectName(QStringLiteral("labFromSelectionButton"));
    fromSelectionButton->setToolTip(tr("Set the ranges from the selected region's colours, as Track Selection does, without sending them"));
    pickButton = new QPushButton(tr("Pick"), this);
    pickButton->setObjectName(QStringLiteral("labPickButton"));
    pickButton->setCheckable(true);
    pickButton->setToolTip(tr("While held, a click on the picture widens the ranges to take in the pixel's colour"));
    seeding->addWidget(confidenceBox);
    seeding->addWidget(fromSelectionButton, 1);
    seeding->addWidget(pickButton, 1);
    layout->addLayout(seeding);

    predictedLabel = new QLabel(this);
    predictedLabel->setObjectName(QStringLiteral("labPredictedLabel"));
    predictedLabel->setWordWrap(true); // a full count is wider than the panel at some widths
    layout->addWidget(predictedLabel);

    applyButton = new QPushButton(tr("Apply to Camera"), this);
    applyButton->setObjectName(QStringLiteral("labApplyButton"));
    applyButton->setToolTip(tr("Send the ranges and filters to the camera, then fetch its bitmap and compare"));
    layout->addWidget(applyButton);

    agreementLabel = new QLabel(this);
    agreementLabel->setObjectName(QStringLiteral("labAgreementLabel"));
    agreementLabel->setWordWrap(true);
    layout->addWidget(agreementLabel);
    const DiffColours colours;
    legendLabel = new QLabel(tr("%1 both %2 predicted only %3 camera only")
                                 .arg(swatch(colours.both), swatch(colours.predictedOnly), swatch(colours.cameraOnly)),
                             this);
    legendLabel->setTextFormat(Qt::RichText);
    layout->addWidget(legendLabel);
    layout->addStretch();

    // Connected only now, when every widget exists: filling the combo box changes its index from
    // -1 to 0, and the slot would then use ranges and labels not yet made.
    connect(spaceBox, &QComboBox::currentIndexChanged, this, &ThresholdLab::colourSpaceChanged);
    connect(noiseBox, &QSpinBox::valueChanged, this, &ThresholdLab::ruleChanged);
    connect(invertedBox, &QCheckBox::toggled, this, &ThresholdLab::ruleChanged);
    connect(fromSelectionButton, &QPushButton::clicked, this, &ThresholdLab::seedFromSelection);
    connect(pickButton, &QPushButton::toggled, this, &ThresholdLab::pickingChanged);
    connect(applyButton, &QPushButton::clicked, this, &ThresholdLab::applyRequested);
}

// The order counts: the selection is clipped to the new frame, the sampled copy is taken from it,
// and only then can predict() run on it.
void ThresholdLab::setFrame(const QImage &picture, ColourSpace space, const QRect &region)
{
    // In this format trackingImage() can read whole rows directly.
    frame = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    frameSpace = space;
    // In a frame 80 wide, a region from x = 70 with width 20 is cut to width 10; without a frame
    // the selection becomes empty.
    selection = region.intersected(frame.rect());
    sampled = trackingImage(frame, frameSpace, colourSpace());
    updateHistograms();
    predict();
    updateEnabling();
}

// No prediction here: the selection feeds the histograms and From Selection but is no part of the
// rule, so a comparison with the camera stays valid.
void ThresholdLab::setSelection(const QRect &region)
{
    selection = region.intersected(frame.rect());
    updateHistograms();
    updateEnabling();
}

void ThresholdLab::setTrackingWindow(const std::array<int, 4> &trackingWindow)
{
    // Without this test a repeat of the same window would run predict() and throw away the
    // comparison with the camera.
    if (window == trackingWindow)
        return;
    window = trackingWindow;
    predict();
}

void ThresholdLab::setRule(const TrackingRule &rule, ColourSpace space)
{
    {
        // Blocked so that the rule goes in as a whole: otherwise each box that changes would
        // predict on a mix of old and new values.
        const QSignalBlocker blockSpace(spaceBox), blockNoise(noiseBox), blockInverted(invertedBox);
        spaceBox->setCurrentIndex(space == ColourSpace::Rgb ? 0 : 1);
        for (int c = 0; c < 3; ++c)
            ranges[c]->setRange(rule.thresholds[size_t(2 * c)], rule.thresholds[size_t(2 * c + 1)]);
        noiseBox->setValue(rule.noiseFilter);
        invertedBox->setChecked(rule.inverted);
        window = rule.window;
    }
    // Called by hand because the combo box was blocked; it also predicts once for the whole rule,
    // even if the space is the same.
    colourSpaceChanged();
}

// Setting the space already shown emits nothing, so the comparison with the camera survives.
void ThresholdLab::setColourSpace(ColourSpace space)
{
    spaceBox->setCurrentIndex(space == ColourSpace::Rgb ? 0 : 1); // a change predicts again
}

TrackingRule ThresholdLab::rule() const
{
    TrackingRule r;
    for (int c = 0; c < 3; ++c) {
        // Channel c has its minimum at 2c and its maximum at 2c + 1, so channel 1 fills places 2
        // and 3.
        r.thresholds[size_t(2 * c)] = ranges[c]->minimum();
        r.thresholds[size_t(2 * c + 1)] = ranges[c]->maximum();
    }
    r.noiseFilter = noiseBox->value();
    r.inverted = invertedBox->isChecked();
    r.window = window;
    return r;
}

ColourSpace ThresholdLab::colourSpace() const
{
    return spaceBox->currentIndex() == 1 ? ColourSpace::YCbCr : ColourSpace::Rgb;
}

QImage ThresholdLab::maskOverlay() const
{
    return frame.isNull() ? QImage() : maskImage(predicted, maskColour());
}

QImage ThresholdLab::diffOverlay() const
{
    return agreed && cameraBitmap ? diffImage(predicted.bitmap, *cameraBitmap) : QImage();
}

const ChannelHistogram::Counts &ThresholdLab::histogram(int channel) const
{
    return histograms[channel]->counts();
}

bool ThresholdLab::picking() const
{
    return pickButton->isChecked();
}

void ThresholdLab::stopPicking()
{
    pickButton->setChecked(false);
}

void ThresholdLab::seedFromSelection()
{
    if (frame.isNull() || selection.isEmpty())
        return;
    // Read from the full frame, not the sampled copy, so the statistics get every pixel of the
    // selection.
    const auto thresholds = selectionThresholds(regionInSpace(frame, selection, frameSpace, colourSpace()),
                                                confidenceBox->value());
    if (!thresholds)
        return;
    for (int c = 0; c < 3; ++c)
        ranges[c]->setRange((*thresholds)[size_t(2 * c)], (*thresholds)[size_t(2 * c + 1)]);
    ruleChanged();
}

void ThresholdLab::pick(const QPoint &position)
{
    if (frame.isNull() || !frame.rect().contains(position))
        return;
    const std::array<int, 3> v = pixelChannels(frame.pixel(position), frameSpace, colourSpace());
    // The ranges only grow: 100 to 150 with a value of 170 becomes 100 to 170, and a value of 120
    // changes nothing.
    for (int c = 0; c < 3; ++c)
        ranges[c]->setRange(std::min(ranges[c]->minimum(), v[size_t(c)]), std::max(ranges[c]->maximum(), v[size_t(c)]));
    ruleChanged();
}

void ThresholdLab::showCameraBitmap(const Trakeye_image_data_t &bitmap)
{
    // Kept because diffOverlay() draws from it later, each time it is asked.
    cameraBitmap = bitmap;
    agreed = compareBitmaps(predicted.bitmap, bitmap);
    showAgreement();
    emit overlaysChanged();
}

void ThresholdLab::clearAgreement()
{
    const bool had = agreed.has_value();
    cameraBitmap.reset();
    agreed.reset();
    showAgreement();
    if (had)
        emit overlaysChanged();
}

// The sampled pixels do not depend on the rule, so they are used again as they are.
void ThresholdLab::ruleChanged()
{
    predict();
}

// The ranges keep their numbers and now bound other channels: 200 to 255 on Red becomes 200 to 255
// on Cr until they are set anew.
void ThresholdLab::colourSpaceChanged()
{
    const ColourSpace space = colourSpace();
    for (int c = 0; c < 3; ++c) {
        ranges[c]->setName(channelName(space, c));
        histograms[c]->setColour(channelColour(space, c));
    }
    // The sampled copy holds converted values, so it has to be made again before predict()
    // compares it with the ranges.
    sampled = trackingImage(frame, frameSpace, space);
    updateHistograms();
    predict();
}

// Everything that follows from the rule, in one pass: the prediction, the marks and the mask. A
// comparison with the camera's bitmap no longer holds.
void ThresholdLab::predict()
{
    const TrackingRule r = rule();
    predicted = predictTracking(sampled, r);
    for (int c = 0; c < 3; ++c)
        histograms[c]->setRange(r.thresholds[size_t(2 * c)], r.thresholds[size_t(2 * c + 1)], r.inverted);
    predictedLabel->setText(frame.isNull() ? tr("Predicted: no frame")
                                           : tr("Predicted: %1 of %2 tracking pixels")
                                                 .arg(QLocale().toString(predicted.pixels))
                                                 .arg(QLocale().toString(kTrackingWidth * kTrackingHeight)));
    // Dropped before the signal, so a listener that asks for diffOverlay() gets a null image, not
    // a diff against a bitmap made under another rule or frame.
    cameraBitmap.reset();
    agreed.reset();
    showAgreement();
    emit overlaysChanged();
}

// Counts the frame's own pixels, not the sampled ones, so its totals need not match the predicted
// count.
void ThresholdLab::updateHistograms()
{
    const ChannelCounts counts = channelCounts(frame, selection, frameSpace, colourSpace());
    for (int c = 0; c < 3; ++c)
        histograms[c]->setCounts(counts[size_t(c)]);
}

void ThresholdLab::updateEnabling()
{
    fromSelectionButton->setEnabled(!frame.isNull() && !selection.isEmpty());
    // Pick stays enabled while held even if the frame goes, so the user can still release it.
    pickButton->setEnabled(!frame.isNull() || pickButton->isChecked());
}

void ThresholdLab::showAgreement()
{
    legendLabel->setVisible(agreed.has_value());
    if (!agreed) {
        agreementLabel->setText(tr("Agreement: apply to compare with the camera"));
        return;
    }
    // The single % after %1 stays as text, because arg() replaces only a % with a number behind
    // it.
    agreementLabel->setText(tr("Agreement: %1 % of the bitmap (both %2, predicted only %3, camera only %4)")
                                .arg(QLocale().toString(agreed->percent(), 'f', 1))
                                .arg(agreed->both)
                                .arg(agreed->predictedOnly)
                                .arg(agreed->cameraOnly));
}
