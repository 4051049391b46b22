/*
 * Turns the controls of an audio strip into settings of its PlayerAudio. Choosing a patch applies
 * it, rebuilds the mixer and ends in pushRoutingOfMode, which sends output switches, send gains or
 * the surround matrix according to the pan mode. Output widgets are made on demand, and m_hpOff
 * and m_sendValues stand in for those not made yet. Playing starts a timer that feeds the meters
 * until the sound has died away. Loading sets the controls first and then applies mode and patch
 * again, while OSC entries go through the strip's getters and setters.
 */
#include "tracks/AudioTrack.h"

#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"
#include "audio/PlayerAudio.h"
#include "audio/SurroundPanSource.h"
#include "base/Logging.h"
#include "core/controls/ComboBox.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/LineEdit.h"
#include "core/controls/Potentiometer.h"
#include "core/controls/Slider.h"
#include "tracks/MasterTrack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static is built on first use, so a creator can be registered at any time, even
// during static initialisation. It is shared by all strips and stays empty until one is set.
AudioTrack::SurroundPannerCreator &pannerCreator()
{
    static AudioTrack::SurroundPannerCreator creator;
    return creator;
}

// Same pattern as pannerCreator; while it is empty, showAudioInsertWindow opens nothing.
AudioTrack::InsertWindowCreator &insertWindowCreator()
{
    static AudioTrack::InsertWindowCreator creator;
    return creator;
}

// Above 1 gives 1; not above 0 (NaN included) gives 0.
double clampLevel(double v)
{
    // The negated test is what catches NaN: v <= 0 would be false for it and let it through.
    if (!(v > 0))
        return 0.0;
    return std::min(v, 1.0);
}

// Guards the indexing by output number in the stored arrays and the widget lists.
bool validOutput(int output)
{
    return output >= 0 && output < AudioTrack::MaxOutputs;
}

} // namespace

// Affects panners made from now on; a strip that already has one keeps it.
void AudioTrack::setSurroundPannerCreator(SurroundPannerCreator creator)
{
    pannerCreator() = std::move(creator);
}

void AudioTrack::setInsertWindowCreator(InsertWindowCreator creator)
{
    insertWindowCreator() = std::move(creator);
}

// Maps the fader's 0 to 1 onto -1 to 1: 0 gives -1, 0.5 gives 0 and 1 gives 1.
float AudioTrack::panPosition(double faderValue)
{
    return float(2.0 * faderValue - 1.0);
}

// A cubic curve gives finer control at low levels while the ends stay at 0 and 1: a knob at half
// of SendScale gives 0.5 * 0.5 * 0.5 = 0.125.
float AudioTrack::sendGain(int knobValue)
{
    const float q = float(knobValue) / float(SendScale);
    return q * q * q;
}

AudioTrack::AudioTrack(QWidget *parent) : Track(parent)
{
    setType(2);
    // Named with its class because virtual dispatch in a constructor would not reach an override
    // in a derived class anyway.
    AudioTrack::setDefaultName();

    auto *player = new PlayerAudio(this);
    setPlayer(QPointer<Player>(player));
    // Runs before buildRouting, so the pan faders and output boxes do not exist yet;
    // bindAudioPlayer and storedHp have fallbacks for that.
    bindAudioPlayer(player);

    patchCombo()->hide();
    outButton()->hide();
    insertButton()->setText(tr("Insert"));
    insertButton()->setEnabled(true);
    insertButton()->setCheckable(false);
    insertButton()->show();
    volumeSlider()->setIsDb(true);
    volumeSlider()->showVumeter(true);

    buildRouting();

    // Connected after buildRouting, so the starting values set there do not trigger the slots.
    connect(patchCombo(), &QComboBox::currentIndexChanged, this, &AudioTrack::onPatchSelectionChanged);
    connect(m_panModeCombo, &QComboBox::currentIndexChanged, this, &AudioTrack::setPanMode);
    connect(m_panLeftSlider, &Slider::valueChanged, this, &AudioTrack::onPanLeftChanged);
    connect(m_panRightSlider, &Slider::valueChanged, this, &AudioTrack::onPanRightChanged);
    connect(m_surroundButton, &QPushButton::toggled, this, &AudioTrack::onSurroundToggled);
    connect(volumeSlider(), &Slider::valueChanged, this, &AudioTrack::setLevel);

    player->setLevelSansFade(volumeSlider()->volume());
    player->setSortieHP(0, true);
    player->setSortieHP(1, true);

    connect(insertButton(), &QPushButton::clicked, this, &AudioTrack::showAudioInsertWindow);
    m_levelTimer = new QTimer(this);
    m_levelTimer->setObjectName(QStringLiteral("levelTimer"));
    // About 60 readings a second. The timer is not started here; wakeMeters does that when
    // something plays.
    m_levelTimer->setInterval(16);
    connect(m_levelTimer, &QTimer::timeout, this, &AudioTrack::updateLevel);

    // With no patch chosen yet, this makes and shows the widgets of the first two outputs.
    setPanMode(0);
    updateOutputVisibility(2);
}

AudioTrack::~AudioTrack() = default;

