/*
 * Runs one mixer strip: it builds the controls, keeps the strip's state, saves and loads it,
 * publishes it over OSC and drives a player through delays and fades. play() reads times and
 * curves from the clip, starts the player, then lets delay timers and time lines feed
 * manualFadeIn() and manualFadeOut(), whose levels leave as signals that an audio player applies.
 * The stop methods share the fade-out time line and its start level with play(). While a manual
 * crossfade covers the track's type, fader positions replace the time lines. Playing and stopping
 * need a player set beforehand.
 */
#include "tracks/Track.h"

#include "audio/Player.h"
#include "audio/PlayerAudio.h"
#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"
#include "base/FadeTime.h"
#include "base/Logging.h"
#include "control/OscNumbers.h"
#include "control/OscParameterRegistry.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "core/controls/ComboBox.h"
#include "core/controls/LineEdit.h"
#include "core/controls/MainBouton.h"
#include "core/controls/Slider.h"
#include "tracks/MasterTrack.h"
#include "tracks/TrackAutomationRecorder.h"
#include "tracks/TrackClock.h"
#include "tracks/TrackDelayTimer.h"
#include "tracks/TrackLightPlayer.h"
#include "tracks/TrackTimeLine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

// Number of live tracks. The constructor reloads the default fade curves when this goes from 0 to
// 1, so that happens again once all tracks are gone and a new one is made.
int Track::s_instanceCount = 0;

namespace {

// Bits of the track type, mostly tested with &, so one type may carry several. kLightKinds joins
// the two light bits: 4 | 64 = 68.
constexpr int kAudio = 2;
constexpr int kLight = 4;
constexpr int kAutomation = 32;
constexpr int kLightFx = 64;
constexpr int kVideo = 128;
constexpr int kLightKinds = kLight | kLightFx;

bool isLightKind(int type)
{
    return (type & kLightKinds) != 0;
}

// A missing key, or a value that does not convert to a number, gives 0, so an absent delay or fade
// reads as none. The text "250" converts like the number 250.
double payloadMs(const QVariantHash &clip, const char *key)
{
    const QVariant value = clip.value(QLatin1String(key));
    bool ok = false;
    const double ms = value.toDouble(&ok);
    return ok ? FadeTime::held(ms) : 0.0;
}

// Gives null for a missing player as well as for one that is not audio. Callers rely on this
// single test to skip the audio-only steps.
PlayerAudio *audioPlayerOf(Player *player)
{
    return qobject_cast<PlayerAudio *>(player);
}

} // namespace

// Picks near-white or near-black text from the weighted brightness of the background. The weights
// add up to 1, so the result stays within 0 to 255. Grey (100, 100, 100) gives 100 and light text;
// white gives 255 and dark text. The limit applies after rounding, so 160.5 already counts as 161
// and gets dark text.
QColor contrastTextColor(const QColor &background)
{
    const QColor rgb = background.toRgb();
    const double luma = 0.299 * rgb.red() + 0.587 * rgb.green() + 0.114 * rgb.blue();
    return std::lround(luma) < 161 ? QColor(245, 245, 245) : QColor(25, 25, 25);
}

Track::Track(QWidget *parent) : OrvContainer(parent)
{
    // The strip's sheet before its controls: set afterwards, it would
    // restyle every control just made.
    m_color = QColor(100, 100, 100);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    applyStyle();
    setupForm();
    m_progressInBar->hide();
    m_progressOutBar->hide();
    m_outButton->hide();
    m_insertButton->hide();
    m_outButton->setEnabled(false);
    m_insertButton->setEnabled(false);

    // Height from which the patch selector is shown: a screen 1080 pixels high gives 240. With no
    // usable screen height the member keeps its initial value.
    const int screenHeight = Utility::screenSize().height();
    if (screenHeight > 0)
        m_compactHeight = int(screenHeight / 4.5);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ++s_instanceCount;
    // The default fade curves are read here, with the first track of a
    // show, and when the preferences store them: never by a play.
    if (s_instanceCount == 1)
        reloadDefaultFadeCurves();

    // The clock comes first because the two time lines and two delay timers made next all take it,
    // and must measure the same time.
    m_clock = TrackClock::system();
    m_fadeInTimeLine = new TrackTimeLine(this, m_clock);
    m_fadeOutTimeLine = new TrackTimeLine(this, m_clock);
    m_delayInTimer = new TrackDelayTimer(this, m_clock);
    m_delayOutTimer = new TrackDelayTimer(this, m_clock);
    connect(m_delayInTimer, &TrackDelayTimer::timeout, this, &Track::onDelayInFinished);
    connect(m_delayOutTimer, &TrackDelayTimer::timeout, this, &Track::onDelayOutFinished);
    connect(m_fadeInTimeLine, &TrackTimeLine::valueChanged, this, &Track::manualFadeIn);
    connect(m_fadeOutTimeLine, &TrackTimeLine::valueChanged, this, &Track::manualFadeOut);
    connect(m_fadeInTimeLine, &TrackTimeLine::finished, this, &Track::onFadeInFinished);
    connect(m_fadeOutTimeLine, &TrackTimeLine::finished, this, &Track::onFadeOutFinished);

    // Connected after the form is built, so the initial button states set there do not reach these
    // slots. Solo listens to clicked and the name to textEdited, which only user actions raise, so
    // setSolo() and setName() can update the widgets without coming back here. On and Rec listen
    // to toggled, so a change made in code, as in load(), arrives too.
    connect(m_soloButton, &QPushButton::clicked, this, [this](bool checked) { soloWasClicked(checked); });
    connect(m_onButton, &QPushButton::toggled, this, &Track::setOn);
    connect(m_recButton, &QPushButton::toggled, this, &Track::setRec);
    connect(m_nameEdit, &QLineEdit::textEdited, this, &Track::setName);

    if (factory())
        factory()->connectChild();

    m_soloButton->hide();
    m_volumeSlider->showOn(false);
}

Track::~Track()
{
    --s_instanceCount;
}

int Track::instanceCount()
{
    return s_instanceCount;
}

