/*
 * Turns key clicks into transport signals and keeps the keypad's own displays current. The
 * constructor wires the form's keys, adds the cue-mode button and the resource panel, then starts
 * a one-second timer that drives both meters. A mode change from a click, a bound cue or a caller
 * goes through setCueEditMode, which alone paints the button. The meters share one
 * ResourceReadings object, and the CPU meter needs a baseline call before it can show a
 * percentage. The light lines keep their bare text in tooltips, from which retranslateUi rebuilds
 * them.
 */
#include "windows/keyboards/MainKeyBoard.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "control/AutomationParameter.h"
#include "core/Factory.h"
#include "core/controls/MainBouton.h"
#include "cues/TableauCue.h"
#include "windows/keyboards/ResourceReadings.h"
#include "windows/keyboards/Ui_MainKeyboard.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// Qt does not re-evaluate style sheet selectors on a dynamic property when that property changes.
// Dropping and reapplying the style makes the new value take effect, so call this after
// setProperty.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

MainKeyBoard::MainKeyBoard(QWidget *parent)
    : OrvContainer(parent)
    , m_form(new Ui_MainKeyboard)
    , m_readings(ResourceReadings::system())
{
    m_form->setupUi(this);
    if (Factory *own = factory())
        own->connectChild();

    const std::pair<MainBouton *, const char *> roles[] = {
        {m_form->replayButton, "replay"}, {m_form->PauseButton, "pause"},   {m_form->FadeAllButton, "fadeall"},
        {m_form->GoBackButton, "goback"}, {m_form->GoButton, "go"},         {m_form->StopAllButton, "stop"},
        {m_form->MidiButton, "utility"},  {m_form->AutomBackButton, "autom"},
    };
    for (const auto &[button, role] : roles)
        button->setProperty("transportRole", QString::fromLatin1(role));

    connect(m_form->GoButton, &QAbstractButton::clicked, this, &MainKeyBoard::go, Qt::UniqueConnection);
    connect(m_form->GoBackButton, &QAbstractButton::clicked, this, &MainKeyBoard::goBack, Qt::UniqueConnection);
    connect(m_form->PauseButton, &QAbstractButton::toggled, this, &MainKeyBoard::pause, Qt::UniqueConnection);
    connect(m_form->FadeAllButton, &QAbstractButton::clicked, this, [this]() {
        qDebug() << "[TRANSPORT UI] Fade All clicked -> emitting fadeAll(5000.0)";
        emit fadeAll(5000.0);
    });
    connect(m_form->StopAllButton, &QAbstractButton::clicked, this, [this]() {
        qDebug() << "[TRANSPORT UI] Stop All clicked -> emitting stopAll()";
        emit stopAll();
    });
    connect(m_form->replayButton, &QAbstractButton::clicked, this, &MainKeyBoard::replay, Qt::UniqueConnection);
    connect(m_form->MidiButton, &QAbstractButton::toggled, this, &MainKeyBoard::setMidiMode, Qt::UniqueConnection);
    connect(m_form->StopAllButton, &QAbstractButton::clicked, this,
            []() { qDebug() << "[TRANSPORT UI] Stop All clicked (log only)"; });
    connect(m_form->PauseButton, &QAbstractButton::toggled, this,
            [](bool paused) { qDebug() << "[TRANSPORT UI] Pause toggled:" << boolText(paused); });

    m_form->AutomBackButton->setCheckable(false);
    connect(m_form->AutomBackButton, &QAbstractButton::clicked, this, &MainKeyBoard::onAutomBackClicked);
    // The parameters registered by now, and the engine's overall state.
    for (const AutomationRegistry::ParameterPtr &parameter : AutomationRegistry::instance()->parameters()) {
        if (parameter)
            connect(parameter.data(), &AutomationParameter::manualOverrideChanged, this,
                    &MainKeyBoard::updateBackToAutomButton);
    }
    connect(AutomationEngine::instance(), &AutomationEngine::manualOverrideStateChanged, this,
            &MainKeyBoard::updateBackToAutomButton);

    m_cueModeButton = new MainBouton(this);
    m_cueModeButton->setText(tr("EDIT"));
    m_cueModeButton->setObjectName(QStringLiteral("cueModeButton"));
    m_cueModeButton->setMinimumHeight(30);
    m_cueModeButton->setCheckable(true);
    m_cueModeButton->setToolTip(tr("Basculer le mode du TableauCue"));
    m_form->gridLayout_3->addWidget(m_cueModeButton, 0, 4, 2, 1);
    connect(m_cueModeButton, &QAbstractButton::clicked, this, &MainKeyBoard::toggleCueEditMode);

    m_cueEditMode = true;
    setCueEditMode(true);
    buildResourcePanel();
    m_form->gridLayout_3->addWidget(m_resourcePanel, 0, 3, 2, 1);
    m_resourceTimer = new QTimer(this);
    m_resourceTimer->setInterval(1000);
    connect(m_resourceTimer, &QTimer::timeout, this, &MainKeyBoard::refreshResourceIndicators,
            Qt::UniqueConnection);
    m_resourceTimer->start();

    updateBackToAutomButton();
    // Takes the CPU baseline now, so that the first timer tick, about a second later, can already
    // show a percentage.
    measureCpu();
    estimateGraphicsActivity();
}