// Stacks the mode row, the output grid, the left fader and the right fader, in that order. The
// grid stays empty until makeOutputWidgets fills it.
void AudioTrack::buildRouting()
{
    auto *box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto *modeRow = new QHBoxLayout();
    modeRow->setContentsMargins(0, 0, 0, 0);
    m_panModeCombo = new QComboBox(this);
    m_panModeCombo->setObjectName(QStringLiteral("PanMode"));
    // The item order is the mode number used by setPanMode and written to saved shows as
    // "panMode": 0 Direct, 1 Send, 2 Surround. Reordering the items would change what saved shows
    // mean.
    m_panModeCombo->addItems({tr("Direct"), tr("Send"), tr("Surround")});
    m_panModeCombo->setCurrentIndex(0);
    modeRow->addWidget(m_panModeCombo);
    m_surroundButton = new QPushButton(tr("Spat"), this);
    m_surroundButton->setObjectName(QStringLiteral("Surrbutton"));
    m_surroundButton->setCheckable(true);
    m_surroundButton->setChecked(false);
    m_surroundButton->hide();
    modeRow->addWidget(m_surroundButton);
    box->addLayout(modeRow);

    auto makePan = [this](const char *name, double value) {
        auto *fader = new Slider(this);
        fader->setObjectName(QLatin1String(name));
        fader->setSliderType(Slider::Horizontal);
        fader->showSpinBox(false);
        fader->showOn(false);
        fader->showName(false);
        fader->setContentsMargins(0, 0, 0, 0);
        fader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fader->setFixedHeight(12);
        fader->setRange(0, SendScale);
        fader->setValue(value);
        return fader;
    };
    // The starting values 0 and 1 become pan positions -1 and 1, so the two sides begin fully
    // apart.
    m_panLeftSlider = makePan("Panleft", 0.0);
    m_panRightSlider = makePan("Panright", 1.0);

    m_outputGrid = new QGridLayout();
    m_outputGrid->setSpacing(0);
    m_outputGrid->setContentsMargins(1, 1, 1, 1);
    box->addLayout(m_outputGrid);

    auto *leftRow = new QHBoxLayout();
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(m_panLeftSlider);
    box->addLayout(leftRow);
    auto *rightRow = new QHBoxLayout();
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addWidget(m_panRightSlider);
    box->addLayout(rightRow);

    // Goes into the strip's own layout when there is one, at position 2; otherwise it becomes the
    // layout of this widget.
    if (QVBoxLayout *top = stripLayout())
        top->insertLayout(2, box);
    else
        setLayout(box);
}

// Makes the missing boxes and knobs up to count, at most MaxOutputs. Widgets are added in pairs
// and not removed, so both lists keep the same length and a repeated call adds nothing. It is
// const, with a const_cast inside, because the const getters sendSlider and hpButton create
// widgets through it.
void AudioTrack::makeOutputWidgets(int count) const
{
    auto *self = const_cast<AudioTrack *>(this);
    const bool send = m_panMode == 1;
    for (int i = int(m_hpButtons.size()); i < std::min(count, int(MaxOutputs)); ++i) {
        const int n = i + 1;
        auto *hp = new QCheckBox(QString::number(n), self);
        hp->setObjectName(QStringLiteral("HP %1").arg(n));
        // The box and the knob take over the stored values before they are connected, so making
        // them pushes nothing to the player. From then on the widget holds the current value.
        hp->setChecked(!m_hpOff[i]);
        auto *knob = new Potentiometer(self);
        knob->setObjectName(QStringLiteral("Send %1").arg(n));
        knob->setRange(0, SendScale);
        knob->setValue(m_sendValues[i]);
        // Eight outputs to a line, with boxes and knobs in alternate grid rows: i = 10 puts its
        // box in row 2, column 2 and its knob in row 3, column 2.
        m_outputGrid->addWidget(hp, 2 * (i / 8), i % 8);
        m_outputGrid->addWidget(knob, 2 * (i / 8) + 1, i % 8);
        m_hpButtons.append(hp);
        m_sendKnobs.append(knob);
        // clicked comes only from the user's action and not from setChecked, whereas the knob's
        // valueChanged also fires when code sets a value.
        connect(hp, &QCheckBox::clicked, self, &AudioTrack::onHpClicked);
        connect(knob, &QDial::valueChanged, self, &AudioTrack::onSendChanged);
        // A widget made ahead of need stays hidden: asking for output 20 on a strip that shows two
        // must not reveal the others.
        hp->setVisible(!send && i < m_shownOutputs);
        knob->setVisible(send && i < m_shownOutputs);
    }
}

// The box is the truth once it exists; before that m_hpOff is. The flag is stored inverted, so a
// cleared flag means the output is on.
bool AudioTrack::storedHp(int output) const
{
    if (!validOutput(output))
        return false;
    return output < m_hpButtons.size() ? m_hpButtons.at(output)->isChecked() : !m_hpOff[output];
}

// Same rule as storedHp: the knob if it exists, otherwise the stored value, in knob steps from 0
// to SendScale.
int AudioTrack::storedSend(int output) const
{
    if (!validOutput(output))
        return 0;
    return output < m_sendKnobs.size() ? m_sendKnobs.at(output)->value() : m_sendValues[output];
}

// ---- patch choice ----------------------------------------------------------------