void Track::setupForm()
{
    // The sheet built in applyStyle() selects the strip by the object name Track; a strip with
    // another name would not get its background and border.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Track"));
    resize(137, 653);
    setMinimumSize(10, 2);
    setBaseSize(137, 0);

    m_verticalLayout2 = new QVBoxLayout(this);
    m_verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    m_verticalLayout2->setSpacing(2);
    m_verticalLayout2->setContentsMargins(5, 0, 5, 0);

    QFont barFont = font();
    barFont.setPointSize(5);
    // Adds each bar to the layout as it is made, so the order of the calls is the order on screen.
    // The same holds for the buttons below.
    auto makeBar = [&](const char *name) {
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QLatin1String(name));
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->setMinimumHeight(7);
        bar->setBaseSize(bar->baseSize().width(), 30);
        bar->setFont(barFont);
        bar->setValue(0);
        bar->setAlignment(Qt::AlignCenter);
        m_verticalLayout2->addWidget(bar);
        return bar;
    };
    m_progressInBar = makeBar("progressInBar");
    m_progressOutBar = makeBar("progressOutBar");
    // Fills from the opposite end to the fade-in bar.
    m_progressOutBar->setInvertedAppearance(true);

    m_buttonLayout = new QHBoxLayout();
    m_buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    m_buttonLayout->setSpacing(1);
    m_buttonLayout->setContentsMargins(1, 1, 1, 1);
    QFont buttonFont = font();
    buttonFont.setPointSize(8);
    auto makeButton = [&](const char *name, bool checked) {
        auto *button = new MainBouton(this);
        button->setObjectName(QLatin1String(name));
        // Must precede setChecked(), which has no effect on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(checked);
        button->setFlat(false);
        button->setMinimumHeight(20);
        button->setBaseSize(button->baseSize().width(), 30);
        button->setFont(buttonFont);
        m_buttonLayout->addWidget(button);
        return button;
    };
    m_onButton = makeButton("onButton", true);
    m_soloButton = makeButton("soloButton", false);
    m_recButton = makeButton("recButton", false);
    m_verticalLayout2->addLayout(m_buttonLayout);

    m_verticalLayout = new QVBoxLayout();
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_patchCombo = new ComboBox(this);
    m_patchCombo->setObjectName(QStringLiteral("patchCombo"));
    m_patchCombo->setMinimumHeight(20);
    m_verticalLayout->addWidget(m_patchCombo);
    m_verticalLayout2->addLayout(m_verticalLayout);

    m_bouton2Layout = new QGridLayout();
    m_bouton2Layout->setObjectName(QStringLiteral("bouton2Layout"));
    m_bouton2Layout->setHorizontalSpacing(1);
    m_bouton2Layout->setVerticalSpacing(3);
    m_bouton2Layout->setContentsMargins(1, 1, 1, 1);
    m_outButton = new QPushButton(this);
    m_outButton->setObjectName(QStringLiteral("outButton"));
    m_outButton->setCheckable(true);
    m_outButton->setMinimumHeight(20);
    m_outButton->setBaseSize(m_outButton->baseSize().width(), 30);
    m_bouton2Layout->addWidget(m_outButton, 0, 0);
    m_insertButton = new QPushButton(this);
    m_insertButton->setObjectName(QStringLiteral("insertButton"));
    m_insertButton->setCheckable(true);
    m_insertButton->setMinimumHeight(20);
    m_insertButton->setBaseSize(m_insertButton->baseSize().width(), 30);
    m_bouton2Layout->addWidget(m_insertButton, 0, 1);
    m_verticalLayout2->addLayout(m_bouton2Layout);

    m_sliderLayout = new QVBoxLayout();
    m_sliderLayout->setObjectName(QStringLiteral("sliderLayout"));
    m_sliderLayout->setSpacing(0);
    m_sliderLayout->setContentsMargins(-1, 3, -1, 3);
    m_sliderLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    m_volumeSlider = new Slider(this);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    m_volumeSlider->setProperty("on", true);
    m_volumeSlider->setProperty("VisibleName", false);
    m_volumeSlider->setProperty("ValueAble", true);
    m_volumeSlider->setProperty("AutomAble", true);
    m_volumeSlider->setProperty("ReadAble", true);
    m_sliderLayout->addWidget(m_volumeSlider);
    m_sliderLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    m_verticalLayout2->addLayout(m_sliderLayout);

    m_nameEdit = new LineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setAlignment(Qt::AlignCenter);
    m_nameEdit->setIsValuable(false);
    m_nameEdit->setIsAutomable(false);
    m_nameEdit->setIsReadable(true);
    m_nameEdit->setProperty("ValueAble", false);
    m_nameEdit->setProperty("AutomAble", false);
    m_nameEdit->setProperty("ReadAble", true);
    m_verticalLayout2->addWidget(m_nameEdit);

    // Named with its class because this runs inside the constructor, when the derived part of the
    // object does not exist yet.
    Track::retranslateUi();
    // Fills only the field and leaves m_name alone, so the check at the end of retranslateUi()
    // does not take this placeholder for the track's name.
    m_nameEdit->setText(tr("Piste"));
}

void Track::retranslateUi()
{
    setWindowTitle(tr("Track"));
    setAccessibleName(tr("Track"));
    m_onButton->setText(tr("ON"));
    m_onButton->setAccessibleName(tr("on"));
    m_soloButton->setText(tr("Solo"));
    m_soloButton->setAccessibleName(tr("solo"));
    m_recButton->setText(tr("Rec"));
    m_recButton->setAccessibleName(tr("rec"));
    m_patchCombo->setAccessibleName(tr("outPatch"));
    m_outButton->setText(tr("Out"));
    m_outButton->setAccessibleName(tr("outButton"));
    m_insertButton->setText(tr("Insert"));
    m_insertButton->setAccessibleName(tr("insertButton"));
    m_volumeSlider->setAccessibleName(tr("volume"));
    m_nameEdit->setAccessibleName(tr("name"));
    // The name field shows the track's name, not the form's placeholder.
    if (!m_name.isEmpty())
        m_nameEdit->setText(m_name);
}

// The order of the tests decides when a type has several bits: 6 (4 | 2) gets the colour of bit 4,
// because bit 2 is tested last. A type with none of these bits gets the (90, 90, 90) grey.
QColor Track::defaultColorForType(int type)
{
    if (type & 128)
        return QColor(150, 86, 176);
    if (type & 64)
        return QColor(183, 126, 50);
    if (type & 4)
        return QColor(157, 141, 71);
    if (type & 32)
        return QColor(132, 81, 64);
    if (type & 8)
        return QColor(74, 121, 130);
    if (type & 256)
        return QColor(59, 127, 145);
    if (type & 1024)
        return QColor(110, 110, 110);
    if (type & 2)
        return QColor(100, 100, 100);
    return QColor(90, 90, 90);
}

