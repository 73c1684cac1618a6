#pragma once
// ThresholdLab: the Viewing page's panel for choosing the colours to track. It holds a tracking
// rule of its own (the three channel ranges, the noise and inverted filters, the colour space)
// and, on every change, predicts from the current frame which pixels the camera would track
// (trackingprediction.h) and offers the mask as an overlay, so the user sees at once what a range
// selects. The ranges can be seeded from the selected region (the statistics and confidence level
// of Track Selection) and widened to a picked pixel's colour; a histogram per channel of the
// selection (or of the whole frame) marks the ranges.
//
// The lab never talks to the camera: Apply to Camera asks the page (applyRequested()), which sends
// the rule through the Options page and hands back the camera's bitmap (showCameraBitmap()); the
// lab then shows how far the camera's bitmap and the prediction agree, with a diff overlay.

#include "channelhistogram.h"
#include "trackingprediction.h"

#include <QGroupBox>
#include <QImage>
#include <QRect>

#include <optional>

class ChannelRange;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ThresholdLab : public QGroupBox
{
    Q_OBJECT

public:
    explicit ThresholdLab(QWidget *parent = nullptr);
    ~ThresholdLab() override;

    // The frame to predict on, its pixels in `space` (YCbCr for a frame the camera sent in YCbCr
    // mode), and the selected region in it (as setSelection()); a null image clears it. The
    // histograms are counted once for the two.
    void setFrame(const QImage &frame, ColourSpace space, const QRect &region = QRect());
    // The selected region in frame pixels; empty for none (the histograms then show the frame).
    void setSelection(const QRect &region);
    // The camera's tracking window (x min, y min, x max, y max), which the rule follows but the
    // lab does not edit.
    void setTrackingWindow(const std::array<int, 4> &window);
    // Ranges, filters and the colour space, without a change signal for the camera's sake.
    void setRule(const TrackingRule &rule, ColourSpace space);
    // The colour space the camera tracks in (Color Tracking (YCbCr Mode) on the Options page).
    void setColourSpace(ColourSpace space);

    TrackingRule rule() const;
    ColourSpace colourSpace() const;
    const TrackingPrediction &prediction() const { return predicted; }
    QImage maskOverlay() const;
    // The diff of the camera's bitmap against the prediction; null while there is no agreement.
    QImage diffOverlay() const;
    std::optional<BitmapAgreement> agreement() const { return agreed; }
    const ChannelHistogram::Counts &histogram(int channel) const;
    bool picking() const;
    // Releases Pick (pickingChanged(false) when it was held).
    void stopPicking();

    // The ranges from the selected region, at the confidence level of the lab's box.
    void seedFromSelection();
    // Widens the ranges to take in the colour of the frame pixel at `position`.
    void pick(const QPoint &position);
    // The camera's bitmap after an apply (or a live view cycle): compared with the prediction
    // until the rule or the frame changes.
    void showCameraBitmap(const Trakeye_image_data_t &bitmap);
    void clearAgreement();

    static QRgb maskColour() { return qRgba(255, 0, 255, 150); }

signals:
    void overlaysChanged();      // the mask or the diff changed
    void applyRequested();       // Apply to Camera clicked (the page is enabled only with a camera)
    void pickingChanged(bool on);

private:
    void build();
    void ruleChanged();
    void colourSpaceChanged();
    void predict();
    void updateHistograms();
    void updateEnabling();
    void showAgreement();

    ChannelRange *ranges[3] = {};
    ChannelHistogram *histograms[3] = {};
    QComboBox *spaceBox = nullptr;
    QSpinBox *noiseBox = nullptr;
    QCheckBox *invertedBox = nullptr;
    QSpinBox *confidenceBox = nullptr;
    QPushButton *fromSelectionButton = nullptr;
    QPushButton *pickButton = nullptr;
    QPushButton *applyButton = nullptr;
    QLabel *predictedLabel = nullptr;
    QLabel *agreementLabel = nullptr;
    QLabel *legendLabel = nullptr;

    QImage frame;
    ColourSpace frameSpace = ColourSpace::Rgb;
    QRect selection;
    std::array<int, 4> window = {0, 0, kTrackingWidth - 1, kTrackingHeight - 1};
    TrackingImage sampled;
    TrackingPrediction predicted;
    std::optional<Trakeye_image_data_t> cameraBitmap;
    std::optional<BitmapAgreement> agreed;
};