void AudioTrack::setAudioPatchWindows(AudioPatchSource *owner)
{
    // m_patchOwner is a plain pointer, so whether it still lives is judged by m_patchOwnerObject.
    // Testing this first keeps a new owner at a dead owner's address from being taken for the same
    // one.
    const bool holdsLive = !m_patchOwnerObject.isNull();
    if (holdsLive && owner == m_patchOwner)
        return;
    // Drops every connection from the old owner to this strip, so its later changes no longer
    // refill the combo.
    if (holdsLive)
        disconnect(m_patchOwnerObject, nullptr, this, nullptr);
    if (!owner) {
        m_patchOwner = nullptr;
        m_patchOwnerObject = nullptr;
        // Empties the combo when a live owner is taken away. If the owner had already been
        // destroyed, the combo keeps its items.
        if (holdsLive)
            updatePatchCombo();
        return;
    }
    m_patchOwner = owner;
    m_patchOwnerObject = owner->patchSignals();
    // The signal object is known only as a QObject here, hence the string-based connections. If
    // there is none, patchWindows() gives null and the combo ends up empty.
    if (m_patchOwnerObject) {
        connect(m_patchOwnerObject, SIGNAL(patchListChanged()), this, SLOT(updatePatchCombo()));
        connect(m_patchOwnerObject, SIGNAL(patchUpdated(AudioPatch*)), this, SLOT(onPatchUpdated(AudioPatch*)));
    }
    updatePatchCombo();
}

// Hands out the plain pointer only while the owner's signal object lives, so other methods should
// ask here and not read m_patchOwner.
AudioPatchSource *AudioTrack::patchWindows() const
{
    return m_patchOwnerObject ? m_patchOwner : nullptr;
}

AudioPatch *AudioTrack::currentPatch() const
{
    AudioPatchSource *owner = patchWindows();
    if (!owner || !patchCombo())
        return nullptr;
    const int index = patchCombo()->currentIndex();
    // The combo may still hold an older list than the owner, so its index is checked against the
    // owner's present count.
    if (index < 0 || index >= owner->patchCount())
        return nullptr;
    return owner->patchAt(index);
}

// Without a current patch, the output count of the last applied one is used.
int AudioTrack::outputCount() const
{
    if (AudioPatch *patch = currentPatch())
        return std::clamp(patch->numOutputs, 0, MaxOutputs);
    return std::clamp(m_lastOutputs, 0, MaxOutputs);
}

// Looks the player up at each call and gives null when the strip's player is of another kind, so
// callers test the result.
PlayerAudio *AudioTrack::audioPlayer() const
{
    return qobject_cast<PlayerAudio *>(player().data());
}

// The strip follows its patch object, not its place in the list: when another
// patch is removed, the strip's patch is found again at its new index. A strip
// whose own patch was removed falls back to the first patch. When the whole
// list was replaced (a show loaded), the remembered index holds.
int AudioTrack::patchIndexAfterListChange(int remembered, int count) const
{
    AudioPatchSource *owner = patchWindows();
    // Remembered 2 of 5 stays 2; remembered 4 of 3, or -1, becomes 0.
    const int fallback = remembered >= 0 && remembered < count ? remembered : 0;
    if (!owner || !m_hadSelectedPatch)
        return fallback;
    // True when the new list holds at least one patch of the previous one. Take A, B, C with C
    // chosen at index 2: removing B finds C at 1; removing C leaves the known A, so the result is
    // 0; replacing the list by D, E, F leaves nothing known, so 2 is kept.
    bool listSurvived = false;
    for (int i = 0; i < owner->patchCount(); ++i) {
        AudioPatch *patch = owner->patchAt(i);
        if (!patch)
            continue;
        if (m_selectedPatch && patch == m_selectedPatch.data())
            return i;
        for (const QPointer<AudioPatch> &known : m_knownPatches)
            listSurvived = listSurvived || (known && known.data() == patch);
    }
    if (!listSurvived)
        return fallback;
    qWarning().noquote() << "[AudioTrack] patch removed: track" << name() << "falls back to the first patch";
    return 0;
}

void AudioTrack::updatePatchCombo()
{
    ComboBox *combo = patchCombo();
    if (!combo)
        return;
    const int remembered = combo->currentIndex();
    {
        // Clearing and refilling would otherwise apply passing selections to the player, each with
        // a mixer rebuild.
        const QSignalBlocker blocker(combo);
        combo->clear();
        if (AudioPatchSource *owner = patchWindows())
            combo->addItems(owner->patchNames());
        if (combo->count() > 0)
            combo->setCurrentIndex(patchIndexAfterListChange(remembered, combo->count()));
    }
    // Must follow the index search above, which compares the new list with the one remembered
    // before the change.
    rememberPatchList();
    // Called by hand because the combo was blocked. The argument is not used: the slot reads the
    // combo through currentPatch, and with no patch it leaves the player as it was.
    onPatchSelectionChanged(combo->currentIndex());
}

// Guarded pointers are kept so that a destroyed patch turns null and cannot match a new one at the
// same address.
void AudioTrack::rememberPatchList()
{
    m_knownPatches.clear();
    if (AudioPatchSource *owner = patchWindows()) {
        for (int i = 0; i < owner->patchCount(); ++i)
            m_knownPatches.append(QPointer<AudioPatch>(owner->patchAt(i)));
    }
}