// Derives every colour of the strip from one base. For grey 100 the name field is about 118, the
// border about 74, or 150 when the strip is selected. Text contrast is computed from the base, not
// from the lighter name field. The constructor sets a valid colour before calling this, so type()
// is not consulted that early.
void Track::applyStyle()
{
    const QColor base = m_color.isValid() ? m_color : defaultColorForType(type());
    const QColor border = m_selected ? base.lighter(150) : base.darker(135);
    const QString sheet = QStringLiteral("OrvContainer#Track {background-color: %1;border: 2px solid %2;"
                                         "border-radius: 4px;}QLineEdit#nameEdit, LineEdit#nameEdit "
                                         "{background-color: %3;color: %4;border: 1px solid %2;"
                                         "border-radius: 3px;}QLabel {color: %4;}")
                              .arg(base.name(), border.name(), base.lighter(118).name(),
                                   contrastTextColor(base).name());
    // Setting a sheet re-polishes the whole strip, even when it is the same
    // (every click in the mixer deselects every strip).
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

double Track::volume() const
{
    return m_volumeSlider ? m_volumeSlider->volume() : 0.0;
}

QObject *Track::clipPlayer() const
{
    return m_player.data();
}

TrackTimeLine *Track::fadeInTimeLine() const
{
    return m_fadeInTimeLine.data();
}

TrackTimeLine *Track::fadeOutTimeLine() const
{
    return m_fadeOutTimeLine.data();
}

TrackDelayTimer *Track::delayInTimer() const
{
    return m_delayInTimer.data();
}

TrackDelayTimer *Track::delayOutTimer() const
{
    return m_delayOutTimer.data();
}

// Looks at the time lines alone: a track still waiting in its delay reports false.
bool Track::isAutomaticFadeRunning() const
{
    return (m_fadeInTimeLine && m_fadeInTimeLine->isRunning())
        || (m_fadeOutTimeLine && m_fadeOutTimeLine->isRunning());
}

TrackClock *Track::clock() const
{
    return m_clock.data();
}

// Null selects the system clock. All four timing objects are switched together so that delays and
// fades keep one time base. The extra timer stop() makes for automation takes the clock current at
// that moment and is not reached by a later change.
void Track::setClock(TrackClock *clock)
{
    if (!clock)
        clock = TrackClock::system();
    m_clock = clock;
    if (m_fadeInTimeLine)
        m_fadeInTimeLine->setClock(clock);
    if (m_fadeOutTimeLine)
        m_fadeOutTimeLine->setClock(clock);
    if (m_delayInTimer)
        m_delayInTimer->setClock(clock);
    if (m_delayOutTimer)
        m_delayOutTimer->setClock(clock);
}

// ---- identity, states and form -------------------------------------------

QString Track::typeKey() const
{
    return QStringLiteral("generic");
}

QString Track::oscCategory() const
{
    return QStringLiteral("tracks");
}

// A negative display order means none was given yet, so the first index fills it in. Given such a
// track, setIndex(3) sets the order to 3, and a later setIndex(1) changes the index but leaves the
// order at 3. The audio player's column follows the index each time; setPlayer() does the same for
// a player that arrives later.
void Track::setIndex(int index)
{
    m_index = index;
    if (m_displayOrder < 0)
        m_displayOrder = index;
    if (PlayerAudio *audio = audioPlayerOf(m_player))
        audio->trackColumn = index;
}

void Track::setFaderSilently(double x)
{
    if (!m_volumeSlider)
        return;
    // Holds back the slider's signals for this one change, so listeners do not see it as a fader
    // move. The previous blocking state returns when the scope ends.
    const QSignalBlocker blocker(m_volumeSlider);
    m_volumeSlider->setValue(x);
}

// The slider's signals are held back, so the level is handed to the audio player directly. With
// another kind of player only the fader moves.
void Track::setVolume(double x)
{
    setFaderSilently(x);
    if (PlayerAudio *audio = audioPlayerOf(m_player))
        audio->setLevelSansFade(x);
}

void Track::setOn(bool on)
{
    // Also ends the loop through the button: setChecked() below raises toggled, which calls this
    // method again, and m_on already has the new value by then. Setting m_on after the button
    // would break that.
    if (m_on == on)
        return;
    m_on = on;
    m_onButton->setChecked(m_on);
    applyMasterOn();
    emit onChanged(m_on);
}

// Kept apart from m_on so that muting by solo neither changes the On button nor emits onChanged.
void Track::setSoloMuted(bool muted)
{
    if (m_soloMuted == muted)
        return;
    m_soloMuted = muted;
    applyMasterOn();
}

// The player hears only the combined state. With the track on and solo-muted it gets false; once
// the solo mute is lifted it gets true again, without the user's On choice having been touched.
void Track::applyMasterOn()
{
    if (m_player)
        m_player->setMasterOn(m_on && !m_soloMuted);
}

void Track::setButtonOn(bool) {}

void Track::visibleIO(bool) {}

void Track::setSolo(bool solo)
{
    const bool changed = m_solo != solo;
    m_solo = solo;
    // Set even when the state is unchanged, so the button and m_solo agree. This raises toggled
    // but not clicked, so soloWasClicked() is not entered.
    m_soloButton->setChecked(solo);
    if (changed)
        emit soloChanged(solo);
}

// Applies the state first, so soloChanged, if due, goes out before soloClicked. The latter is
// emitted even when the state did not change, and carries the track's id and the exclusive flag
// for whoever handles the other tracks.
void Track::soloWasClicked(bool solo, bool exclusif)
{
    setSolo(solo);
    emit soloClicked(solo, id(), exclusif);
}

void Track::setRec(bool rec)
{
    // Only the change from recording to not recording on an automation track stops the recorder.
    // m_rec is updated before the button, so the nested call through toggled finds it already
    // false and does not stop the recorder twice.
    if (m_rec && !rec && (type() & kAutomation)) {
        if (TrackAutomationRecorder *recorder = TrackAutomationRecorder::instance())
            recorder->stopRecording();
    }
    m_rec = rec;
    m_recButton->setChecked(rec);
}

void Track::setSelected(bool selected)
{
    m_selected = selected;
    applyStyle();
}

// An invalid colour stands for the type's default and is replaced before the comparison, so asking
// for the default twice emits nothing the second time. setTrackColorName() relies on this for
// names that cannot be read as a colour.
void Track::setTrackColor(QColor color)
{
    if (!color.isValid())
        color = defaultColorForType(type());
    if (color == m_color)
        return;
    m_color = color;
    applyStyle();
    emit trackColorChanged(m_color);
}

void Track::setTrackColorName(const QString &colorName)
{
    setTrackColor(QColor::fromString(colorName));
}

// The width is remembered as well as applied, because resizeEvent() applies it again.
void Track::setLargeur(int w)
{
    m_width = w;
    setFixedWidth(w);
    update();
}

void Track::setName(const QString &name)
{
    m_name = name;
    setWindowTitle(name);
    // The comparison matters while the user types: setText() would move the cursor to the end
    // after every key, even with identical text.
    if (m_nameEdit && m_nameEdit->text() != name)
        m_nameEdit->setText(name);
    emit nameChanged(name);
}

void Track::refreshParameter()
{
    if (m_player)
        m_player->refreshParameter();
}

// Fade levels leave the track only as signals, and this is where they are bound to the player. A
// player that is not audio is just stored and receives no fade levels from here; it is driven by
// direct calls such as play() and stop().
void Track::setPlayer(QPointer<Player> player)
{
    m_player = player;
    PlayerAudio *audio = audioPlayerOf(player);
    if (!audio)
        return;
    audio->trackColumn = m_index;
    connect(this, &Track::fadeInValueChanged, audio, &PlayerAudio::applyFadeIn);
    connect(this, &Track::fadeOutValueChanged, audio, &PlayerAudio::applyFadeOut);
    // The way back: when the player reports its fade-out complete, the track stops its own
    // fade-out time line.
    connect(audio, &PlayerAudio::fadeOutCompleted, this, &Track::onFadeOutCompleted,
            Qt::UniqueConnection);
    qCDebug(lcPerf) << "[Track::setPlayer] Connected fade signals to PlayerAudio";
}

void Track::resizeEvent(QResizeEvent *event)
{
    // Painting is suspended while children are shown, hidden and resized, so the strip is redrawn
    // once at the end.
    setUpdatesEnabled(false);
    const int h = event->size().height();
    const int screenHeight = Utility::screenSize().height();
    m_patchCombo->setVisible(h >= m_compactHeight);
    // The spin box survives further shrinking than the patch selector. On a 1080 pixel high screen
    // the selector needs 240 pixels and the spin box 240 - 108 = 132.
    m_volumeSlider->showSpinBox(h >= m_compactHeight + int(screenHeight / -10));
    OrvContainer::resizeEvent(event);
    if (m_width > 0)
        setFixedWidth(m_width);
    setUpdatesEnabled(true);
}

// ---- JSON ------------------------------------------------------------------

QString Track::save(QJsonObject &object)
{
    // Written without braces; load() accepts this form.
    object.insert(QStringLiteral("trackId"), id().toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("displayOrder"), m_displayOrder);
    object.insert(QStringLiteral("on"), m_on);
    object.insert(QStringLiteral("solo"), m_solo);
    object.insert(QStringLiteral("rec"), m_rec);
    object.insert(QStringLiteral("volume"), volume());
    object.insert(QStringLiteral("name"), name());
    object.insert(QStringLiteral("patch"), m_patchCombo ? m_patchCombo->currentIndex() : -1);
    // The name has the form #rrggbb, so any transparency is not saved.
    object.insert(QStringLiteral("color"), m_color.name());
    return QString();
}

// One line per missing key, each ended by a line break.
QString Track::load(const QJsonObject &object)
{
    QString errors;

    // Falls back to the key ID when trackId is missing or not text. An id that does not parse
    // gives a null QUuid, and the track then keeps the one it has.
    QJsonValue idValue = object.value(QStringLiteral("trackId"));
    if (!idValue.isString())
        idValue = object.value(QStringLiteral("ID"));
    const QUuid loadedId = QUuid::fromString(idValue.toString());
    if (!loadedId.isNull())
        setID(loadedId);

    // Optional: without the key the current order stays and no error is reported.
    if (object.contains(QStringLiteral("displayOrder")))
        m_displayOrder = object.value(QStringLiteral("displayOrder")).toInt();

    // Goes through the button, whose toggled signal calls setOn(). If the button already shows the
    // saved state, nothing fires. Rec is loaded the same way.
    if (object.contains(QStringLiteral("on")))
        m_onButton->setChecked(object.value(QStringLiteral("on")).toBool());
    else
        errors += name() + tr("on is not defined") + QLatin1Char('\n');

    if (object.contains(QStringLiteral("solo")))
        setSolo(object.value(QStringLiteral("solo")).toBool());
    else
        errors += name() + tr("solo is not defined") + QLatin1Char('\n');

    if (object.contains(QStringLiteral("rec")))
        m_recButton->setChecked(object.value(QStringLiteral("rec")).toBool());
    else
        errors += name() + tr("rec is not defined") + QLatin1Char('\n');

    if (object.contains(QStringLiteral("name")))
        setName(object.value(QStringLiteral("name")).toString());
    else
        errors += name() + tr("name is not defined") + QLatin1Char('\n');

    // Unlike setVolume(), this lets the slider's signals out, so whatever listens to the fader is
    // told of the loaded level.
    if (object.contains(QStringLiteral("volume")))
        m_volumeSlider->setValue(object.value(QStringLiteral("volume")).toDouble());
    else
        errors += name() + tr("volume is not defined") + QLatin1Char('\n');

    if (object.contains(QStringLiteral("patch")))
        m_patchCombo->setCurrentIndex(object.value(QStringLiteral("patch")).toInt());
    else
        errors += tr("the patch is not defined") + QLatin1Char('\n');

    // A missing colour is not reported as an error. A colour that cannot be read also ends up as
    // the type's default, through setTrackColor().
    if (object.contains(QStringLiteral("color")))
        setTrackColor(QColor::fromString(object.value(QStringLiteral("color")).toString()));
    else
        setTrackColor(defaultColorForType(type()));

    return errors;
}

// ---- OSC ---------------------------------------------------------------------

QList<OscParameterDescriptor> Track::oscParameters()
{
    // Address and display name take the track's number as it is at this call. Number 3 gives an
    // address ending in 3/volume and the name "Track 3 Volume"; descriptors already handed out do
    // not follow a later change of number.
    const QString base = QStringLiteral("/Orvalis/tracks/%1").arg(oscNumber());
    const QString number = QString::number(oscNumber());
    const QString category = oscCategory();
    const QStringList tags{QStringLiteral("track"), typeKey()};
    // The getters and setters below may outlive the track. Through this guarded pointer they then
    // return an invalid value or false instead of reaching a deleted object.
    const QPointer<Track> self(this);

    auto entry = [&](const QString &suffix, const QString &name, const QString &type,
                     const QString &access, const QString &description) {
        OscParameterDescriptor p;
        p.address = base + suffix;
        p.name = name.arg(number);
        p.category = category;
        p.type = type;
        p.access = access;
        p.description = description;
        p.tags = tags;
        return p;
    };

    QList<OscParameterDescriptor> list;
    OscParameterDescriptor volume =
        entry(QStringLiteral("/volume"), tr("Track %1 Volume"), QStringLiteral("float"),
              QStringLiteral("rw"), tr("Track volume"));
    volume.min = 0.0;
    volume.max = 1.0;
    volume.getter = [self]() -> QVariant { return self ? QVariant(self->volume()) : QVariant(); };
    volume.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        // The fader's range; a value that is not finite changes nothing.
        if (const std::optional<double> level = OscNumbers::within(v, 0.0, 1.0))
            self->setVolume(*level);
        // True says that the track still exists, not that the value was accepted: a rejected value
        // also ends here.
        return true;
    };
    list << volume;

    OscParameterDescriptor mute = entry(QStringLiteral("/mute"), tr("Track %1 Mute"),
                                        QStringLiteral("bool"), QStringLiteral("rw"), tr("Track mute state"));
    // Mute is the inverse of on. Writing true calls setOn(false), so the button, the player and
    // onChanged all follow as with a click.
    mute.getter = [self]() -> QVariant { return self ? QVariant(!self->isOn()) : QVariant(); };
    mute.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        self->setOn(!v.toBool());
        return true;
    };
    list << mute;

    OscParameterDescriptor solo = entry(QStringLiteral("/solo"), tr("Track %1 Solo"),
                                        QStringLiteral("bool"), QStringLiteral("rw"), tr("Track solo state"));
    solo.getter = [self]() -> QVariant { return self ? QVariant(self->isSolo()) : QVariant(); };
    solo.setter = [self](const QVariant &v) {
        if (!self)
            return false;
        // Uses setSolo() rather than soloWasClicked(), so a remote change can emit soloChanged but
        // not soloClicked.
        self->setSolo(v.toBool());
        return true;
    };
    list << solo;

    OscParameterDescriptor nameEntry = entry(QStringLiteral("/name"), tr("Track %1 Name"),
                                             QStringLiteral("string"), QStringLiteral("ro"), tr("Track name"));
    nameEntry.getter = [self]() -> QVariant { return self ? QVariant(self->name()) : QVariant(); };
    list << nameEntry;

    OscParameterDescriptor typeEntry = entry(QStringLiteral("/type"), tr("Track %1 Type"),
                                             QStringLiteral("string"), QStringLiteral("ro"), tr("Track type"));
    typeEntry.getter = [self]() -> QVariant { return self ? QVariant(self->typeKey()) : QVariant(); };
    list << typeEntry;

    OscParameterDescriptor status = entry(QStringLiteral("/status"), tr("Track %1 Status"),
                                          QStringLiteral("string"), QStringLiteral("ro"), tr("Track status"));
    status.getter = [self]() -> QVariant {
        if (!self)
            return QVariant();
        return self->isOn() ? QStringLiteral("enabled") : QStringLiteral("muted");
    };
    list << status;
    return list;
}