MainKeyBoard::~MainKeyBoard()
{
    delete m_form;
}

// Stacks the widgets in the order the three helpers are called: each creates a child of the panel
// and appends it to the shared layout.
void MainKeyBoard::buildResourcePanel()
{
    m_resourcePanel = new QWidget(this);
    m_resourcePanel->setObjectName(QStringLiteral("mainKeyboardResourcePanel"));
    m_resourcePanel->setMinimumWidth(150);
    m_resourcePanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(m_resourcePanel);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(1);

    const auto meterLabel = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, m_resourcePanel);
        label->setObjectName(QString::fromLatin1(name));
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        label->setFixedHeight(12);
        layout->addWidget(label);
        return label;
    };
    const auto meterBar = [this, layout](const char *name) {
        auto *bar = new QProgressBar(m_resourcePanel);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->setFixedHeight(5);
        layout->addWidget(bar);
        return bar;
    };
    // A mirror line wraps and may grow, unlike the fixed-height meters. Its empty tooltip means
    // there is no text to show yet.
    const auto mirror = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, m_resourcePanel);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setToolTip(QString());
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
        return label;
    };
    m_cpuLabel = meterLabel("resourceCpuLabel", tr("CPU --"));
    m_cpuBar = meterBar("resourceCpuBar");
    m_gpuLabel = meterLabel("resourceGpuLabel", tr("GPU act. --"));
    m_gpuBar = meterBar("resourceGpuBar");
    m_commandMirror = mirror("lightCommandMirrorLabel", tr("Light cmd --"));
    m_selectionMirror = mirror("lightFixtureSelectionMirrorLabel", tr("Fixtures --"));
}

MainBouton *MainKeyBoard::goButton() const { return m_form->GoButton; }
MainBouton *MainKeyBoard::goBackButton() const { return m_form->GoBackButton; }
MainBouton *MainKeyBoard::replayButton() const { return m_form->replayButton; }
MainBouton *MainKeyBoard::pauseButton() const { return m_form->PauseButton; }
MainBouton *MainKeyBoard::stopAllButton() const { return m_form->StopAllButton; }
MainBouton *MainKeyBoard::fadeAllButton() const { return m_form->FadeAllButton; }

// A null argument falls back to the system's readings, so m_readings is never null and the
// measuring methods use it unchecked. The CPU baseline is dropped because another source may count
// from another origin.
void MainKeyBoard::setResourceReadings(std::unique_ptr<ResourceReadings> readings)
{
    if (!readings)
        readings = ResourceReadings::system();
    m_readings = std::move(readings);
    m_lastCpuTime = 0;
    m_cpuSampleValid = false;
    m_cpuClockValid = false;
}

void MainKeyBoard::needFadeAll()
{
    emit fadeAll(5000.0);
}

void MainKeyBoard::setMidiModeChecked(bool enabled)
{
    if (!m_form->MidiButton)
        return;
    // setChecked would emit toggled, which is wired to setMidiMode, and an outside state change
    // would come back as a user request.
    const QSignalBlocker blocker(m_form->MidiButton);
    m_form->MidiButton->setChecked(enabled);
}

