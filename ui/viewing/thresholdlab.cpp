#include "thresholdlab.h"

#include "channelrange.h"
#include "regionchannels.h"
#include "trackselection.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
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
    fitButton = new QPushButton(tr("Fit"), this);
    fitButton->setObjectName(QStringLiteral("labFitButton"));
    fitButton->setToolTip(tr("Find the ranges that best pick out the object in a selection drawn loosely around it"));
    undoButton = new QPushButton(tr("Undo"), this);
    undoButton->setObjectName(QStringLiteral("labUndoButton"));
    undoButton->setShortcut(QKeySequence::Undo); // while the lab is shown
    undoButton->setToolTip(tr("Go back to the ranges before the last Fit, From Selection, Pick or change of colour space (%1)")
                               .arg(undoButton->shortcut().toString(QKeySequence::NativeText)));
    auto *statistics = new QHBoxLayout;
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
    seeding->addWidget(fitButton, 1);
    seeding->addWidget(pickButton, 1);
    seeding->addWidget(undoButton, 1);
    layout->addLayout(seeding);
    statistics->addWidget(confidenceBox);
    statistics->addWidget(fromSelectionButton, 1);
    layout->addLayout(statistics);

    predictedLabel = new QLabel(this);
    predictedLabel->setObjectName(QStringLiteral("labPredictedLabel"));
    predictedLabel->setWordWrap(true); // a full count is wider than the panel at some widths
    layout->addWidget(predictedLabel);
    fitLabel = new QLabel(this);
    fitLabel->setObjectName(QStringLiteral("labFitLabel"));
    fitLabel->setWordWrap(true);
    fitLabel->hide();
    layout->addWidget(fitLabel);

    auto *applying = new QHBoxLayout;
    applyButton = new QPushButton(tr("Apply to Camera"), this);
    applyButton->setObjectName(QStringLiteral("labApplyButton"));
    applyButton->setToolTip(tr("Send the ranges and filters to the camera, then fetch its bitmap and compare"));
    copyButton = new QPushButton(tr("Copy"), this);
    copyButton->setObjectName(QStringLiteral("labCopyButton"));
    copyButton->setToolTip(tr("Put the colour space and the six thresholds on the clipboard as text"));
    applying->addWidget(applyButton, 1);
    applying->addWidget(copyButton);
    layout->addLayout(applying);

    agreementLabel = new QLabel(this);
    agreementLabel->setObjectName(QStringLiteral("labAgreementLabel"));
    agreementLabel->setWordWrap(true);
    layout->addWidget(agreementLabel);
    wholeBitmapLabel = new QLabel(this);
    wholeBitmapLabel->setObjectName(QStringLiteral("labWholeBitmapLabel"));
    wholeBitmapLabel->setWordWrap(true);
    QFont small = wholeBitmapLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    wholeBitmapLabel->setFont(small);
    layout->addWidget(wholeBitmapLabel);
    const DiffColours colours;
    legendLabel = new QLabel(tr("%1 both %2 predicted only %3 camera only")
                                 .arg(swatch(colours.both), swatch(colours.predictedOnly), swatch(colours.cameraOnly)),
                             this);
    legendLabel->setTextFormat(Qt::RichText);
    layout->addWidget(legendLabel);
    layout->addStretch();

    connect(spaceBox, &QComboBox::currentIndexChanged, this, &ThresholdLab::colourSpaceChanged);
    connect(noiseBox, &QSpinBox::valueChanged, this, &ThresholdLab::ruleChanged);
    connect(invertedBox, &QCheckBox::toggled, this, &ThresholdLab::ruleChanged);
    connect(fromSelectionButton, &QPushButton::clicked, this, &ThresholdLab::seedFromSelection);
    connect(fitButton, &QPushButton::clicked, this, &ThresholdLab::fit);
    connect(undoButton, &QPushButton::clicked, this, &ThresholdLab::undo);
    connect(copyButton, &QPushButton::clicked, this, &ThresholdLab::copyThresholds);
    connect(pickButton, &QPushButton::toggled, this, &ThresholdLab::pickingChanged);
    connect(applyButton, &QPushButton::clicked, this, &ThresholdLab::applyRequested);
}