void Track::registerOscParameters(OscParameterRegistry *registry)
{
    if (!registry)
        return;
    const QList<OscParameterDescriptor> entries = oscParameters();
    for (const OscParameterDescriptor &entry : entries)
        registry->registerParameter(entry);
}

// ---- playback ----------------------------------------------------------------

int Track::roundHalfAway(double value)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value));
}

// The bar shows only from 1 to 99 percent, so it vanishes by itself at both ends of a fade.
void Track::showBar(QProgressBar *bar, int percent)
{
    percent = std::clamp(percent, 0, 100);
    bar->setValue(percent);
    const bool visible = percent > 0 && percent < 100;
    // isVisibleTo() tells whether the bar would show if the strip did, so the comparison also
    // works while the strip itself is hidden. It spares a setVisible() call on every fade step.
    if (bar->isVisibleTo(this) != visible)
        bar->setVisible(visible);
}

int Track::resolveFadeCurve(const QVariantHash &clip, const QString &key, int trackType)
{
    // The clip's own choice wins. Blank text counts as no choice and falls through to the default
    // for the track type, but text that matches no known key gives the linear curve and does not
    // consult the defaults.
    const QVariant value = clip.value(key);
    if (value.isValid()) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            for (int curve = 0; curve < FadeCurve::Count; ++curve) {
                if (FadeCurve::toKey(curve) == text)
                    return curve;
            }
            return FadeCurve::Linear;
        }
    }
    // The preference as last read: a play reads no settings.
    if (trackType & kAudio)
        return cachedDefaultFadeCurve(FadeDomain::Audio);
    // The first matching bit decides, so a type with both the audio and the video bit has already
    // taken the audio default above.
    if (trackType & kVideo)
        return cachedDefaultFadeCurve(FadeDomain::Video);
    if (trackType & kLightKinds)
        return cachedDefaultFadeCurve(FadeDomain::Light);
    if (trackType & kAutomation)
        return cachedDefaultFadeCurve(FadeDomain::Automation);
    return FadeCurve::Linear;
}