// Records the mode twice: m_cueEditMode is what the next click inverts, m_shownCueEditMode is what
// retranslateUi paints again. Calling it with the current mode just repaints the same look.
void MainKeyBoard::setCueEditMode(bool isEditMode)
{
    MainBouton *button = m_cueModeButton;
    if (!button)
        return;
    m_cueEditMode = isEditMode;
    m_shownCueEditMode = isEditMode;
    qDebug() << "[CueMode] MainKeyboard setCueEditMode state=" << boolText(isEditMode);
    const bool wasBlocked = button->blockSignals(true);
    button->setChecked(isEditMode);
    button->setText(isEditMode ? tr("EDIT") : tr("SHOW LOCK"));
    button->setProperty("cueEditMode", isEditMode);
    button->setStyleSheet(isEditMode
                              ? QStringLiteral("QPushButton { background:#d98200; color:white; font-weight:bold; "
                                               "border:3px solid #fff0c2; border-radius:4px; padding:4px 10px; }")
                              : QStringLiteral("QPushButton { background:#7a0000; color:white; font-weight:bold; "
                                               "border:3px solid #2b0000; border-radius:4px; padding:4px 10px; }"));
    repolish(button);
    // As wide in both modes, so that switching moves nothing beside it.
    const QFontMetrics metrics(button->font());
    // Measured after the repolish, as the style sheet's bold can change the font. The sheet adds
    // 10 of padding and 3 of border on each side, and 8 is spare: a widest caption of 80 gives 80
    // + 26 + 8 = 114.
    const int widest = std::max(metrics.horizontalAdvance(tr("EDIT")), metrics.horizontalAdvance(tr("SHOW LOCK")));
    button->setMinimumWidth(widest + 2 * (10 + 3) + 8);
    button->update();
    // Paints at once instead of waiting for the event loop, so a click shows the new mode before
    // toggleCueEditMode emits its signals.
    button->repaint();
    button->blockSignals(wasBlocked);
}

// The click has already flipped the button's check state, but the mode comes from inverting
// m_cueEditMode, and setCueEditMode makes the check state match. The signals go last, both with
// the same value.
void MainKeyBoard::toggleCueEditMode()
{
    m_cueEditMode = !m_cueEditMode;
    const bool editMode = m_cueEditMode;
    qDebug() << "[CueMode] EDIT/SHOW button clicked, editMode =" << boolText(editMode);
    setCueEditMode(editMode);
    emit cueEditModeRequested(editMode);
    emit cueEditShowToggled(editMode);
}

// Takes over the cue's mode once, without emitting; nothing here subscribes to later changes,
// which have to arrive through setCueEditMode. Null only forgets the cue and leaves the shown mode
// alone.
void MainKeyBoard::bindTableauCue(TableauCue *tableauCue)
{
    if (!tableauCue) {
        m_tableauCue = nullptr;
        return;
    }
    m_tableauCue = tableauCue;
    if (m_tableauCue) {
        m_cueEditMode = m_tableauCue->isCueEditMode();
        setCueEditMode(m_cueEditMode);
    }
}

// The tooltip doubles as storage for the bare text, which retranslateUi passes back in. " FIXTURE
// 1 " shows as "Light cmd FIXTURE 1" with the tooltip "FIXTURE 1"; storing the shown text would
// add the caption again at each language change.
void MainKeyBoard::setLightCommandDisplay(const QString &text)
{
    if (!m_commandMirror)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_commandMirror->setText(tr("Light cmd --"));
        m_commandMirror->setToolTip(QString());
    } else {
        m_commandMirror->setText(tr("Light cmd %1").arg(trimmed));
        m_commandMirror->setToolTip(trimmed);
    }
}

void MainKeyBoard::setLightFixtureSelectionDisplay(const QString &text)
{
    if (!m_selectionMirror)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_selectionMirror->setText(tr("Fixtures --"));
        m_selectionMirror->setToolTip(QString());
    } else {
        m_selectionMirror->setText(trimmed);
        m_selectionMirror->setToolTip(trimmed);
    }
}

// Asks the engine for the overall state instead of relying on the signal that arrived: one
// parameter going back to automation must not unmark the key while another is still overridden.
void MainKeyBoard::updateBackToAutomButton()
{
    MainBouton *button = m_form->AutomBackButton;
    if (!button)
        return;
    button->setProperty("manualOverrideActive", AutomationEngine::instance()->hasManualOverride());
    repolish(button);
    button->update();
}

void MainKeyBoard::onAutomBackClicked()
{
    AutomationEngine::instance()->backToAutomationAll();
    updateBackToAutomButton();
}

void MainKeyBoard::refreshResourceIndicators()
{
    measureCpu();
    estimateGraphicsActivity();
}