void ThresholdLab::setFrame(const QImage &picture, ColourSpace space, const QRect &region)
{
    frame = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    frameSpace = space;
    selection = region.intersected(frame.rect());
    sampled = trackingImage(frame, frameSpace, colourSpace());
    sampledRgb = trackingImage(frame, frameSpace, ColourSpace::Rgb);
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

void ThresholdLab::setRule(const TrackingRule &rule, ColourSpace ruleSpace)
{
    {
        const QSignalBlocker blockSpace(spaceBox), blockNoise(noiseBox), blockInverted(invertedBox);
        spaceBox->setCurrentIndex(ruleSpace == ColourSpace::Rgb ? 0 : 1);
        space = ruleSpace;
        setRanges(rule.thresholds);
        noiseBox->setValue(rule.noiseFilter);
        invertedBox->setChecked(rule.inverted);
        window = rule.window;
    }
    colourSpaceChanged();
}

void ThresholdLab::startAt(const TrackingRule &rule, ColourSpace ruleSpace)
{
    history.clear();
    setRule(rule, ruleSpace);
    fitted.reset();
    fitLabel->hide();
    updateEnabling();
}

void ThresholdLab::setColourSpace(ColourSpace newSpace)
{
    spaceBox->setCurrentIndex(newSpace == ColourSpace::Rgb ? 0 : 1); // a change converts and predicts
}

void ThresholdLab::setRanges(const std::array<int, 6> &thresholds)
{
    for (int c = 0; c < 3; ++c)
        ranges[c]->setRange(thresholds[size_t(2 * c)], thresholds[size_t(2 * c + 1)]);
}

void ThresholdLab::remember()
{
    history.push_back({rule(), space});
    updateEnabling();
}

void ThresholdLab::undo()
{
    if (history.empty())
        return;
    const State previous = history.back();
    history.pop_back();
    setRule(previous.rule, previous.space);
    fitLabel->hide();
    updateEnabling();
}

QString ThresholdLab::thresholdText() const
{
    const std::array<int, 6> t = rule().thresholds;
    QStringList numbers;
    for (int v : t)
        numbers << QString::number(v);
    return QStringLiteral("%1 %2").arg(space == ColourSpace::Rgb ? QStringLiteral("RGB") : QStringLiteral("YCbCr"),
                                       numbers.join(QLatin1Char(' ')));
}

void ThresholdLab::copyThresholds() const
{
    QGuiApplication::clipboard()->setText(thresholdText());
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
    const auto thresholds = selectionThresholds(regionInSpace(frame, selection, frameSpace, colourSpace()),
                                                confidenceBox->value());
    if (!thresholds)
        return;
    remember();
    setRanges(*thresholds);
    fitLabel->hide();
    ruleChanged();
}

bool ThresholdLab::fit()
{
    if (frame.isNull() || selection.isEmpty())
        return false;
    const auto result = fitThresholds(sampled, sampledRgb, trackingRegion(selection, frame.size()), rule());
    fitLabel->show();
    if (!result) {
        fitLabel->setText(tr("Fit: nothing in the selection stands out from its surroundings"));
        return false;
    }
    remember();
    fitted = result;
    {
        const QSignalBlocker block(invertedBox);
        invertedBox->setChecked(false); // Fit tracks the colours inside its ranges
    }
    setRanges(result->thresholds);
    ruleChanged();
    fitLabel->setText(tr("Fit: %1 tracking pixels judged the object; the ranges overlap them by %2 %")
                          .arg(QLocale().toString(result->objectPixels))
                          .arg(QLocale().toString(100 * result->overlap, 'f', 1)));
    return true;
}

void ThresholdLab::pick(const QPoint &position)
{
    if (frame.isNull() || !frame.rect().contains(position))
        return;
    remember();
    fitLabel->hide();
    const std::array<int, 3> v = pixelChannels(frame.pixel(position), frameSpace, colourSpace());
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

// The sampled pixels do not depend on the rule, so they are used again as they are.
void ThresholdLab::ruleChanged()
{
    predict();
}

void ThresholdLab::colourSpaceChanged()
{
    const ColourSpace chosen = colourSpace();
    // The ranges follow the colours they held into the new space.
    if (chosen != space) {
        remember();
        setRanges(convertedRanges(rule().thresholds, space, chosen));
        space = chosen;
    }
    for (int c = 0; c < 3; ++c) {
        ranges[c]->setName(channelName(chosen, c));
        histograms[c]->setColour(channelColour(chosen, c));
    }
    sampled = trackingImage(frame, frameSpace, chosen);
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
    fitButton->setEnabled(!frame.isNull() && !selection.isEmpty());
    undoButton->setEnabled(!history.empty());
    pickButton->setEnabled(!frame.isNull() || pickButton->isChecked());
}

void ThresholdLab::showAgreement()
{
    legendLabel->setVisible(agreed.has_value());
    wholeBitmapLabel->setVisible(agreed.has_value());
    if (!agreed) {
        agreementLabel->setText(tr("Overlap: apply to compare with the camera"));
        return;
    }
    const QLocale locale;
    agreementLabel->setText(tr("Overlap: %1 % of the tracked pixels (both %2, predicted only %3, camera only %4)")
                                .arg(locale.toString(agreed->overlapPercent(), 'f', 1))
                                .arg(locale.toString(agreed->both))
                                .arg(locale.toString(agreed->predictedOnly))
                                .arg(locale.toString(agreed->cameraOnly)));
    wholeBitmapLabel->setText(tr("The whole bitmap agrees on %1 % of its pixels")
                                  .arg(locale.toString(agreed->wholeBitmapPercent(), 'f', 1)));
}