void AudioTrack::onPatchSelectionChanged(int)
{
    AudioPatch *patch = currentPatch();
    if (!patch)
        return;
    if (PlayerAudio *audio = audioPlayer()) {
        // The patch goes in first because the mixer is rebuilt from it; the level is set again
        // after the rebuild.
        audio->applyPatch(patch);
        audio->rebuildMixerWithCurrentPatch();
        audio->setLevelSansFade(volumeSlider() ? volumeSlider()->volume() : 1.0);
    }
    // These values are the record against which onPatchUpdated decides whether an edit needs a
    // full rebuild.
    m_lastPatch = patch;
    m_selectedPatch = patch;
    // Separates a strip that never had a patch from one whose patch was destroyed; m_selectedPatch
    // is null in both cases.
    m_hadSelectedPatch = true;
    m_lastDevice = patch->deviceIndex;
    m_lastInputs = patch->numInputs;
    m_lastOutputs = patch->numOutputs;
    // The shown boxes and knobs follow numInputs, while outputCount and the OSC sends follow
    // numOutputs. In Surround mode this call also sets the panner's output count, so it comes
    // before the routing is pushed.
    updateOutputVisibility(patch->numInputs);
    pushRoutingOfMode();
}

void AudioTrack::onPatchUpdated(AudioPatch *patch)
{
    if (!patch || patch != currentPatch())
        return;
    // A different patch, device or channel count takes the full path with a mixer rebuild. Any
    // other edit only applies the patch and its output matrix again.
    if (!m_lastPatch || m_lastPatch != patch || patch->deviceIndex != m_lastDevice
        || patch->numInputs != m_lastInputs || patch->numOutputs != m_lastOutputs) {
        onPatchSelectionChanged(patchCombo() ? patchCombo()->currentIndex() : -1);
        return;
    }
    if (PlayerAudio *audio = audioPlayer()) {
        audio->applyPatch(patch);
        audio->applyOutputMatrix();
    }
}

// ---- player binding and routing ------------------------------------------------------

void AudioTrack::bindAudioPlayer(PlayerAudio *player)
{
    if (!player)
        return;
    m_audioPlayer = player;
    // The unique connection keeps isPlayed from arriving twice when the same player is bound
    // again.
    connect(player, SIGNAL(isPlayed(int,int,bool)), this, SLOT(onPlayerIsPlayed(int,int,bool)),
            Qt::UniqueConnection);
    player->setLevelSansFade(volumeSlider() ? volumeSlider()->volume() : 1.0);
    if (AudioPatch *patch = currentPatch()) {
        player->applyPatch(patch);
        player->rebuildMixerWithCurrentPatch();
        updateOutputVisibility(patch->numInputs);
    }
    // Mode and pan positions are set before the final push, so a newly bound player takes over the
    // state of the strip. Without faders the positions are -1 and 1, the same as their starting
    // values give.
    player->panMode = m_panMode;
    player->setPanLeft(m_panLeftSlider ? panPosition(m_panLeftSlider->volume()) : -1.0f);
    player->setPanRight(m_panRightSlider ? panPosition(m_panRightSlider->volume()) : 1.0f);
    pushRoutingOfMode();
}

void AudioTrack::bindAudioPlayerIfAny(PlayerAudio *player)
{
    if (player)
        bindAudioPlayer(player);
}

void AudioTrack::setPanMode(int mode)
{
    // Out-of-range modes are pulled in: -1 from an empty selection becomes 0, and 5 becomes 2.
    m_panMode = std::clamp(mode, 0, 2);
    if (PlayerAudio *audio = audioPlayer()) {
        audio->panMode = m_panMode;
        audio->refreshMatrix();
    }
    AudioPatch *patch = currentPatch();
    // Swaps the boxes, knobs and faders to suit the mode. Entering Surround for the first time
    // also creates the panner here.
    updateOutputVisibility(patch ? patch->numInputs : 2);
}

void AudioTrack::updateOutputVisibility(int count)
{
    // At least one output is shown, even for a patch with no inputs.
    const int n = std::clamp(count, 1, MaxOutputs);
    const bool send = m_panMode == 1;
    // Set before makeOutputWidgets, which reads it to decide whether a new widget is visible.
    m_shownOutputs = n;
    makeOutputWidgets(n);
    // Runs over the full range, so going from 8 outputs to 2 also hides the six left over.
    for (int i = 0; i < MaxOutputs; ++i) {
        if (i < m_hpButtons.size())
            m_hpButtons.at(i)->setVisible(!send && i < n);
        if (i < m_sendKnobs.size())
            m_sendKnobs.at(i)->setVisible(send && i < n);
    }
    if (!m_surroundButton)
        return;
    if (m_panMode == 2) {
        m_surroundButton->show();
        if (m_panLeftSlider)
            m_panLeftSlider->hide();
        if (m_panRightSlider)
            m_panRightSlider->hide();
        // Keeps the panner's output count equal to the number of outputs shown.
        if (SurroundPanSource *panner = surroundPanner()) {
            panner->setNbSortieMax(n);
            panner->setNbSortie(n);
        }
    } else {
        m_surroundButton->hide();
        m_surroundButton->setChecked(false);
        if (m_panLeftSlider)
            m_panLeftSlider->show();
        if (m_panRightSlider)
            m_panRightSlider->show();
        // Tests the members and does not call surroundPanner(), which would create a panner just
        // to hide it.
        if (m_surroundPanner && m_surroundPannerObject && m_surroundPanner->pannerWidget())
            m_surroundPanner->pannerWidget()->hide();
    }
}

