/*
 * Builds the mixer's master strip and holds the master levels, switches and crossfade routing for
 * the whole program. That state is static, so it can be set and read with or without a strip;
 * s_instance leads the setters to the widgets when there is one. A hand move goes from a widget's
 * signal to the code that stores the value, and light values also go on to TrackLightEngine. A
 * call from outside ends with the widget showing the same value. The meter has its own cycle:
 * wakeMeters starts the timer, updateMasterLevel stops it after enough silence.
 */
#include "tracks/MasterTrack.h"

#include "audio/BassEngine.h"
#include "core/controls/LevelMeter.h"
#include "core/controls/Slider.h"
#include "light/render/TrackLightEngine.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

// These values belong to the class, not to a strip, so a setter called while no strip exists still
// takes effect for whoever reads them.
int MasterTrack::s_crossFadeMask = MasterTrack::DefaultCrossFadeMask;
double MasterTrack::s_audioVolumeMaster = 1.0;
double MasterTrack::s_lightVolumeMaster = 1.0;
bool MasterTrack::s_audioOn = true;
bool MasterTrack::s_lightBlackout = false;
bool MasterTrack::s_crossLink = true;
double MasterTrack::s_manualFadeInProgress = 0.0;
double MasterTrack::s_manualFadeOutProgress = 0.0;
bool MasterTrack::s_manualCrossfadeRunning = false;
bool MasterTrack::s_decisionGuard = false;
quint64 MasterTrack::s_goRequestCounter = 0;
// Both pointers turn null by themselves when the widget is destroyed, so each use has to test them
// first.
QPointer<MasterTrack> MasterTrack::s_instance;
QPointer<QTableWidget> MasterTrack::s_cueTable;

namespace {

// One crossfade routing choice. The texts are untranslated source strings that applyRoutingTexts
// passes to tr(), and mask is a set of track type bits.
struct RoutingItem
{
    const char *shortText;
    const char *toolTip;
    int mask;
};

// The order matters: a row's position is its combo box index, which save() writes as linkType. The
// masks combine by OR: audio 2 and light 68 give 70, and adding video 128 gives 198. The light
// mask 68 contains 4, the type that LightTrack sets.
constexpr RoutingItem kRouting[] = {
    {QT_TRANSLATE_NOOP("MasterTrack", "A+L+V"), QT_TRANSLATE_NOOP("MasterTrack", "Audio + Light + Video"), 198},
    {QT_TRANSLATE_NOOP("MasterTrack", "A"), QT_TRANSLATE_NOOP("MasterTrack", "Audio"), 2},
    {QT_TRANSLATE_NOOP("MasterTrack", "L"), QT_TRANSLATE_NOOP("MasterTrack", "Light"), 68},
    {QT_TRANSLATE_NOOP("MasterTrack", "V"), QT_TRANSLATE_NOOP("MasterTrack", "Video"), 128},
    {QT_TRANSLATE_NOOP("MasterTrack", "A+V"), QT_TRANSLATE_NOOP("MasterTrack", "Audio + Video"), 130},
    {QT_TRANSLATE_NOOP("MasterTrack", "A+L"), QT_TRANSLATE_NOOP("MasterTrack", "Audio + Light"), 70},
    {QT_TRANSLATE_NOOP("MasterTrack", "V+L"), QT_TRANSLATE_NOOP("MasterTrack", "Video + Light"), 196},
};
// Follows the table by itself, but a new row also needs an entry in the constructor's longTexts,
// since applyRoutingTexts fills existing items only.
constexpr int kRoutingCount = int(sizeof(kRouting) / sizeof(kRouting[0]));

} // namespace