void Track::primeClip(const QString &filepath)
{
    if (auto *audio = qobject_cast<PlayerAudio *>(m_player.data()))
        audio->prime(filepath);
}

// True only while a manual crossfade runs and its mask covers this type. Either light bit in the
// mask admits both light types: mask 4 also covers type 64. The light part compares the whole
// type, so a type with a further bit does not pass through it.
bool Track::manualCrossfadeApplies(int trackType)
{
    if (!MasterTrack::isManualCrossfadeRunning())
        return false;
    const int mask = MasterTrack::crossFadeType();
    return ((mask & kAudio) && (trackType & kAudio)) || ((mask & kVideo) && (trackType & kVideo))
        || ((mask & kLightKinds) && (trackType == kLight || trackType == kLightFx));
}

// Returns false when there is no player or the payload is empty, true once the clip has been
// handed to the player. The payload is a copy of its own, so adding a key to it below does not
// reach the caller.
bool Track::play(QVariantHash clip, int row)
{
    if (!m_player) {
        qWarning() << "[PartialImport] play skipped: null player on track" << m_index << "row=" << row;
        return false;
    }
    if (clip.isEmpty()) {
        qWarning() << "[PartialImport] play skipped: empty clip payload on track" << m_index
                   << "row=" << row;
        return false;
    }
    const int trackType = type();
    const bool automation = (trackType & kAutomation) != 0;
    const bool light = isLightKind(trackType);

    // Must come before the new curves are read: the clip now leaving fades out along its own
    // curve, which the line after next replaces with that of the clip coming in.
    m_activeFadeOutCurve = m_fadeOutCurve;
    m_fadeInCurve = resolveFadeCurve(clip, QStringLiteral("fadeInCurveOverride"), trackType);
    m_fadeOutCurve = resolveFadeCurve(clip, QStringLiteral("fadeOutCurveOverride"), trackType);

    double timeIn = payloadMs(clip, "timein");
    double timeOut = payloadMs(clip, "timeout");
    const double delayIn = payloadMs(clip, "delayin");
    const double delayOut = payloadMs(clip, "delayout");
    // Decided before the 10 ms minimum is applied, or every clip would seem to have a fade-in.
    // With timein and delayin both 0 this is false although timeIn becomes 10, and the clip starts
    // at full level. With delayin 500 and timein 0 it is true, and a 10 ms fade follows the delay.
    const bool withFadeIn = delayIn > 0 || timeIn > 0;

    // Automation keeps its zeros; the other types get at least 10 ms.
    if (!automation) {
        if (timeIn <= 0)
            timeIn = 10;
        if (timeOut <= 0)
            timeOut = 10;
    }
    // Kept for a later stop() that names no times. A timeout of 0 is stored as 10, but one of 4 is
    // stored as 4 and only raised below; stop() applies the same minimum itself.
    m_storedTimeOut = timeOut;
    m_storedDelayOut = delayOut;
    qCDebug(lcPerf) << "[Track::play] Track" << m_index;
    if (!automation) {
        timeIn = std::max(timeIn, 10.0);
        timeOut = std::max(timeOut, 10.0);
    }

    const bool crossfade = manualCrossfadeApplies(trackType);
    // A light track under the crossfade only has its bars reset. Its time lines and fadeInVal stay
    // as they are, and it gets no manualFadeIn() further down either.
    if (light && crossfade) {
        m_progressInBar->setValue(0);
        m_progressInBar->hide();
        m_progressOutBar->setValue(100);
        m_progressOutBar->hide();
    } else {
        // Under the crossfade the player starts the clip from silence and
        // the fader's level is applied once it plays (below): the player's
        // fade-in then rises from 0, not from the level the clip started at.
        if (crossfade)
            fadeInVal = 0.0;
        else
            fadeInVal = withFadeIn ? 0.0 : 1.0;
        m_progressInBar->setValue(0);
        m_progressInBar->hide();
        m_progressOutBar->setValue(100);
        m_progressOutBar->hide();
        m_fadeInTimeLine->setDuration(FadeTime::timerMs(timeIn));
        m_fadeInTimeLine->stop();
        m_fadeOutTimeLine->setDuration(FadeTime::timerMs(timeOut));
        m_fadeOutTimeLine->stop();
    }

    // A delay left from the previous clip would otherwise start a fade in the middle of the new
    // one. The pending flag belongs to that delay and is cleared with it.
    m_delayInTimer->stop();
    m_delayOutTimer->stop();
    m_startLevelResetPending = false;

    if (light)
        clip.insert(QStringLiteral("lightTrackIndex"), m_index);

    // With timein 2000 and no delay the start ramp is 2000 ms. With a delay of 500 it is 0, since
    // the fade does not start with the clip, and under a crossfade it is 0 because the fader sets
    // the level. Passing 0 also clears the ramp of an earlier clip.
    const QPointer<Player> player = m_player;
    // A fade-in that starts with the clip begins at its first sample: the
    // player ramps the level itself until the fade's first step here takes
    // over, however late that step comes.
    if (PlayerAudio *audio = audioPlayerOf(m_player))
        audio->setStartRamp(!crossfade && withFadeIn && delayIn <= 0 && timeIn > 0 ? timeIn : 0.0);
    if (m_rec)
        player->Rec(clip);
    else
        player->play(clip, true);

    // Channel, row and GO count identify the clip just started, so that stopClipRow() can leave it
    // out of the fade. The current fader position is applied at once, and the early return keeps
    // the delay timers and time lines from competing with the fader.
    if (crossfade) {
        if (PlayerAudio *audio = audioPlayerOf(m_player)) {
            m_crossfadeIncomingChannel = audio->newChannel();
            m_crossfadeIncomingRow = row;
            m_crossfadeIncomingGo = MasterTrack::goRequestCount();
        }
        if (!light)
            manualFadeIn(MasterTrack::manualFadeInProgress());
        return true;
    }

    // Without a fade-in no time line will run, so full level has to be sent here.
    if (!withFadeIn) {
        fadeInVal = 1.0;
        emit fadeInValueChanged(1.0);
    }

    // Fades out an audio player's current channel alongside the new clip's fade-in; each side has
    // its own delay. With delayout 500 and timeout 2000 the level falls between 500 and 2500 ms
    // after the start. The flag set with the delay makes onDelayOutFinished() begin from full
    // level.
    if (timeOut > 0 || delayOut > 0) {
        PlayerAudio *audio = audioPlayerOf(m_player);
        if (audio && audio->isCurrentChannelPlaying()) {
            m_fadeOutTimeLine->setDuration(FadeTime::timerMs(timeOut));
            m_fadeOutTimeLine->stop();
            m_fadeOutStartLevel = 1.0;
            if (delayOut > 0) {
                m_startLevelResetPending = true;
                m_delayOutTimer->start(FadeTime::timerMs(delayOut));
            } else if (timeOut > 0) {
                m_fadeOutTimeLine->start();
            } else {
                emit fadeOutValueChanged(0.0);
            }
        }
    }

    // With a delay, onDelayInFinished() starts the time line, using the duration set earlier in
    // this method.
    if (delayIn > 0)
        m_delayInTimer->start(FadeTime::timerMs(delayIn));
    else if (withFadeIn && timeIn > 0)
        m_fadeInTimeLine->start();
    return true;
}