// Sends the switches of all MaxOutputs outputs, hidden ones included, and refreshes the matrix
// once at the end.
void AudioTrack::pushDirectOutputs()
{
    PlayerAudio *audio = audioPlayer();
    if (!audio)
        return;
    for (int i = 0; i < MaxOutputs; ++i)
        audio->setSortieHP(i, storedHp(i));
    audio->refreshMatrix();
}

// The knob steps go through sendGain, so the player gets cubed gains and not knob positions.
void AudioTrack::pushSends()
{
    PlayerAudio *audio = audioPlayer();
    if (!audio)
        return;
    for (int i = 0; i < MaxOutputs; ++i)
        audio->setSend(i, sendGain(storedSend(i)));
    audio->refreshMatrix();
}

// Made when Surround mode first needs it: a show of many strips makes no
// panner window for the strips that never pan in surround.
SurroundPanSource *AudioTrack::surroundPanner()
{
    // A creator that returned null is tried again at the next call; once a panner exists, no
    // second one is made.
    if (!m_surroundPanner && pannerCreator()) {
        m_surroundPanner = pannerCreator()(this);
        if (m_surroundPanner) {
            m_surroundPannerObject = m_surroundPanner->pannerSignals();
            if (QWidget *w = m_surroundPanner->pannerWidget())
                w->hide();
        }
        if (m_surroundPannerObject) {
            // Connected by name because the panner is reached through a plain QObject. The "Spat"
            // button must already exist at this point, as it does once buildRouting has run.
            connect(m_surroundPannerObject, SIGNAL(sendMatrixToPlayer(float*,int,int)), this,
                    SLOT(onSurroundMatrix(float*,int,int)));
            connect(m_surroundPannerObject, SIGNAL(moved(float,float)), this, SLOT(onSurroundMoved(float,float)));
            // Closing the panner's window releases the "Spat" button.
            connect(m_surroundPannerObject, SIGNAL(signalClose(bool)), m_surroundButton, SLOT(setChecked(bool)));
        }
    }
    return m_surroundPannerObject ? m_surroundPanner : nullptr;
}

void AudioTrack::pushSurroundMatrix()
{
    PlayerAudio *audio = audioPlayer();
    // Without a player the panner is not even asked for, so none is created for nothing.
    SurroundPanSource *panner = audio ? surroundPanner() : nullptr;
    if (!panner)
        return;
    // The local list keeps the data alive during the call. An empty matrix leaves the player's
    // gains as they are, and the refresh still runs. Outputs are passed before inputs.
    const QList<float> gains = panner->volumeSendMatrix();
    if (!gains.isEmpty())
        audio->setMatrixDirect(gains.constData(), panner->outputCount(), panner->inputCount());
    audio->refreshMatrix();
}

void AudioTrack::pushRoutingOfMode()
{
    switch (m_panMode) {
    case 0:
        pushDirectOutputs();
        break;
    case 1:
        pushSends();
        break;
    // Stands for mode 2, since setPanMode clamps m_panMode to 0 to 2.
    default:
        pushSurroundMatrix();
        break;
    }
}

// On the fader scale of 0 to 1, not the -1 to 1 that the player receives.
double AudioTrack::panLeft() const
{
    return m_panLeftSlider ? m_panLeftSlider->volume() : 0.0;
}

double AudioTrack::panRight() const
{
    return m_panRightSlider ? m_panRightSlider->volume() : 1.0;
}

void AudioTrack::setPanLeft(double v)
{
    if (!m_panLeftSlider)
        return;
    {
        // Stops the fader from also running onPanLeftChanged, which would refresh the matrix a
        // second time.
        const QSignalBlocker blocker(m_panLeftSlider);
        m_panLeftSlider->setValue(v);
    }
    if (PlayerAudio *audio = audioPlayer()) {
        // Reads the value back from the fader, so the player gets what the fader holds and not the
        // raw argument.
        audio->setPanLeft(panPosition(m_panLeftSlider->volume()));
        audio->refreshMatrix();
    }
}

// Works like setPanLeft, with the player updated once, from the fader.
void AudioTrack::setPanRight(double v)
{
    if (!m_panRightSlider)
        return;
    {
        const QSignalBlocker blocker(m_panRightSlider);
        m_panRightSlider->setValue(v);
    }
    if (PlayerAudio *audio = audioPlayer()) {
        audio->setPanRight(panPosition(m_panRightSlider->volume()));
        audio->refreshMatrix();
    }
}

// Creates the widgets up to this output if needed: output 9 makes sure that ten pairs exist. An
// output outside the range gives null and creates nothing.
Potentiometer *AudioTrack::sendSlider(int output) const
{
    if (validOutput(output))
        makeOutputWidgets(output + 1);
    return validOutput(output) && output < m_sendKnobs.size() ? m_sendKnobs.at(output) : nullptr;
}

