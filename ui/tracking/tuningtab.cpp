// The Servo Tuning tab: the tuning view, the step test, Suggest Gains and the gain presets.

#include "tuningtab.h"

#include "camerasettings.h"
#include "gainpresetbar.h"
#include "gainsearch.h"
#include "steptest.h"
#include "steptestlink.h"
#include "trackingpage.h"
#include "tuningview.h"

#include <QTabWidget>
#include <QVBoxLayout>

TuningTab::TuningTab(QTabWidget *tabWidget, CommandRunner *runner, CameraSettings *cameraSettings, TrackingPage *page)
    : QObject(page), tabs(tabWidget), settings(cameraSettings)
{
    auto *tuningTab = new QWidget(tabs);
    tuningTab->setObjectName(QStringLiteral("servoTuningTab"));
    auto *tuningLayout = new QVBoxLayout(tuningTab);
    tuning = new TuningView(tuningTab);
    presets = new GainPresetBar([this] { return typedGains(); }, tuningTab);
    tuningLayout->addWidget(tuning, 1);
    tuningLayout->addWidget(presets);
    tabs->addTab(tuningTab, tr("Servo Tuning"));
    stepLink = new PageStepLink(page->window(), runner, settings, page);
    stepRun = new StepTest(stepLink, page);
    gainSearch = new GainSearch(stepRun, page);
    gainSearch->setObjectName(QStringLiteral("gainSearch"));
    makeConnections();
}

TuningTab::~TuningTab()
{
    delete stepLink;
}

void TuningTab::makeConnections()
{
    connect(tuning, &TuningView::stepTestClicked, this, &TuningTab::stepTestClicked);
    connect(stepRun, &StepTest::runningChanged, tuning, &TuningView::setStepRunning);
    connect(stepRun, &StepTest::finished, this, [this](const StepTest::Result &result) { tuning->addRun(result); });
    connect(presets, &GainPresetBar::applyRequested, this, &TuningTab::applyGainPreset);
    connect(tuning, &TuningView::suggestGainsClicked, this, &TuningTab::suggestGainsClicked);
    connect(gainSearch, &GainSearch::runningChanged, tuning, &TuningView::setSearchRunning);
    connect(gainSearch, &GainSearch::progressed, tuning, &TuningView::showSearchProgress);
    connect(gainSearch, &GainSearch::finished, tuning, &TuningView::showSearchOutcome);
    connect(tuning, &TuningView::applySuggestionClicked, this, &TuningTab::applySuggestedGains);
    connect(tuning, &TuningView::saveSuggestionClicked, this, &TuningTab::saveSuggestedGains);
}

void TuningTab::trackingPacket(double seconds, const Trakeye_tracking_data_t &data)
{
    if (tuning->isLive())
        tuning->addTrackingPacket(seconds, data);
    stepRun->trackingPacket(seconds, data);
}

// The tuning view shows the error while automatic tracking steers on tracking packets.
void TuningTab::streamStarted(bool tracking)
{
    const bool steering = settings->automatic(0) || settings->automatic(1);
    tuning->clearLive();
    tuning->setLive(tracking && steering);
    if (tracking && steering)
        tabs->setCurrentWidget(tuning->parentWidget());
}

void TuningTab::streamStopped()
{
    tuning->flush();
    tuning->setLive(false);
}

void TuningTab::stepTestClicked()
{
    if (stepRun->isRunning())
        stepRun->cancel();
    else
        stepRun->start(tuning->stepAxis(), tuning->stepOffset());
}

// The search starts from the gains the camera last accepted for the axis, which it puts back.
void TuningTab::suggestGainsClicked()
{
    if (gainSearch->isRunning()) {
        gainSearch->cancel();
        return;
    }
    const int axis = tuning->stepAxis();
    const RememberedSettings &last = settings->accepted();
    const int *gains = axis == 0 ? last.lastPanGains : last.lastTiltGains;
    gainSearch->start(axis, tuning->stepOffset(), {gains[0], gains[1]}, tuning->searchSeconds());
}

// The suggested gains are applied as if typed on the Options page and applied there.
void TuningTab::applySuggestedGains(int axis, const PdGains &gains)
{
    if (settings->applyGains(axis, gains.proportional, gains.derivative))
        tuning->showSuggestionApplied();
}

// A suggestion is kept as a preset: the axis's suggested gains, the other axis's typed ones.
void TuningTab::saveSuggestedGains(int axis, const PdGains &gains)
{
    ServoGains kept = typedGains();
    (axis == 0 ? kept.panProportional : kept.tiltProportional) = gains.proportional;
    (axis == 0 ? kept.panDerivative : kept.tiltDerivative) = gains.derivative;
    presets->saveAs(kept, tr("%1 %2").arg(axis == 0 ? tr("Pan") : tr("Tilt"), TuningView::gainsText(gains)));
}

// A preset's gains are applied as if typed on the Options page and applied there.
void TuningTab::applyGainPreset(const ServoGains &gains)
{
    settings->applyGains(0, gains.panProportional, gains.panDerivative);
    settings->applyGains(1, gains.tiltProportional, gains.tiltDerivative);
}

ServoGains TuningTab::typedGains() const
{
    const std::array<int, 2> pan = settings->editedGains(0), tilt = settings->editedGains(1);
    return ServoGains{pan[0], pan[1], tilt[0], tilt[1]};
}