void Track::manualFadeIn(double val)
{
    // While the crossfade faders drive the track, the outgoing clip's start
    // level stays as captured: each fader position is then an absolute level.
    if (!manualCrossfadeApplies(type()))
        m_startLevelCaptured = false;
    // The input is progress from 0 to 1, from the time line or the crossfade fader; the curve
    // turns it into a level. fadeInVal keeps that level because stop() and stopAll() begin their
    // fade-out from it.
    const double level = FadeCurve::apply(val, m_fadeInCurve);
    fadeInVal = level;
    showBar(m_progressInBar, roundHalfAway(level * 100.0));
    emit fadeInValueChanged(level);
}

void Track::manualFadeOut(double val)
{
    // The level falls from the start level to 0 along the active curve. With a curve value of 0.25
    // and a start level of 0.8 it is 0.75 * 0.8 = 0.6, and the bar shows 60. Results outside 0 to
    // 1 are limited below.
    double level = (1.0 - FadeCurve::apply(val, m_activeFadeOutCurve)) * m_fadeOutStartLevel;
    if (level < 0) {
        level = 0;
        m_progressOutBar->setValue(0);
        m_progressOutBar->hide();
    } else if (level > 1) {
        level = 1;
        m_progressOutBar->setValue(100);
        m_progressOutBar->hide();
    } else {
        showBar(m_progressOutBar, roundHalfAway(level * 100.0));
    }
    m_fadeOutVal = level;
    // During stopAll() the player is given the fade time itself, so this time line only moves the
    // bar and sends no levels.
    if (!m_stopAllFade)
        emit fadeOutValueChanged(level);
    // At either end of the travel the captured level is released, so the next move captures a
    // fresh one.
    if (val <= 0 || val >= 1)
        m_startLevelCaptured = false;
}