// Builds the form, gives the controls their start values and connects them last, so that the start
// values do not run the slots.
MasterTrack::MasterTrack(QWidget *parent) : OrvContainer(parent)
{
    // Set first because setLightVolumeMaster, called further down, reaches the fader through it. A
    // strip made later takes the place of an earlier one.
    s_instance = this;
    setType(16);
    setupForm();

    for (Slider *cross : {m_crossInSlider, m_crossOutSlider}) {
        cross->setRange(0, 1);
        cross->setIsPourcent(true);
        cross->setValue(0);
    }
    m_audioSlider->setIsDb(true);
    m_audioSlider->showVumeter(true);
    m_lightSlider->setRange(0, 255);
    m_lightSlider->setIsPourcent(true);
    m_lightSlider->setValue(1.0);
    // Called directly because the fader's valueChanged is not connected yet; this stores the level
    // and hands it to the light engine if there is one.
    setLightVolumeMaster(1.0);

    // Same order as kRouting. These texts only create the items, as applyRoutingTexts replaces
    // them with the short forms before the strip is shown.
    const QStringList longTexts{tr("Audio+Light+Video"), tr("Audio"), tr("Light"), tr("Video"),
                                tr("Audio+Video"), tr("Audio+Light"), tr("Video+Light")};
    {
        const QSignalBlocker blocker(m_typeComboBox);
        m_typeComboBox->addItems(longTexts);
    }
    m_typeComboBox->setCurrentIndex(0);
    // Replaces the longer caption from setupForm; retranslateUi sets this short one again.
    m_linkButton->setText(tr("L"));
    m_linkButton->setToolTip(tr("Link"));
    applyRoutingTexts();

    setDefaultName();
    setLargeur(300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    applyStripLayout();

    // The fitting depends on whether a fader is vertical, so it is done again whenever one changes
    // its type.
    for (Slider *fader : {m_audioSlider, m_lightSlider, m_crossInSlider, m_crossOutSlider})
        connect(fader, &Slider::sliderTypeChanged, this, [this]() { applyStripLayout(); });
    // Connected before audioMasterChanged because Qt runs slots in the order of connection: a
    // receiver of that signal already finds the new level in s_audioVolumeMaster. The light fader
    // below keeps the same order.
    connect(m_audioSlider, &Slider::valueChanged, this, [](qreal value) { s_audioVolumeMaster = value; });
    connect(m_lightSlider, &Slider::valueChanged, this, &MasterTrack::setLightVolumeMaster);
    connect(m_audioSlider, &Slider::valueChanged, this, &MasterTrack::audioMasterChanged);
    connect(m_lightSlider, &Slider::valueChanged, this, &MasterTrack::lightMasterChanged);
    connect(m_crossInSlider, &Slider::valueChanged, this, &MasterTrack::setCrossFadeIn);
    connect(m_crossOutSlider, &Slider::valueChanged, this, &MasterTrack::setCrossFadeOut);
    connect(m_typeComboBox, &QComboBox::currentIndexChanged, this, &MasterTrack::setCrossFadeType);
    connect(m_linkButton, &QPushButton::toggled, this, &MasterTrack::setCrossLink);
    connect(m_onButton, &QPushButton::toggled, this, &MasterTrack::setAudioOn);
    connect(m_blackoutButton, &QPushButton::toggled, this, &MasterTrack::setLightOn);

    m_meterTimer = new QTimer(this);
    m_meterTimer->setObjectName(QStringLiteral("meterTimer"));
    // About 60 readings a second. The timer is not started here but by wakeMeters, so a silent
    // strip costs nothing.
    m_meterTimer->setInterval(16);
    connect(m_meterTimer, &QTimer::timeout, this, &MasterTrack::updateMasterLevel);
}

MasterTrack::~MasterTrack() = default;

// Creates the widgets and nests their layouts without connecting anything. It must run once,
// before any code that uses the member widgets.
void MasterTrack::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MasterTrack"));
    resize(318, 474);
    setMinimumSize(2, 0);
    setBaseSize(237, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Takes the audio, light and crossfade columns in that order; applyStripLayout addresses them
    // by index 0 to 2.
    m_horizontalLayout4 = new QHBoxLayout(this);
    m_horizontalLayout4->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_horizontalLayout4->setSpacing(4);

    // Shared settings of the four faders. Each column sets its own properties after the call, so
    // those win over the ones given here.
    auto makeFader = [this](const char *name) {
        auto *fader = new Slider(this);
        fader->setObjectName(QLatin1String(name));
        fader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        fader->setProperty("ValueAble", true);
        fader->setProperty("AutomAble", true);
        fader->setProperty("ReadAble", true);
        fader->setProperty("VisibleOn", false);
        fader->setProperty("VisibleName", false);
        return fader;
    };
    auto makeButton = [this](const char *name, bool checked) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        // Must come before setChecked, which has no effect on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(checked);
        return button;
    };

    // Audio column.
    m_verticalLayout = new QVBoxLayout();
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_onButton = makeButton("onButton", true);
    m_onButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_verticalLayout->addWidget(m_onButton);
    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(0);
    m_horizontalLayout->addItem(new QSpacerItem(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_audioSlider = makeFader("audioSlider");
    m_audioSlider->setProperty("isDb", true);
    m_audioSlider->setProperty("isPourcent", false);
    m_audioSlider->setMinimumSize(20, 0);
    m_horizontalLayout->addWidget(m_audioSlider);
    m_horizontalLayout->addItem(new QSpacerItem(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_horizontalLayout);
    m_horizontalLayout4->addLayout(m_verticalLayout);

    // Light column.
    m_verticalLayout2 = new QVBoxLayout();
    m_verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    m_verticalLayout2->setSpacing(0);
    m_blackoutButton = makeButton("blackoutButton", false);
    m_verticalLayout2->addWidget(m_blackoutButton);
    m_horizontalLayout2 = new QHBoxLayout();
    m_horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_horizontalLayout2->setSpacing(0);
    m_lightSlider = makeFader("lightSlider");
    m_lightSlider->setProperty("on", true);
    m_lightSlider->setProperty("VisibleVu", false);
    m_horizontalLayout2->addWidget(m_lightSlider);
    m_verticalLayout2->addLayout(m_horizontalLayout2);
    m_horizontalLayout4->addLayout(m_verticalLayout2);

    // Crossfade column.
    m_verticalLayout3 = new QVBoxLayout();
    m_verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    m_verticalLayout3->setSpacing(0);
    m_linkButton = makeButton("linkButton", true);
    m_linkButton->setMinimumSize(10, 0);
    m_verticalLayout3->addWidget(m_linkButton);
    m_typeComboBox = new QComboBox(this);
    m_typeComboBox->setObjectName(QStringLiteral("typeComboBox"));
    m_typeComboBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_typeComboBox->setMinimumSize(10, 0);
    m_verticalLayout3->addWidget(m_typeComboBox);
    m_horizontalLayout3 = new QHBoxLayout();
    m_horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_horizontalLayout3->setSpacing(0);
    m_horizontalLayout3->setSizeConstraint(QLayout::SetMinimumSize);
    m_horizontalLayout3->addItem(new QSpacerItem(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_crossInSlider = makeFader("crossInSlider");
    m_crossOutSlider = makeFader("crossOutSlider");
    for (Slider *cross : {m_crossInSlider, m_crossOutSlider}) {
        cross->setProperty("VisibleVu", false);
        cross->setProperty("VisibleSpin", false);
        cross->setMinimumSize(24, 10);
        m_horizontalLayout3->addWidget(cross);
    }
    m_horizontalLayout3->addItem(new QSpacerItem(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_verticalLayout3->addLayout(m_horizontalLayout3);
    m_horizontalLayout4->addLayout(m_verticalLayout3);

    setWindowTitle(tr("Frame"));
    setAccessibleName(tr("MasterTrack"));
    m_onButton->setText(tr("On"));
    m_onButton->setToolTip(tr("Master Audio On"));
    m_onButton->setAccessibleName(tr("on"));
    m_audioSlider->setAccessibleName(tr("masterAudio"));
    m_blackoutButton->setText(tr("B.O"));
    m_blackoutButton->setToolTip(tr("Master Black Out"));
    m_blackoutButton->setAccessibleName(tr("blackout"));
    m_lightSlider->setAccessibleName(tr("masterLight"));
    m_linkButton->setText(tr("Link"));
    m_linkButton->setAccessibleName(tr("link"));
    m_typeComboBox->setAccessibleName(tr("linkOption"));
    m_crossInSlider->setAccessibleName(tr("crossIn"));
    m_crossOutSlider->setAccessibleName(tr("crossOut"));
}

// Translates the routing table into the combo box. Stops at the shorter of table and box, and
// changes texts in place, so the selected index and the mask stay as they are.
void MasterTrack::applyRoutingTexts()
{
    for (int i = 0; i < kRoutingCount && i < m_typeComboBox->count(); ++i) {
        m_typeComboBox->setItemText(i, tr(kRouting[i].shortText));
        m_typeComboBox->setItemData(i, tr(kRouting[i].toolTip), Qt::ToolTipRole);
    }
    m_typeComboBox->setToolTip(tr("Crossfade routing"));
}

// Fits the columns to the current fader types. It sets fixed values instead of adjusting old ones,
// so it can run again after every type change with the same result.
void MasterTrack::applyStripLayout()
{
    if (!m_horizontalLayout4)
        return;
    // Keeps the three columns and drops anything behind them. takeAt gives up ownership, so the
    // item has to be deleted here.
    while (m_horizontalLayout4->count() > 3)
        delete m_horizontalLayout4->takeAt(m_horizontalLayout4->count() - 1);
    m_horizontalLayout4->setContentsMargins(4, 4, 4, 4);
    m_horizontalLayout4->setSpacing(4);
    // Only the audio column takes up spare width; light and crossfade stay narrow.
    m_horizontalLayout4->setStretch(0, 1);
    m_horizontalLayout4->setStretch(1, 0);
    m_horizontalLayout4->setStretch(2, 0);
    for (QHBoxLayout *l : {m_horizontalLayout, m_horizontalLayout2, m_horizontalLayout3})
        l->setSpacing(0);

    for (QWidget *w : {static_cast<QWidget *>(m_onButton), static_cast<QWidget *>(m_blackoutButton),
                       static_cast<QWidget *>(m_linkButton), static_cast<QWidget *>(m_typeComboBox)}) {
        w->setMinimumWidth(0);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_typeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_typeComboBox->setMinimumContentsLength(1);

    // Sizes one vertical fader and the row it sits in; other fader types are left alone. A wide
    // fader starts at 36 pixels and may grow without limit, a narrow one stays between 24 and 36.
    auto fit = [](Slider *fader, QHBoxLayout *layout, bool wide) {
        if (!fader || !layout || fader->sliderType() != Slider::Vertical)
            return;
        auto size = [wide](QWidget *w) {
            if (wide) {
                w->setMinimumWidth(36);
                w->setMaximumWidth(QWIDGETSIZE_MAX);
                w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            } else {
                w->setMinimumWidth(24);
                w->setMaximumWidth(36);
                w->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
            }
            w->setMinimumHeight(160);
        };
        size(fader);
        // The inner parts are found by object name. If a name does not match, that part simply
        // keeps its own size.
        if (auto *inner = fader->findChild<QWidget *>(QStringLiteral("m_Slider")))
            size(inner);
        if (auto *inner = fader->findChild<QLayout *>(QStringLiteral("VSliderLayout"))) {
            inner->setSpacing(0);
            for (int i = 0; i < inner->count(); ++i) {
                if (QSpacerItem *spacer = inner->itemAt(i)->spacerItem())
                    spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            }
            // Changing a spacer's size does not tell the layout, which would go on using its
            // cached sizes; the outer row is invalidated below for the same reason.
            inner->invalidate();
        }
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            // Stretches only the item of this fader, so the two calls for the crossfade row leave
            // both faders with an equal share.
            if (item->widget() == fader)
                layout->setStretch(i, 1);
            else if (QSpacerItem *spacer = item->spacerItem())
                spacer->changeSize(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        }
        layout->invalidate();
    };
    fit(m_audioSlider, m_horizontalLayout, true);
    fit(m_lightSlider, m_horizontalLayout2, false);
    fit(m_crossInSlider, m_horizontalLayout3, false);
    fit(m_crossOutSlider, m_horizontalLayout3, false);
}

// Index 0 and any index outside the table, such as the -1 of a combo box without a selection, give
// the default mask.
int MasterTrack::maskForRoutingIndex(int index)
{
    if (index >= 1 && index < kRoutingCount)
        return kRouting[index].mask;
    return DefaultCrossFadeMask;
}

MasterTrack *MasterTrack::instance()
{
    return s_instance.data();
}

QTableWidget *MasterTrack::cueTable()
{
    return s_cueTable.data();
}

// Keeps a guarded pointer only; the table stays owned by its creator, and cueTable() returns null
// once it is gone.
void MasterTrack::setCueTable(QTableWidget *table)
{
    s_cueTable = table;
}

void MasterTrack::setManualCrossfadeRunning(bool running)
{
    s_manualCrossfadeRunning = running;
}

// Stores both values as given, without clamping.
void MasterTrack::setManualFadeProgress(double in, double out)
{
    s_manualFadeInProgress = in;
    s_manualFadeOutProgress = out;
}

void MasterTrack::setBassEngine(BassEngine *engine)
{
    // May be null: updateMasterLevel then reads silence.
    m_engine = engine;
}

// A switch set from outside (MIDI, OSC, automation) shows on its button,
// without the button reporting a hand move.
void MasterTrack::showSwitch(QPushButton *MasterTrack::*button, bool on)
{
    // The button comes as a pointer to member, so callers need no strip to name it. After a hand
    // move the button already has the new state and the function returns at once.
    MasterTrack *strip = s_instance.data();
    QPushButton *shown = strip ? strip->*button : nullptr;
    if (!shown || shown->isChecked() == on)
        return;
    // Without the blocker setChecked would emit toggled and enter the calling setter a second
    // time.
    const QSignalBlocker blocker(shown);
    shown->setChecked(on);
}

void MasterTrack::setAudioOn(bool on)
{
    s_audioOn = on;
    showSwitch(&MasterTrack::m_onButton, on);
}

void MasterTrack::setCrossLink(bool link)
{
    s_crossLink = link;
    showSwitch(&MasterTrack::m_linkButton, link);
}

// The argument is the blackout state, not the light state: true makes the stage dark.
void MasterTrack::setLightOn(bool blackout)
{
    s_lightBlackout = blackout;
    showSwitch(&MasterTrack::m_blackoutButton, blackout);
    if (TrackLightEngine *engine = TrackLightEngine::instance())
        engine->setBlackout(blackout);
}

void MasterTrack::setCrossFadeType(int index)
{
    s_crossFadeMask = maskForRoutingIndex(index);
}

// Limits the level to 0..1, with NaN giving 0, then lets the fader do the storing, so that players
// hear of a change from outside just as of a hand move.
void MasterTrack::setAudioVolumeMaster(qreal value)
{
    const double x = value > 0 ? std::min(1.0, double(value)) : 0.0;
    MasterTrack *strip = s_instance.data();
    // With no fader to pass the value through, it is stored directly.
    if (!strip || !strip->m_audioSlider) {
        s_audioVolumeMaster = x;
        return;
    }
    // The fader's valueChanged stores the level and tells the players.
    if (!qFuzzyCompare(strip->m_audioSlider->volume() + 1.0, x + 1.0))
        strip->m_audioSlider->setValue(x);
}

void MasterTrack::setLightVolumeMaster(qreal value)
{
    double x = value;
    if (x > 1)
        x = std::min(1.0, x / 255.0);
    else if (!(x > 0))
        x = 0;
    s_lightVolumeMaster = x;
    MasterTrack *strip = s_instance.data();
    // Adding 1.0 to both sides lets qFuzzyCompare work near 0, where its relative test would fail.
    // When the fader itself made the call, the values match and it is not written again.
    if (strip && strip->m_lightSlider
        && !qFuzzyCompare(strip->m_lightSlider->volume() + 1.0, x + 1.0)) {
        // Keeps the fader from calling back into this function; lightMasterChanged is not emitted
        // for this move either.
        const QSignalBlocker blocker(strip->m_lightSlider);
        strip->m_lightSlider->setValue(x);
    }
    if (TrackLightEngine *engine = TrackLightEngine::instance())
        engine->setGrandMaster(x);
}

// Remembers the wanted width, raised to minimumStripWidth() if smaller. It is only a starting
// size, since the maximum is lifted and a layout may widen the strip.
void MasterTrack::setLargeur(int w)
{
    m_largeur = std::max(w, minimumStripWidth());
    setMinimumWidth(minimumStripWidth());
    setMaximumWidth(QWIDGETSIZE_MAX);
    resize(m_largeur, height());
}

void MasterTrack::setDefaultName()
{
    setName(tr("Master"));
}

// Timer slot: shows both channels and counts silent readings in a row. At
// LevelMeter::SettleReadings it settles the meters and stops the timer.
void MasterTrack::updateMasterLevel()
{
    float left = 0.0f;
    float right = 0.0f;
    // No engine or a failed reading counts as silence, so the timer can still come to a stop.
    if (!m_engine || !m_engine->masterLevel(&left, &right)) {
        left = 0.0f;
        right = 0.0f;
    }
    m_audioSlider->setVumeterLevel(left, 0);
    m_audioSlider->setVumeterLevel(right, 1);
    // The exchange stands first so that the wake flag is cleared on every reading, even when sound
    // is present. A fresh wake counts as activity and restarts the count although the levels may
    // still be 0.
    if (std::exchange(m_meterWakeAsked, false) || left != 0.0f || right != 0.0f) {
        m_quietReadings = 0;
        return;
    }
    if (++m_quietReadings < LevelMeter::SettleReadings)
        return;
    m_audioSlider->settleMeters();
    m_meterTimer->stop();
}

// To be called when sound may begin. Resets the silence count, so a timer about to stop runs on,
// and starts it if it was stopped; does nothing without a strip.
void MasterTrack::wakeMeters()
{
    MasterTrack *strip = s_instance.data();
    if (!strip || !strip->m_meterTimer)
        return;
    strip->m_meterWakeAsked = true;
    strip->m_quietReadings = 0;
    if (!strip->m_meterTimer->isActive())
        strip->m_meterTimer->start();
}

// Writes the four values that load() reads back; the ON and blackout switches and the crossfade
// positions are not stored.
QString MasterTrack::save(QJsonObject &object)
{
    m_audioSlider->setIsDb(true);
    m_audioSlider->showVumeter(true);
    m_lightSlider->setRange(0, 255);
    object.insert(QStringLiteral("audioVolume"), m_audioSlider->volume());
    object.insert(QStringLiteral("lightVolume"), m_lightSlider->volume());
    object.insert(QStringLiteral("link"), m_linkButton->isChecked());
    object.insert(QStringLiteral("linkType"), m_typeComboBox->currentIndex());
    return QString();
}

// Sets the widgets and lets their signals update the shared state. A missing key leaves its
// control unchanged and adds a message, while the other keys are still read; an empty result means
// all four were found.
QString MasterTrack::load(const QJsonObject &object)
{
    QString errors;
    if (object.contains(QStringLiteral("audioVolume")))
        m_audioSlider->setValue(object.value(QStringLiteral("audioVolume")).toDouble());
    else
        errors += tr("master audio volume is not defined");
    if (object.contains(QStringLiteral("lightVolume")))
        m_lightSlider->setValue(object.value(QStringLiteral("lightVolume")).toDouble());
    else
        errors += tr("master light value is not defined");
    if (object.contains(QStringLiteral("link")))
        m_linkButton->setChecked(object.value(QStringLiteral("link")).toBool());
    else
        errors += tr("master link is not defined");
    if (object.contains(QStringLiteral("linkType")))
        m_typeComboBox->setCurrentIndex(object.value(QStringLiteral("linkType")).toInt());
    else
        errors += tr("master link type is not defined");
    return errors;
}

// Sets the visible texts again after a language change, without touching levels, switches or the
// chosen routing.
void MasterTrack::retranslateUi()
{
    setWindowTitle(tr("Frame"));
    setAccessibleName(tr("MasterTrack"));
    m_onButton->setText(tr("On"));
    m_onButton->setToolTip(tr("Master Audio On"));
    m_blackoutButton->setText(tr("B.O"));
    m_blackoutButton->setToolTip(tr("Master Black Out"));
    m_linkButton->setText(tr("L"));
    m_linkButton->setToolTip(tr("Link"));
    applyRoutingTexts();
    setName(tr("Master"));
}