// Creates on demand like sendSlider; isHpOn answers without making a widget.
QCheckBox *AudioTrack::hpButton(int output) const
{
    if (validOutput(output))
        makeOutputWidgets(output + 1);
    return validOutput(output) && output < m_hpButtons.size() ? m_hpButtons.at(output) : nullptr;
}

// The linear knob position from 0 to 1, not the cubed gain, so it matches what setSendLevel takes.
double AudioTrack::sendLevel(int output) const
{
    return double(storedSend(output)) / double(SendScale);
}

void AudioTrack::setSendLevel(int output, double level)
{
    Potentiometer *knob = sendSlider(output);
    if (!knob)
        return;
    const double clamped = clampLevel(level);
    {
        const QSignalBlocker blocker(knob);
        // The conversion cuts off the fraction, so a level read back can be up to one knob step
        // lower than the one set.
        knob->setValue(int(SendScale * clamped));
    }
    // In the other modes the value just stays in the knob, leaving their routing alone.
    if (m_panMode == 1)
        pushSends();
}

bool AudioTrack::isHpOn(int output) const
{
    return storedHp(output);
}

void AudioTrack::setHpOn(int output, bool on)
{
    QCheckBox *box = hpButton(output);
    if (!box)
        return;
    {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    // setChecked does not emit clicked, so onHpClicked will not run and the push is made here.
    pushDirectOutputs();
}

// Covers moves of the fader itself; setPanLeft blocks this signal and updates the player on its
// own.
void AudioTrack::onPanLeftChanged(double val)
{
    if (PlayerAudio *audio = audioPlayer()) {
        audio->setPanLeft(panPosition(val));
        audio->refreshMatrix();
    }
}

void AudioTrack::onPanRightChanged(double val)
{
    if (PlayerAudio *audio = audioPlayer()) {
        audio->setPanRight(panPosition(val));
        audio->refreshMatrix();
    }
}

void AudioTrack::onHpClicked(bool)
{
    pushDirectOutputs();
}

void AudioTrack::onSendChanged(int)
{
    if (m_panMode == 1)
        pushSends();
}

void AudioTrack::onSurroundToggled(bool on)
{
    // Switching on may create the panner; switching off only uses one that already exists.
    SurroundPanSource *panner = on ? surroundPanner() : (m_surroundPannerObject ? m_surroundPanner : nullptr);
    if (panner && panner->pannerWidget())
        panner->pannerWidget()->setVisible(on);
}

void AudioTrack::onSurroundMoved(float, float)
{
    // The position arguments are not needed because the whole matrix is read from the panner
    // again. Outside Surround mode a move must not overwrite the routing in use.
    if (m_panMode == 2)
        pushSurroundMatrix();
}

void AudioTrack::onSurroundMatrix(float *vol, int out, int in)
{
    // Hands the panner's gains straight to the player; a null matrix is ignored.
    if (PlayerAudio *audio = audioPlayer(); audio && vol)
        audio->setMatrixDirect(vol, out, in);
}

void AudioTrack::setLevel(double v)
{
    qCDebug(lcPerf) << "AudioTrack::setLevel " << v;
    if (PlayerAudio *audio = audioPlayer())
        audio->setLevelSansFade(v);
}

void AudioTrack::updateLevel()
{
    float levels[2] = {0.0f, 0.0f};
    PlayerAudio *audio = audioPlayer();
    // A missing player or a failed reading counts as silence. The levels are cleared again in case
    // the call had partly filled them.
    if (!audio || !audio->meterLevels(levels)) {
        levels[0] = 0.0f;
        levels[1] = 0.0f;
    }
    volumeSlider()->setVumeterLevel(levels[0], 0);
    volumeSlider()->setVumeterLevel(levels[1], 1);
    // An active channel counts as sounding even at level zero, so a silent passage in a playing
    // file does not stop the timer.
    const bool sounding = levels[0] != 0.0f || levels[1] != 0.0f
                          || (audio && (audio->isChannelActive(0) || audio->isChannelActive(1)));
    if (sounding) {
        // Starts the count again, so it takes SettleReadings silent readings in a row to stop the
        // timer.
        m_quietReadings = 0;
        MasterTrack::wakeMeters();
        return;
    }
    // Silent: the meters' held text falls back, then the readings stop.
    if (++m_quietReadings < LevelMeter::SettleReadings)
        return;
    volumeSlider()->settleMeters();
    m_levelTimer->stop();
}

void AudioTrack::wakeMeters()
{
    m_quietReadings = 0;
    // Calling start on a running timer would begin its interval anew, so rapid plays could hold
    // back the readings.
    if (!m_levelTimer->isActive())
        m_levelTimer->start();
    MasterTrack::wakeMeters();
}

void AudioTrack::onPlayerIsPlayed(int row, int column, bool play)
{
    // The timer is woken before the signal goes on. A stop needs nothing here, since updateLevel
    // ends the readings after enough silence.
    if (play)
        wakeMeters();
    emit isPlayed(row, column, play);
}

void AudioTrack::showAudioInsertWindow()
{
    PlayerAudio *audio = audioPlayer();
    if (!audio || !audio->insertRack())
        return;
    // Made at the first click and kept, so later clicks bring back the same window and connect
    // nothing twice.
    if (!m_insertWindow) {
        if (!insertWindowCreator())
            return;
        m_insertWindow = insertWindowCreator()(audio->insertRack(), this);
        if (!m_insertWindow)
            return;
        // As a child of the strip it would otherwise be drawn inside it; the flag makes it a
        // window of its own.
        m_insertWindow->setWindowFlag(Qt::Window, true);
        m_insertWindow->resize(400, 500);
        connect(this, SIGNAL(trackNameChanged(QString)), m_insertWindow, SLOT(updateTrackName(QString)));
    }
    m_insertWindow->show();
    // Brings a window that is already open but covered to the front.
    m_insertWindow->raise();
    m_insertWindow->activateWindow();
}

// ---- identity ----------------------------------------------------------------------

QString AudioTrack::typeKey() const
{
    return QStringLiteral("generic");
}

QString AudioTrack::oscCategory() const
{
    return QStringLiteral("audio");
}

void AudioTrack::setDefaultName()
{
    // Counts from 1 for the user: index 0 gives "Audio Track 1" in English.
    m_name = tr("Audio Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    if (nameEdit())
        nameEdit()->setText(m_name);
}

void AudioTrack::retranslateUi()
{
    Track::retranslateUi();
    if (insertButton())
        insertButton()->setText(tr("Insert"));
    if (m_panModeCombo) {
        // The texts are replaced in place. Clearing and refilling would pass through index -1,
        // which setPanMode turns into Direct.
        const QSignalBlocker blocker(m_panModeCombo);
        const int index = m_panModeCombo->currentIndex();
        if (m_panModeCombo->count() > 2) {
            m_panModeCombo->setItemText(0, tr("Direct"));
            m_panModeCombo->setItemText(1, tr("Send"));
            m_panModeCombo->setItemText(2, tr("Surround"));
        }
        m_panModeCombo->setCurrentIndex(index);
    }
    if (m_surroundButton)
        m_surroundButton->setText(tr("Spat"));
}

void AudioTrack::resizeEvent(QResizeEvent *event)
{
    // Holds back painting while the base class handles the new size, so the strip is repainted
    // once at the end.
    setUpdatesEnabled(false);
    Track::resizeEvent(event);
    setUpdatesEnabled(true);
}

// ---- JSON ------------------------------------------------------------------------------

QString AudioTrack::save(QJsonObject &object)
{
    Track::save(object);
    object.insert(QStringLiteral("panLeft"), m_panLeftSlider ? m_panLeftSlider->volume() : 0.0);
    object.insert(QStringLiteral("panRight"), m_panRightSlider ? m_panRightSlider->volume() : 1.0);
    object.insert(QStringLiteral("panMode"), m_panModeCombo ? m_panModeCombo->currentIndex() : 0);
    QJsonArray hp;
    QJsonArray send;
    // Writes an entry for every output up to MaxOutputs, with or without widgets, so settings of
    // hidden outputs survive saving and loading. Sends are stored as knob steps, not gains.
    for (int i = 0; i < MaxOutputs; ++i) {
        hp.append(storedHp(i));
        send.append(storedSend(i));
    }
    object.insert(QStringLiteral("HP"), hp);
    object.insert(QStringLiteral("send"), send);
    return QString();
}

QString AudioTrack::load(const QJsonObject &object)
{
    const QString errors = Track::load(object);
    // A missing key returns false and keeps the present value; a value of the wrong type counts as
    // 0.
    auto number = [&](const char *key, double *out) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        *out = v.isDouble() ? v.toDouble() : 0.0;
        return true;
    };
    double value = 0.0;
    if (m_panLeftSlider && number("panLeft", &value))
        m_panLeftSlider->setValue(std::clamp(value, 0.0, 1.0));
    if (m_panRightSlider && number("panRight", &value))
        m_panRightSlider->setValue(std::clamp(value, 0.0, 1.0));
    // Text or a fractional number reads as 0, and 7 becomes 2.
    if (m_panModeCombo && object.contains(QStringLiteral("panMode")))
        m_panModeCombo->setCurrentIndex(std::clamp(object.value(QStringLiteral("panMode")).toInt(), 0, 2));

    const QJsonValue hp = object.value(QStringLiteral("HP"));
    if (hp.isArray()) {
        const QJsonArray array = hp.toArray();
        // A short array leaves the remaining outputs unchanged, and entries beyond MaxOutputs are
        // ignored.
        for (int i = 0; i < MaxOutputs && i < array.size(); ++i) {
            const bool on = array.at(i).toBool(false);
            // Written even when the box exists, so the flag and the box agree; for an output
            // without a box, the flag sets its state when it is made.
            m_hpOff[i] = !on;
            if (i < m_hpButtons.size()) {
                const QSignalBlocker blocker(m_hpButtons.at(i));
                m_hpButtons.at(i)->setChecked(on);
            }
        }
    }
    const QJsonValue send = object.value(QStringLiteral("send"));
    if (send.isArray()) {
        const QJsonArray array = send.toArray();
        for (int i = 0; i < MaxOutputs && i < array.size(); ++i) {
            const QJsonValue v = array.at(i);
            // toInt gives 0 for a number that is not whole, so 12.5 loads as 0; whole numbers are
            // limited to 0 to SendScale.
            const int value = std::clamp(v.isDouble() ? v.toInt() : 0, 0, int(SendScale));
            m_sendValues[i] = value;
            if (i < m_sendKnobs.size())
                m_sendKnobs.at(i)->setValue(value);
        }
    }
    // Called directly because the combo signals only a change, and the loaded mode may equal the
    // present one.
    setPanMode(m_panModeCombo ? m_panModeCombo->currentIndex() : 0);
    // Comes last, so the patch is applied with the loaded values and its final push sends the
    // routing of the loaded mode.
    onPatchSelectionChanged(patchCombo() ? patchCombo()->currentIndex() : 0);
    return errors;
}

// ---- OSC ------------------------------------------------------------------------------

QList<OscParameterDescriptor> AudioTrack::oscParameters()
{
    QList<OscParameterDescriptor> list = Track::oscParameters();
    const QString base = QStringLiteral("/Orvalis/tracks/%1").arg(oscNumber());
    const QString number = QString::number(oscNumber());
    // The getters and setters may be called after the strip is gone. The guarded pointer then
    // makes getters return an invalid QVariant and setters return false.
    const QPointer<AudioTrack> self(this);

    // Fills in what the entries share: a float from 0 to 1 under this strip's base address. Getter
    // and setter are added by the caller.
    auto entry = [&](const QString &suffix, const QString &name, const QString &category,
                     const QString &access, const QString &description, const QStringList &tags) {
        OscParameterDescriptor p;
        p.address = base + suffix;
        p.name = name;
        p.category = category;
        p.type = QStringLiteral("float");
        p.access = access;
        p.min = 0.0;
        p.max = 1.0;
        p.description = description;
        p.tags = tags;
        return p;
    };
    const QStringList audioTags{QStringLiteral("track"), QStringLiteral("audio")};
    const QStringList meterTags{QStringLiteral("meter"), QStringLiteral("audio")};
    const QString audio = QStringLiteral("audio");

    OscParameterDescriptor pan = entry(QStringLiteral("/pan"), tr("Track %1 Pan").arg(number), audio,
                                       QStringLiteral("rw"), tr("Average audio pan"), audioTags);
    // Reads the mean of both sides, but the setter moves both to one value. With left 0 and right
    // 1 it reads 0.5, and writing 0.5 back puts both faders at 0.5.
    pan.getter = [self]() -> QVariant {
        return self ? QVariant((self->panLeft() + self->panRight()) / 2.0) : QVariant();
    };
    pan.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        const double x = clampLevel(v.toDouble());
        self->setPanLeft(x);
        self->setPanRight(x);
        return true;
    };
    list << pan;

    OscParameterDescriptor left = entry(QStringLiteral("/panLeft"), tr("Track %1 Pan Left").arg(number), audio,
                                        QStringLiteral("rw"), tr("Left audio pan"), audioTags);
    left.getter = [self]() -> QVariant { return self ? QVariant(self->panLeft()) : QVariant(); };
    left.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        self->setPanLeft(clampLevel(v.toDouble()));
        return true;
    };
    list << left;

    OscParameterDescriptor right = entry(QStringLiteral("/panRight"), tr("Track %1 Pan Right").arg(number), audio,
                                         QStringLiteral("rw"), tr("Right audio pan"), audioTags);
    right.getter = [self]() -> QVariant { return self ? QVariant(self->panRight()) : QVariant(); };
    right.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        self->setPanRight(clampLevel(v.toDouble()));
        return true;
    };
    list << right;

    // The number of send entries is that of the moment of the call, so the list has to be fetched
    // again after a patch change. Addresses count from 0 while the strip's labels count from 1:
    // "/send/0" is the knob named "Send 1".
    for (int i = 0; i < outputCount(); ++i) {
        OscParameterDescriptor send =
            entry(QStringLiteral("/send/%1").arg(i), tr("Track %1 Send %2").arg(number).arg(i), audio,
                  QStringLiteral("rw"), tr("Track send level"), audioTags);
        // i is captured by value, because the loop variable is gone by the time the getter runs.
        send.getter = [self, i]() -> QVariant { return self ? QVariant(self->sendLevel(i)) : QVariant(); };
        send.setter = [self, i](const QVariant &v) {
            if (!self)
                return false;
            self->setSendLevel(i, clampLevel(v.toDouble()));
            return true;
        };
        list << send;
    }

    // Meter entries get no setter, in keeping with their "ro" access.
    for (int channel = 0; channel < 2; ++channel) {
        OscParameterDescriptor meter =
            entry(channel == 0 ? QStringLiteral("/meter/left") : QStringLiteral("/meter/right"),
                  (channel == 0 ? tr("Track %1 Meter Left") : tr("Track %1 Meter Right")).arg(number),
                  QStringLiteral("meters"), QStringLiteral("ro"),
                  channel == 0 ? tr("Left audio meter") : tr("Right audio meter"), meterTags);
        meter.getter = [self, channel]() -> QVariant {
            if (!self)
                return QVariant();
            float levels[2] = {0.0f, 0.0f};
            // The player is looked up at each reading, so one assigned later is used too. Without
            // a player or a reading the meter shows 0.
            const QPointer<Player> p = self->player();
            if (!p || !p->meterLevels(levels))
                return 0.0;
            // Peaks above 1 are reported as 1 to stay within the declared range.
            return clampLevel(levels[channel]);
        };
        list << meter;
    }
    return list;
}