void Track::forgetFadeOutStartLevel()
{
    m_startLevelCaptured = false;
}

void Track::resetFadeOutStartLevel()
{
    // Captures once per move. For a clip at 0.6, a fader halfway gives 0.3; capturing again at
    // that point would make the same position give 0.15.
    if (m_startLevelCaptured)
        return;
    double level = m_fadeOutVal;
    if (PlayerAudio *audio = audioPlayerOf(m_player))
        level = audio->currentFadeLevel();
    // Written as a negation so that a value that is not a number also becomes 0; a test for level
    // <= 0 would let it through.
    if (!(level > 0))
        level = 0;
    m_fadeOutStartLevel = std::min(level, 1.0);
    m_startLevelCaptured = true;
}

void Track::onDelayInFinished()
{
    qCDebug(lcPerf) << "[Track] Delay-in finished for track" << m_index << ", starting fade-in";
    if (m_fadeInTimeLine && m_fadeInTimeLine->duration() > 0)
        m_fadeInTimeLine->start();
}

void Track::onDelayOutFinished()
{
    qCDebug(lcPerf) << "[Track] Delay-out finished for track" << m_index << ", starting fade-out";
    if (!m_fadeOutTimeLine)
        return;
    // The flag marks a delay armed by play(), whose fade begins at full level and cuts straight to
    // 0 when it has no duration. With the flag clear the start level stays as it was set before,
    // and a zero duration does nothing.
    if (m_startLevelResetPending) {
        m_startLevelResetPending = false;
        m_fadeOutStartLevel = 1.0;
        if (m_fadeOutTimeLine->duration() <= 0) {
            emit fadeOutValueChanged(0.0);
            return;
        }
    } else if (m_fadeOutTimeLine->duration() <= 0) {
        return;
    }
    // Rewinds before starting, so the fade covers its whole length wherever the time line stood.
    m_fadeOutTimeLine->stop();
    m_fadeOutTimeLine->setCurrentTime(0);
    m_fadeOutTimeLine->start();
}

void Track::onFadeOutCompleted()
{
    if (m_fadeOutTimeLine && m_fadeOutTimeLine->isRunning()) {
        // Keeps the time line's own signals from reaching manualFadeOut() and onFadeOutFinished()
        // while it is stopped, because the player has already completed the fade.
        const QSignalBlocker blocker(m_fadeOutTimeLine.data());
        m_fadeOutTimeLine->stop();
        qCDebug(lcPerf) << "[Track] Fade-out timeline stopped by fadeOutCompleted signal";
    }
}

void Track::onFadeInFinished()
{
    m_progressInBar->hide();
    qCDebug(lcPerf) << "[Track] Fade-in finished, hiding progress bar";
}

void Track::onFadeOutFinished()
{
    m_progressOutBar->hide();
    // Lets the next ordinary fade-out send its levels to the player again.
    m_stopAllFade = false;
    qCDebug(lcPerf) << "[Track] Fade-out finished, hiding progress bar";
}

void Track::stop(double timeOut, double delayOut)
{
    if (!m_player)
        return;
    timeOut = FadeTime::held(timeOut);
    delayOut = FadeTime::held(delayOut);
    // The clip being stopped is the one play() started last, so its own fade-out curve applies.
    m_activeFadeOutCurve = m_fadeOutCurve;
    m_startLevelCaptured = false;
    qCDebug(lcPerf) << "[Track::stop] Track" << m_index << "timeout:" << timeOut
                    << "ms, delayOut:" << delayOut << "ms";
    // No time and no delay means the clip's own values: after a clip with timeout 2000 and
    // delayout 500, stop(0, 0) behaves as stop(2000, 500). Giving only one of them keeps the
    // call's values, so stop(0, 500) fades in 10 ms after the delay on tracks other than
    // automation.
    if (timeOut <= 0 && delayOut <= 0) {
        timeOut = m_storedTimeOut;
        delayOut = m_storedDelayOut;
    }

    // An automation player gets the fade time in its stop() call and the track's time line is not
    // used. A delayed stop has a timer of its own and goes to the player held at this moment; if
    // that player is deleted meanwhile, nothing is called.
    if (type() & kAutomation) {
        if (timeOut < 0)
            timeOut = 0;
        if (delayOut > 0) {
            const int ms = FadeTime::timerMs(delayOut);
            auto *timer = new TrackDelayTimer(this, m_clock);
            const QPointer<Player> player = m_player;
            connect(timer, &TrackDelayTimer::timeout, this, [player, timeOut, timer]() {
                if (player)
                    player->stop(timeOut);
                // Deferred because the timer is still emitting the signal that runs this code.
                timer->deleteLater();
            });
            timer->start(ms);
            qCDebug(lcPerf) << "[Track::stop] Automation delay-out armed:" << ms << "ms"
                            << "fadeOut:" << timeOut;
            return;
        }
        m_player->stop(timeOut);
        qCDebug(lcPerf) << "[Track::stop] Automation stop sent"
                        << "fadeOut:" << timeOut;
        return;
    }

    if (timeOut <= 0)
        timeOut = 10;
    timeOut = std::max(timeOut, 10.0);
    if (delayOut < 0)
        delayOut = 0;

    // A clip stopped while it waits for or runs its fade-in leaves from the
    // level it has reached, not from full level.
    if ((m_fadeInTimeLine && m_fadeInTimeLine->isRunning())
        || (m_delayInTimer && m_delayInTimer->isActive())) {
        m_fadeInTimeLine->stop();
        m_delayInTimer->stop();
        m_progressInBar->hide();
        // A fade-in caught at 0.4 leaves from 0.4 and takes the full fade time. During the delay
        // fadeInVal is still the 0 set by play(), so the fade-out then starts from silence.
        m_fadeOutStartLevel = std::clamp(fadeInVal, 0.0, 1.0);
    }

    if (m_fadeOutTimeLine->isRunning())
        m_fadeOutTimeLine->stop();
    if (m_delayOutTimer->isActive())
        m_delayOutTimer->stop();

    const int ms = FadeTime::timerMs(timeOut);
    m_fadeOutTimeLine->setDuration(ms);
    // Hidden for now; manualFadeOut() shows the bar once the level is between 1 and 99 percent.
    m_progressOutBar->setValue(100);
    m_progressOutBar->hide();
    qCDebug(lcPerf) << "[Track::stop] Fade-out configured:" << ms << "ms";

    // With a delay, onDelayOutFinished() starts the time line with the duration just set.
    if (delayOut > 0) {
        const int delayMs = FadeTime::timerMs(delayOut);
        m_delayOutTimer->start(delayMs);
        qCDebug(lcPerf) << "[Track::stop] Delay-out timer started:" << delayMs << "ms";
    } else {
        m_fadeOutTimeLine->start();
        qCDebug(lcPerf) << "[Track::stop] Fade-out started";
    }
}

