#pragma once
// ThresholdLab: the Viewing page's panel for choosing the colours to track. It holds a tracking
// rule of its own (the three channel ranges, the noise and inverted filters, the colour space)
// and, on every change, predicts from the current frame which pixels the camera would track
// (trackingprediction.h) and offers the mask as an overlay, so the user sees at once what a range
// selects. It starts where the camera is (startAt()). The ranges can be fitted to the object in a
// loosely drawn selection (Fit, thresholdfit.h), seeded from the selection's statistics at a
// confidence level (From Selection, as Track Selection does) and widened to a picked pixel's colour
// (Pick); each of these, and a change of colour space (which converts the ranges), can be undone.
// Copy puts the thresholds on the clipboard. A histogram per channel of the selection (or of the
// whole frame) marks the ranges.
//
// The lab never talks to the camera: Apply to Camera asks the page (applyRequested()), which sends
// the rule through the Options page and hands back the camera's bitmap (showCameraBitmap()); the
// lab then shows how far the camera's tracked pixels overlap the prediction, with a diff overlay.

#include "channelhistogram.h"
#include "thresholdfit.h"
#include "trackingprediction.h"

#include <QGroupBox>
#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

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
    // The lab's start: the rule and colour space the camera tracks with; nothing to undo.
    void startAt(const TrackingRule &rule, ColourSpace space);
    // The colour space to predict in; the ranges are converted to it (an undoable step).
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
    // The thresholds that best cover the object in the selection (thresholdfit.h); false, with
    // the reason shown, when the selection holds nothing unlike its surroundings.
    bool fit();
    const std::optional<ThresholdFitResult> &lastFit() const { return fitted; }
    // Back to the state before the last Pick, From Selection, Fit or change of colour space.
    void undo();
    bool canUndo() const { return !history.empty(); }
    // "RGB 130 255 0 90 0 90": the colour space and the six thresholds in the camera's order.
    QString thresholdText() const;
    void copyThresholds() const;
    // The camera's bitmap after an apply (or a live view cycle): compared with the prediction
    // until the rule or the frame changes.
    void showCameraBitmap(const Trakeye_image_data_t &bitmap);

    static QRgb maskColour() { return qRgba(255, 0, 255, 150); }

signals:
    void overlaysChanged();      // the mask or the diff changed
    void applyRequested();       // Apply to Camera clicked (the page is enabled only with a camera)
    void pickingChanged(bool on);

private:
    struct State {
        TrackingRule rule;
        ColourSpace space;
    };
    void build();
    void remember();
    void setRanges(const std::array<int, 6> &thresholds);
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
    QPushButton *fitButton = nullptr;
    QPushButton *undoButton = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *applyButton = nullptr;
    QLabel *predictedLabel = nullptr;
    QLabel *fitLabel = nullptr;
    QLabel *agreementLabel = nullptr;
    QLabel *wholeBitmapLabel = nullptr;
    QLabel *legendLabel = nullptr;

    QImage frame;
    ColourSpace frameSpace = ColourSpace::Rgb;
    QRect selection;
    std::array<int, 4> window = {0, 0, kTrackingWidth - 1, kTrackingHeight - 1};
    ColourSpace space = ColourSpace::Rgb; // what the ranges are in
    std::vector<State> history;           // for Undo, the newest last
    std::optional<ThresholdFitResult> fitted;
    TrackingImage sampled;
    TrackingImage sampledRgb; // the same pixels in RGB, for Fit's judgement of the object
    TrackingPrediction predicted;
    std::optional<Trakeye_image_data_t> cameraBitmap;
    std::optional<BitmapAgreement> agreed;
};