// The load is the CPU time used between two calls over the wall time between them, so an extra
// call from retranslateUi does not distort it. m_lastCpuTime and m_cpuClockStart form one baseline
// and must move together.
void MainKeyBoard::measureCpu()
{
    if (!m_cpuLabel || !m_cpuBar)
        return;
    quint64 total = 0;
    if (!m_readings->processCpuTime(&total)) {
        m_cpuLabel->setText(tr("CPU n/d"));
        m_cpuBar->setValue(0);
        m_cpuLabel->setToolTip(tr("Mesure CPU indisponible sur cette plateforme."));
        return;
    }
    if (!m_cpuClockValid) {
        m_cpuClockValid = true;
        m_cpuClockStart = m_readings->wallClock();
        m_lastCpuTime = total;
        m_cpuSampleValid = true;
        m_cpuLabel->setText(tr("CPU ..."));
        m_cpuBar->setValue(0);
        return;
    }
    const qint64 now = m_readings->wallClock();
    const qint64 wall = now - m_cpuClockStart;
    m_cpuClockStart = now;
    // No time passed, or a total that went backwards, would divide by zero or wrap the unsigned
    // subtraction. The display then stays as it is and the baseline is renewed below.
    if (m_cpuSampleValid && wall > 0 && total >= m_lastCpuTime) {
        const double delta = double(total - m_lastCpuTime);
        m_lastCpuTime = total;
        const int cores = std::max(1, m_readings->coreCount());
        // With 4 cores, 2 s of CPU time over 1 s of wall time gives raw = 200.0 for the tooltip
        // and load = 50 for the bar and label. The floor of one core keeps the division valid.
        const double raw = std::max(0.0, delta * 100.0 / double(wall));
        const double load = std::clamp(delta * 100.0 / (double(cores) * double(wall)), 0.0, 100.0);
        const int shown = qRound(load);
        m_cpuBar->setValue(shown);
        m_cpuLabel->setText(tr("CPU %1%").arg(shown));
        m_cpuLabel->setToolTip(tr("Charge processeur d'Orvalis normalisee sur %1 coeurs.\n"
                                  "Equivalent charge brute: %2%.")
                                   .arg(cores)
                                   .arg(raw, 0, 'f', 1));
        return;
    }
    m_lastCpuTime = total;
    m_cpuSampleValid = true;
}

// Estimates activity from the video players: the channel count weighs up to 65 points, the average
// frame rate up to 35. Two channels at 30 fps give 0.65 * 0.5 + 0.35 * 0.5 = 0.5, shown as 50%;
// four channels or 60 fps already fill their share.
void MainKeyBoard::estimateGraphicsActivity()
{
    if (!m_gpuLabel || !m_gpuBar)
        return;
    int channels = 0;
    double fpsSum = 0.0;
    int fpsCount = 0;
    for (const ResourceReadings::VideoPlayer &player : m_readings->videoPlayers()) {
        if (player.activeChannels <= 0)
            continue;
        channels += player.activeChannels;
        if (player.fps > 0.0) {
            fpsSum += player.fps;
            ++fpsCount;
        }
    }
    const double averageFps = fpsCount >= 1 ? fpsSum / fpsCount : 0.0;
    int percent = 0;
    if (channels >= 1) {
        // With no measured rate, 0.175 gives half the frame rate share, as 30 fps would: one such
        // channel shows 0.175 + 0.1625, or 34%.
        const double fpsPart = averageFps > 0.0 ? 0.35 * std::min(averageFps / 60.0, 1.0) : 0.175;
        const double channelPart = 0.65 * std::min(channels * 0.25, 1.0);
        percent = std::clamp(qRound((fpsPart + channelPart) * 100.0), 0, 100);
    }
    m_gpuBar->setValue(percent);
    m_gpuLabel->setText(tr("GPU act. %1%").arg(percent));
    m_gpuLabel->setToolTip(tr("Indicateur d'activite graphique estime a partir des sorties video actives et du "
                              "debit d'images.\nCanaux video actifs: %1\nFPS moyen: %2\n"
                              "Ce n'est pas un pourcentage GPU macOS direct.")
                               .arg(channels)
                               .arg(averageFps, 0, 'f', 1));
}

// Texts set in code are rebuilt through the setters that show them, after the form has reset its
// own. The mode comes from m_shownCueEditMode, and the meters are measured again to redraw their
// labels.
void MainKeyBoard::retranslateUi()
{
    OrvContainer::retranslateUi();
    m_form->retranslateUi(this);
    if (m_cueModeButton) {
        m_cueModeButton->setToolTip(tr("Basculer le mode du TableauCue"));
        setCueEditMode(m_shownCueEditMode);
    }
    if (m_commandMirror)
        setLightCommandDisplay(m_commandMirror->toolTip());
    if (m_selectionMirror)
        setLightFixtureSelectionDisplay(m_selectionMirror->toolTip());
    measureCpu();
    estimateGraphicsActivity();
    updateBackToAutomButton();
}