void Track::stopClipRow(int clipRow, double timeOut, double delayOut)
{
    if (!m_player)
        return;
    timeOut = FadeTime::held(timeOut);
    delayOut = FadeTime::held(delayOut);
    if (PlayerAudio *audio = audioPlayerOf(m_player)) {
        if (manualCrossfadeApplies(type())) {
            // The clip this manual GO just started stays out of the fade.
            int spare = -1;
            // Spares a channel only if this same GO started it, another row is being stopped and
            // the channel still plays the recorded row. If the GO started row 5, stopping row 4
            // spares that channel while stopping row 5 does not. Otherwise the value stays -1,
            // meaning no channel.
            if (m_crossfadeIncomingGo == MasterTrack::goRequestCount() && clipRow != m_crossfadeIncomingRow
                && audio->isChannelPlaying(m_crossfadeIncomingChannel)
                && audio->clipRowOfChannel(m_crossfadeIncomingChannel) == m_crossfadeIncomingRow)
                spare = m_crossfadeIncomingChannel;
            audio->armFadeOutForAllChannels(spare);
            // From here the crossfade fader sets the level, so an automatic fade or a delay that
            // would start one has to end.
            if (m_fadeOutTimeLine->isRunning())
                m_fadeOutTimeLine->stop();
            if (m_delayOutTimer->isActive())
                m_delayOutTimer->stop();
            qCDebug(lcPerf) << "[Track::stopClipRow] Manual crossfade armed row" << clipRow
                            << "on track" << m_index << "for all active A/B channels";
            return;
        }
        // A stop for a row that is not playing is dropped, so it cannot fade out another clip on
        // the track. Video players are the exception and go on to the general stop. They are
        // recognised by class name, which needs no knowledge of their type here.
        if (!audio->armFadeOutForRow(clipRow)) {
            if (!audio->inherits("PlayerVideo")) {
                qCDebug(lcPerf) << "[Track::stopClipRow] row" << clipRow << "not playing on track"
                                << m_index << "-> ignore stop";
                return;
            }
            qCDebug(lcPerf) << "[Track::stopClipRow] video track: row" << clipRow
                            << "not matched, but continuing (will stop all channels)";
        }
    }
    // The light player takes the row and both times itself, so the track's fade-out time line is
    // not started.
    if (auto *light = dynamic_cast<TrackLightPlayer *>(m_player.data())) {
        light->stopRow(clipRow, timeOut, delayOut);
        return;
    }
    stop(timeOut, delayOut);
}

void Track::stopAll(double timeOut, double delayOut)
{
    if (!m_player)
        return;
    timeOut = FadeTime::held(timeOut);
    delayOut = FadeTime::held(delayOut);
    // Log messages count tracks from 1, while m_index counts from 0.
    qCDebug(lcPerf).noquote() << QStringLiteral("[TRACK] index=%1 stopAll timeout=%2 delay=%3")
                                     .arg(m_index + 1)
                                     .arg(QString::number(timeOut, 'g', QLocale::FloatingPointShortest),
                                          QString::number(delayOut, 'g', QLocale::FloatingPointShortest));
    // Everything in progress ends first, so no pending delay can start a fade after the stop.
    if (m_fadeInTimeLine->isRunning()) {
        m_fadeInTimeLine->stop();
        m_progressInBar->hide();
    }
    if (m_fadeOutTimeLine->isRunning())
        m_fadeOutTimeLine->stop();
    if (m_delayInTimer->isActive())
        m_delayInTimer->stop();
    if (m_delayOutTimer->isActive())
        m_delayOutTimer->stop();

    // The bar falls from the level the fade-in had reached, or from full if that was 0.
    m_fadeOutStartLevel = fadeInVal > 0 ? fadeInVal : 1.0;

    if (timeOut > 0) {
        // Set before the time line starts, so that even its first value is kept from the player,
        // which does the real fade from the call at the end.
        m_stopAllFade = true;
        m_fadeOutTimeLine->setDuration(FadeTime::timerMs(timeOut));
        m_fadeOutTimeLine->setCurrentTime(0);
        m_progressOutBar->setValue(100);
        m_progressOutBar->show();
        m_fadeOutTimeLine->start();
    } else {
        m_stopAllFade = false;
        m_progressOutBar->hide();
        timeOut = 0;
    }

    // Only a light player receives the delay; other players are given the fade time alone.
    if (auto *light = dynamic_cast<TrackLightPlayer *>(m_player.data()))
        light->stopAll(timeOut, delayOut);
    else
        m_player->stopAll(timeOut);
}

void Track::pause(bool pause)
{
    qCDebug(lcPerf).noquote() << QStringLiteral("[TRACK] index=%1 pause=%2")
                                     .arg(m_index + 1)
                                     .arg(pause ? QStringLiteral("true") : QStringLiteral("false"));
    qCDebug(lcPerf).noquote() << QStringLiteral("[PAUSE] Track %1 pause %2")
                                     .arg(m_index + 1)
                                     .arg(pause ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // The time lines pause together with the player, so a fade resumes at the point where the clip
    // does.
    m_fadeInTimeLine->setPaused(pause);
    m_fadeOutTimeLine->setPaused(pause);
    if (m_player)
        m_player->pause(pause);
}

// Freezes the level where it is: the player keeps playing, and delays still waiting are left to
// run.
void Track::stopAutomatiqueFade()
{
    if (m_fadeInTimeLine)
        m_fadeInTimeLine->stop();
    if (m_fadeOutTimeLine)
        m_fadeOutTimeLine->stop();
}

// Both curve setters ignore their argument; play() takes the curves from the clip or the defaults.
void Track::setFadeInCurve(QEasingCurve::Type) {}

void Track::setFadeOutCurve(QEasingCurve::Type) {}
