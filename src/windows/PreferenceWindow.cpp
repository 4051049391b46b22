/*
 * Shows the preference tabs and passes a changed control's value straight on to the BassEngine,
 * the video sound cache, the settings or UiPreferences. The pages are built in code on first show,
 * or at once with Build::Now: builders create the controls, retranslatePages fills in the
 * translated texts, then stored values are loaded. Load methods block signals while they fill
 * controls; apply methods run on change signals and go the other way. A null control pointer means
 * that its page does not exist, so the engine and preferences may be set before or after the
 * build.
 */
#include "windows/PreferenceWindow.h"

#include "audio/BassEngine.h"
#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"
#include "core/UiPreferences.h"
#include "core/Utility.h"
#include "core/WindowDialogs.h"
#include "core/controls/FadeCurveIcons.h"
#include "cues/Clip.h"
#include "cues/TableauCue.h"
#include "light/render/LightController.h"
#include "lightwindows/preferences/LightPreferencesWindow.h"
#include "video/VideoAudioExtraction.h"
#include "windows/Ui_PreferenceWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Passed both to the function that makes the icon and to the combo, so an icon is shown at the
// size it was asked for.
const QSize kCurveIconSize(64, 24);

// Settings keys of the curve combos, in their order.
const char *const kCurveKeys[] = {"Fade/audioCurve", "Fade/videoCurve", "Fade/lightCurve", "Fade/automationCurve"};
// Object name prefixes: "audio" gives "audioCurveCombo". One index serves kCurveKeys, kCurveNames,
// kCurveLabels and storedCurve, so a reordering has to touch all four.
const char *const kCurveNames[] = {"audio", "video", "light", "automation"};
// Indexed by the value of FadeDomain: the loops cast their counter to that enum. A new or moved
// enum value needs the same change here and in kDomainLabels.
const char *const kDomainNames[] = {"default", "audio", "video", "light", "automation"};
// Same order as the four values in FadeDefaults. Joined to a domain name it forms an object name
// such as "light_defaultDelayInMs"; the spin box so named still holds seconds.
const char *const kTimeNames[] = {"defaultFadeInMs", "defaultFadeOutMs", "defaultDelayInMs", "defaultDelayOutMs"};

// Shown texts of the pages built in code, in the order of their controls.
const struct
{
    // The macro marks the text for translation in this class's context; tr() looks it up later, in
    // retranslatePages.
    const char *text;
    // Item data of the combo, compared with BassEngine::sampleRate. refreshAudioControls falls
    // back to row 1, now 48000, so moving rows changes that fallback.
    int hz;
} kSampleRates[] = {
    {QT_TRANSLATE_NOOP("PreferenceWindow", "44.1 kHz"), 44100},
    {QT_TRANSLATE_NOOP("PreferenceWindow", "48 kHz"), 48000},
    {QT_TRANSLATE_NOOP("PreferenceWindow", "96 kHz"), 96000},
    {QT_TRANSLATE_NOOP("PreferenceWindow", "192 kHz"), 192000},
};
// The row number is also the item data and goes to setPanLaw unchanged, so swapping two texts
// would make each select the other's law.
const char *const kPanLawTexts[] = {QT_TRANSLATE_NOOP("PreferenceWindow", "Lineaire"),
                                    QT_TRANSLATE_NOOP("PreferenceWindow", "Puissance constante (-3 dB)")};
const char *const kCurveLabels[] = {QT_TRANSLATE_NOOP("PreferenceWindow", "Audio"),
                                    QT_TRANSLATE_NOOP("PreferenceWindow", "Video"),
                                    QT_TRANSLATE_NOOP("PreferenceWindow", "Light"),
                                    QT_TRANSLATE_NOOP("PreferenceWindow", "Automation")};
// Row labels, in the order of kDomainNames.
const char *const kDomainLabels[] = {
    QT_TRANSLATE_NOOP("PreferenceWindow", "Global / default"), QT_TRANSLATE_NOOP("PreferenceWindow", "Audio"),
    QT_TRANSLATE_NOOP("PreferenceWindow", "Video"), QT_TRANSLATE_NOOP("PreferenceWindow", "Lumiere"),
    QT_TRANSLATE_NOOP("PreferenceWindow", "Automation")};
// Repeated in each domain row, in the order of kTimeNames.
const char *const kTimeLabels[] = {
    QT_TRANSLATE_NOOP("PreferenceWindow", "In"), QT_TRANSLATE_NOOP("PreferenceWindow", "Out"),
    QT_TRANSLATE_NOOP("PreferenceWindow", "Delay in"), QT_TRANSLATE_NOOP("PreferenceWindow", "Delay out")};

// Reads the saved curve for the combo at this index, in the order of kCurveKeys. An index outside
// 0 to 2 gives the automation curve.
FadeCurve storedCurve(int index)
{
    switch (index) {
    case 0: return defaultAudioFadeCurve();
    case 1: return defaultVideoFadeCurve();
    case 2: return defaultLightFadeCurve();
    default: return defaultAutomationFadeCurve();
    }
}

// Milliseconds of a seconds spin box, rounded half away from zero.
int spinMs(const QDoubleSpinBox *spin)
{
    // A missing control counts as 0 ms.
    if (!spin)
        return 0;
    // Rounding matters because a decimal such as 1.001 has no exact binary form: times 1000 it can
    // land just under 1001, and a plain cast would then lose a millisecond. The top of the range,
    // 3600 s, gives 3600000 and fits an int.
    const long ms = std::lround(spin->value() * 1000.0);
    return ms < 0 ? 0 : int(ms);
}

// Selects the row by its item data, not its text, so the choice does not depend on the language.
void selectData(QComboBox *combo, const QVariant &data, int fallback)
{
    // findData gives -1 when no row holds the value; the fallback row is then shown instead of an
    // empty combo.
    const int index = combo->findData(data);
    combo->setCurrentIndex(index >= 0 ? index : fallback);
}

// A row of the form whose label gets its text from setRowLabel.
void addLabelledRow(QFormLayout *form, QWidget *field)
{
    // The label takes the field's parent, so the field must be created with its parent first. This
    // also lets rows be added to a form that is not yet inside a layout, as on the wheel page.
    auto *label = new QLabel(field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

// Sets the label of the form row that holds field; nothing when it has none.
void setRowLabel(QWidget *field, const QString &text)
{
    // A null field is skipped; any other must have a parent widget, which is used unchecked on the
    // next step.
    if (!field)
        return;
    // The search goes down through nested layouts, so it also finds the wheel form, which sits
    // inside the group box's vertical layout. A form without this field returns no label and the
    // loop moves on.
    for (QFormLayout *form : field->parentWidget()->findChildren<QFormLayout *>()) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(field))) {
            label->setText(text);
            return;
        }
    }
}

// Deletes every widget and sub-layout the layout holds.
void emptyLayout(QLayout *layout)
{
    // takeAt hands over ownership of the item, so it has to be freed here. Taking index 0 until
    // nothing is left avoids shifting indexes.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        // A sub-layout is its own layout item, so inner and item are the same object and must be
        // deleted once. It is emptied first because deleting a layout does not delete the widgets
        // it arranged.
        if (QLayout *inner = item->layout()) {
            emptyLayout(inner);
            delete inner;
        } else {
            // Widget items and spacers end here; for a widget item the widget itself is already
            // gone.
            delete item;
        }
    }
}

// Exactly one of the kinds that have default fade times.
int fadeDomainOfClipType(int type)
{
    // Light effects share the light defaults. The -1 tells the caller to leave the clip as it is.
    switch (type) {
    case Utility::Audio: return int(FadeDomain::Audio);
    case Utility::Video: return int(FadeDomain::Video);
    case Utility::Light:
    case Utility::LightFx: return int(FadeDomain::Light);
    case Utility::Autom: return int(FadeDomain::Automation);
    default: return -1;
    }
}

} // namespace

// With a Build value other than Now, just the frame from the UI class exists until the window is
// first shown.
PreferenceWindow::PreferenceWindow(QWidget *parent, Build build)
    : OrvWindow(parent)
    , m_ui(std::make_unique<Ui_PreferenceWindow>())
{
    m_ui->setupUi(this);
    if (build == Build::Now)
        ensurePages();
}

// Builds the pages once, then loads the controls and picks the opening tab. Later calls return at
// once, so the show paths can call it freely.
void PreferenceWindow::ensurePages()
{
    if (m_pagesBuilt)
        return;
    // Set before the build, so a show event raised while building cannot start a second one.
    m_pagesBuilt = true;
    buildPages();
    refreshAudioControls();
    loadFadeControls();
    loadInterfaceControls();
    // Has to follow buildPages, because a tab counts as filled by the widgets it holds.
    showFirstFilledPage();
}

// Made before the window shows, so that they show with it.
void PreferenceWindow::setVisible(bool visible)
{
    if (visible)
        ensurePages();
    // The base call comes last, as it may show the window at once.
    OrvWindow::setVisible(visible);
}

// Shown with a parent that holds it.
void PreferenceWindow::showEvent(QShowEvent *event)
{
    // A child widget that appears along with its parent gets a show event without a call to its
    // own setVisible, so the pages must be ensured here too.
    ensurePages();
    OrvWindow::showEvent(event);
}

// Opens the first tab whose page has a direct child widget and passes over tabs that are still
// blank. If none has one, the current tab stays.
void PreferenceWindow::showFirstFilledPage()
{
    QTabWidget *tabs = m_ui->tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        const QWidget *page = tabs->widget(i);
        if (page && !page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
}

// Defined here, where Ui_PreferenceWindow is a complete type, which the unique_ptr needs in order
// to delete it.
PreferenceWindow::~PreferenceWindow() = default;

// The audio controls show BassEngine's static values and so fill even without an engine, but
// applyAudioSettings does nothing until one is set.
void PreferenceWindow::setBassEngine(BassEngine *engine)
{
    m_bassEngine = engine;
    refreshAudioControls();
}

BassEngine *PreferenceWindow::bassEngine() const
{
    return m_bassEngine.data();
}

// No control needs a reload: the table is used when the button for existing clips is pressed.
void PreferenceWindow::setCueTable(TableauCue *table)
{
    m_cueTable = table;
}

TableauCue *PreferenceWindow::cueTable() const
{
    return m_cueTable.data();
}

// Reloads the wheel controls at once; before the pages exist that call returns early and
// ensurePages does the loading.
void PreferenceWindow::setUiPreferences(UiPreferences *preferences)
{
    m_uiPreferences = preferences;
    loadInterfaceControls();
}

UiPreferences *PreferenceWindow::uiPreferences() const
{
    return m_uiPreferences.data();
}

// Retranslation comes last because the builders leave titles, labels and translated item texts
// empty. The two pages added as new tabs, fade and then interface, also get their tab order from
// here.
void PreferenceWindow::buildPages()
{
    buildAudioPage();
    buildFadePage();
    buildLightPage();
    buildInterfacePage();
    retranslatePages();
}

// Fills the Audio tab, which the UI class already made. That page must have no layout at this
// point, since a widget does not accept a second one; clearPages sees to it before a rebuild.
void PreferenceWindow::buildAudioPage()
{
    auto *layout = new QVBoxLayout(m_ui->Audio);
    m_engineBox = new QGroupBox(m_ui->Audio);
    auto *form = new QFormLayout(m_engineBox);

    // The drivers are the audio hosts' own names.
    m_driverCombo = new QComboBox(m_engineBox);
    m_driverCombo->setObjectName(QStringLiteral("driverCombo"));
    const QStringList drivers = BassEngine::driverNames();
    for (int i = 0; i < drivers.size(); ++i)
        m_driverCombo->addItem(drivers.at(i), i);
    addLabelledRow(form, m_driverCombo);

    m_sampleRateCombo = new QComboBox(m_engineBox);
    m_sampleRateCombo->setObjectName(QStringLiteral("sampleRateCombo"));
    for (const auto &rate : kSampleRates)
        m_sampleRateCombo->addItem(QString(), rate.hz);
    addLabelledRow(form, m_sampleRateCombo);

    m_bufferSpin = new QSpinBox(m_engineBox);
    m_bufferSpin->setObjectName(QStringLiteral("bufferSpin"));
    // Milliseconds. A stored size outside this range is shown clamped to it.
    m_bufferSpin->setRange(20, 2000);
    m_bufferSpin->setSingleStep(10);
    addLabelledRow(form, m_bufferSpin);

    m_panLawCombo = new QComboBox(m_engineBox);
    m_panLawCombo->setObjectName(QStringLiteral("panLawCombo"));
    for (int law = 0; law < int(std::size(kPanLawTexts)); ++law)
        m_panLawCombo->addItem(QString(), law);
    addLabelledRow(form, m_panLawCombo);

    // Sound extracted from video files, kept for the next plays.
    m_videoCacheSpin = new QSpinBox(m_engineBox);
    m_videoCacheSpin->setObjectName(QStringLiteral("videoCacheSpin"));
    // Megabytes, from 64 MB up to 1048576 MB, which is 1 TB.
    m_videoCacheSpin->setRange(64, 1024 * 1024);
    m_videoCacheSpin->setSingleStep(256);
    // The limit is held in bytes: 536870912 shows as 512. The value is set before the connection
    // below, so showing it does not write it back.
    m_videoCacheSpin->setValue(int(VideoAudioExtraction::cacheLimitBytes() / (1024 * 1024)));
    addLabelledRow(form, m_videoCacheSpin);
    connect(m_videoCacheSpin, &QSpinBox::valueChanged, this,
            [](int megabytes) { VideoAudioExtraction::setCacheLimitMB(megabytes); });

    layout->addWidget(m_engineBox);
    m_audioNote = new QLabel(m_ui->Audio);
    m_audioNote->setWordWrap(true);
    layout->addWidget(m_audioNote);
    layout->addStretch(1);

    // Connected after the controls are filled. Adding the first item moves a combo from -1 to row
    // 0, and with an engine set the filling of the last combo would otherwise apply row 0 of each
    // list and the 20 ms minimum.
    for (QComboBox *combo : {m_driverCombo, m_sampleRateCombo, m_panLawCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, &PreferenceWindow::applyAudioSettings);
    connect(m_bufferSpin, &QSpinBox::valueChanged, this, &PreferenceWindow::applyAudioSettings);
}

// Builds the curve combos and a grid of times, one row per domain. Any edit on it runs
// applyFadeSettings, which saves the whole page.
void PreferenceWindow::buildFadePage()
{
    // Made without a parent; addTab at the end gives it to the tab widget.
    m_fadePage = new QWidget();
    m_fadePage->setObjectName(QStringLiteral("fadePage"));
    auto *layout = new QVBoxLayout(m_fadePage);

    m_curveBox = new QGroupBox(m_fadePage);
    auto *curveForm = new QFormLayout(m_curveBox);
    for (int i = 0; i < int(m_curveCombos.size()); ++i) {
        auto *combo = new QComboBox(m_curveBox);
        combo->setObjectName(QStringLiteral("%1CurveCombo").arg(QLatin1String(kCurveNames[i])));
        combo->setIconSize(kCurveIconSize);
        // Rows follow the curve numbers, on which retranslatePages relies to set names by row. The
        // data is the curve's text key, the form in which the settings store it.
        for (int curve = 0; curve < FadeCurve::Count; ++curve)
            combo->addItem(Orvalis::Light::fadeCurveIcon(curve, kCurveIconSize), QString(), FadeCurve::toKey(curve));
        addLabelledRow(curveForm, combo);
        // Comes after the items are added, so that filling the combo does not save row 0 as the
        // user's curve.
        connect(combo, &QComboBox::currentIndexChanged, this, &PreferenceWindow::applyFadeSettings);
        m_curveCombos[i] = combo;
    }
    layout->addWidget(m_curveBox);

    m_timesBox = new QGroupBox(m_fadePage);
    auto *timesForm = new QFormLayout(m_timesBox);
    for (int domain = 0; domain < FadeDomainCount; ++domain) {
        auto *row = new QWidget(m_timesBox);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        for (int time = 0; time < FadeTimeCount; ++time) {
            m_timeLabels[domain][time] = new QLabel(row);
            rowLayout->addWidget(m_timeLabels[domain][time]);
            auto *spin = new QDoubleSpinBox(row);
            spin->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kDomainNames[domain]),
                                                            QLatin1String(kTimeNames[time])));
            spin->setRange(0.0, 3600.0);
            // Three decimals of a second are whole milliseconds, so a stored time such as 1234 ms
            // shows as 1.234 and is read back unchanged.
            spin->setDecimals(3);
            spin->setSingleStep(0.1);
            rowLayout->addWidget(spin);
            connect(spin, &QDoubleSpinBox::valueChanged, this, &PreferenceWindow::applyFadeSettings);
            m_timeSpins[domain][time] = spin;
        }
        // The row widget, not a single spin box, is the form's field, so it is kept in m_timeRows
        // for setRowLabel to find the domain's label.
        addLabelledRow(timesForm, row);
        m_timeRows[domain] = row;
    }
    layout->addWidget(m_timesBox);

    m_applyToClipsButton = new QPushButton(m_fadePage);
    m_applyToClipsButton->setObjectName(QStringLiteral("applyToClipsButton"));
    connect(m_applyToClipsButton, &QPushButton::clicked, this,
            &PreferenceWindow::applyFadeDefaultsToExistingClips);
    layout->addWidget(m_applyToClipsButton);

    m_fadeNote = new QLabel(m_fadePage);
    m_fadeNote->setWordWrap(true);
    layout->addWidget(m_fadeNote);
    layout->addStretch(1);

    m_ui->tabWidget->addTab(m_fadePage, QString());
}

// Embeds the light preferences as a child of the Light tab, with no margins, so that they fill it.
// clearPages deletes them with the layout and a rebuild makes a new one.
void PreferenceWindow::buildLightPage()
{
    auto *layout = new QVBoxLayout(m_ui->Light);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lightPreferences = new LightPreferencesWindow(
        Orvalis::Light::LightController::instance()->dmxInterfaceManager(), m_ui->Light);
    m_lightPreferences->setObjectName(QStringLiteral("lightPreferences"));
    layout->addWidget(m_lightPreferences);
}

void PreferenceWindow::buildInterfacePage()
{
    m_interfacePage = new QWidget();
    m_interfacePage->setObjectName(QStringLiteral("interfacePage"));
    auto *layout = new QVBoxLayout(m_interfacePage);

    m_wheelBox = new QGroupBox(m_interfacePage);
    auto *wheelLayout = new QVBoxLayout(m_wheelBox);

    m_wheelProtectCheck = new QCheckBox(m_wheelBox);
    m_wheelProtectCheck->setObjectName(QStringLiteral("wheelProtectCheck"));
    // This value and those of the two spin boxes below are what shows while no UiPreferences
    // object is set.
    m_wheelProtectCheck->setChecked(true);
    wheelLayout->addWidget(m_wheelProtectCheck);

    m_wheelHelp = new QLabel(m_wheelBox);
    m_wheelHelp->setWordWrap(true);
    wheelLayout->addWidget(m_wheelHelp);

    auto *form = new QFormLayout();
    m_wheelSlowSpin = new QDoubleSpinBox(m_wheelBox);
    m_wheelSlowSpin->setObjectName(QStringLiteral("wheelSlowSpin"));
    // The slow factor stops at 1 and the fast one starts there, so slow can never exceed fast.
    m_wheelSlowSpin->setRange(0.001, 1.0);
    m_wheelSlowSpin->setDecimals(3);
    m_wheelSlowSpin->setSingleStep(0.01);
    m_wheelSlowSpin->setValue(0.1);
    addLabelledRow(form, m_wheelSlowSpin);

    m_wheelFastSpin = new QDoubleSpinBox(m_wheelBox);
    m_wheelFastSpin->setObjectName(QStringLiteral("wheelFastSpin"));
    m_wheelFastSpin->setRange(1.0, 100.0);
    m_wheelFastSpin->setDecimals(1);
    m_wheelFastSpin->setSingleStep(1.0);
    m_wheelFastSpin->setValue(10.0);
    addLabelledRow(form, m_wheelFastSpin);
    wheelLayout->addLayout(form);

    layout->addWidget(m_wheelBox);
    layout->addStretch(1);

    // Connected after the starting values are set, so these do not overwrite the user's
    // preferences when the page is rebuilt.
    connect(m_wheelProtectCheck, &QCheckBox::toggled, this, &PreferenceWindow::applyWheelSettings);
    connect(m_wheelSlowSpin, &QDoubleSpinBox::valueChanged, this, &PreferenceWindow::applyWheelSettings);
    connect(m_wheelFastSpin, &QDoubleSpinBox::valueChanged, this, &PreferenceWindow::applyWheelSettings);

    m_ui->tabWidget->addTab(m_interfacePage, QString());
}

// Undoes buildPages so that it can run again. The tabs made in code are deleted; the Audio and
// Light pages belong to the UI class and are just emptied.
void PreferenceWindow::clearPages()
{
    for (QWidget **page : {&m_fadePage, &m_interfacePage}) {
        if (*page) {
            // removeTab takes the page out of the tab bar without deleting it, hence the delete
            // that follows.
            m_ui->tabWidget->removeTab(m_ui->tabWidget->indexOf(*page));
            delete *page;
        }
        *page = nullptr;
    }
    for (QWidget *page : {m_ui->Audio, m_ui->Light}) {
        if (QLayout *layout = page->layout()) {
            emptyLayout(layout);
            // The layout itself must go too, or the builder could not install its new one.
            delete layout;
        }
    }
    // The widgets behind these pointers are deleted by now. Other methods test them for null to
    // see whether a page exists, so a control added to a builder needs its reset here.
    m_lightPreferences = nullptr;
    m_engineBox = nullptr;
    m_audioNote = nullptr;
    m_driverCombo = nullptr;
    m_sampleRateCombo = nullptr;
    m_bufferSpin = nullptr;
    m_panLawCombo = nullptr;
    m_videoCacheSpin = nullptr;
    m_curveBox = nullptr;
    m_timesBox = nullptr;
    m_fadeNote = nullptr;
    m_curveCombos.fill(nullptr);
    for (auto &row : m_timeSpins)
        row.fill(nullptr);
    for (auto &row : m_timeLabels)
        row.fill(nullptr);
    m_timeRows.fill(nullptr);
    m_applyToClipsButton = nullptr;
    m_wheelBox = nullptr;
    m_wheelHelp = nullptr;
    m_wheelProtectCheck = nullptr;
    m_wheelSlowSpin = nullptr;
    m_wheelFastSpin = nullptr;
}

// Sets the translated texts without replacing a control, so it serves both a fresh build and a
// language switch. Pages that do not exist are skipped by testing one widget of each.
void PreferenceWindow::retranslatePages()
{
    QTabWidget *tabs = m_ui->tabWidget;
    if (m_engineBox) {
        m_engineBox->setTitle(tr("Moteur audio"));
        setRowLabel(m_driverCombo, tr("Driver"));
        // Item texts change while row and item data stay, so the selection holds and
        // currentIndexChanged does not fire.
        for (int i = 0; i < int(std::size(kSampleRates)); ++i)
            m_sampleRateCombo->setItemText(i, tr(kSampleRates[i].text));
        setRowLabel(m_sampleRateCombo, tr("Frequence d'echantillonnage"));
        m_bufferSpin->setSuffix(tr(" ms"));
        setRowLabel(m_bufferSpin, tr("Taille buffer audio"));
        for (int i = 0; i < int(std::size(kPanLawTexts)); ++i)
            m_panLawCombo->setItemText(i, tr(kPanLawTexts[i]));
        setRowLabel(m_panLawCombo, tr("Loi de pan"));
        m_videoCacheSpin->setSuffix(tr(" Mo"));
        setRowLabel(m_videoCacheSpin, tr("Cache du son des videos"));
        m_audioNote->setText(
            tr("Les changements sont enregistres dans les preferences utilisateur et appliques au moteur audio."));
    }
    if (m_fadePage) {
        m_curveBox->setTitle(tr("Courbes de fondu (Fade curves)"));
        for (int i = 0; i < int(m_curveCombos.size()); ++i) {
            for (int curve = 0; curve < FadeCurve::Count; ++curve)
                m_curveCombos[i]->setItemText(curve, FadeCurve::displayName(curve));
            setRowLabel(m_curveCombos[i], tr(kCurveLabels[i]));
        }
        m_timesBox->setTitle(tr("Temps par defaut des clips"));
        for (int domain = 0; domain < FadeDomainCount; ++domain) {
            for (int time = 0; time < FadeTimeCount; ++time) {
                m_timeLabels[domain][time]->setText(tr(kTimeLabels[time]));
                m_timeSpins[domain][time]->setSuffix(tr(" s"));
            }
            setRowLabel(m_timeRows[domain], tr(kDomainLabels[domain]));
        }
        m_applyToClipsButton->setText(tr("Appliquer aux clips existants"));
        m_fadeNote->setText(tr("Les temps sont affiches en secondes dans l'interface, stockes en millisecondes "
                               "dans les preferences, et utilises uniquement pour les nouveaux clips sauf "
                               "action explicite."));
        tabs->setTabText(tabs->indexOf(m_fadePage), tr("Fade"));
    }
    if (m_interfacePage) {
        m_wheelBox->setTitle(tr("Molette de la souris"));
        m_wheelProtectCheck->setText(tr("Protéger les réglages à la molette"));
        m_wheelHelp->setText(tr("Molette seule : aucune modification\n"
                                "Shift + molette : réglage lent et précis\n"
                                "Ctrl + molette : réglage normal\n"
                                "Ctrl + Shift + molette : réglage accéléré\n"
                                "\n"
                                "Le défilement des listes, tableaux et zones de navigation reste possible."));
        m_wheelSlowSpin->setToolTip(tr("Multiplicateur appliqué en mode lent (Shift)"));
        setRowLabel(m_wheelSlowSpin, tr("Multiplicateur lent"));
        m_wheelFastSpin->setToolTip(tr("Multiplicateur appliqué en mode rapide (Ctrl+Shift)"));
        setRowLabel(m_wheelFastSpin, tr("Multiplicateur rapide"));
        tabs->setTabText(tabs->indexOf(m_interfacePage), tr("Interface"));
    }
}

// Rebuilds the pages from scratch and reloads their values, unlike changeEvent, which keeps the
// controls. Before the first build just the UI class's own texts are updated.
void PreferenceWindow::retranslateUi()
{
    // Read before clearPages, because removing tabs can change the current one.
    const int current = m_ui->tabWidget->currentIndex();
    m_ui->retranslateUi(this);
    if (!m_pagesBuilt)
        return;
    clearPages();
    buildPages();
    refreshAudioControls();
    loadFadeControls();
    loadInterfaceControls();
    // The tabs return in the same order, so the old index fits again. It is clamped to the tabs
    // present: -1, for no current tab, becomes 0.
    m_ui->tabWidget->setCurrentIndex(std::max(0, std::min(current, m_ui->tabWidget->count() - 1)));
}

// A language switch relabels the pages in place: their controls and values stay.
void PreferenceWindow::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::LanguageChange) {
        OrvWindow::changeEvent(event);
        return;
    }
    // Calls QWidget directly, so OrvWindow's own handler does not run for a language change; its
    // other events go to it above.
    QWidget::changeEvent(event);
    m_ui->retranslateUi(this);
    // Harmless before the first build, as it finds no page to label.
    retranslatePages();
}

// Copies the engine's static settings into the controls. Runs after a build and when an engine is
// set.
void PreferenceWindow::refreshAudioControls()
{
    if (!m_driverCombo || !m_sampleRateCombo || !m_bufferSpin || !m_panLawCombo)
        return;
    // Without the blockers, the first control set would run applyAudioSettings while the others
    // still held old values, and would send those to the engine.
    const QSignalBlocker driverBlock(m_driverCombo);
    const QSignalBlocker rateBlock(m_sampleRateCombo);
    const QSignalBlocker bufferBlock(m_bufferSpin);
    const QSignalBlocker panBlock(m_panLawCombo);
    selectData(m_driverCombo, BassEngine::driverType, 0);
    // A rate missing from the list, such as 88200, shows as row 1, 48 kHz; an unknown pan law
    // below shows as constant power.
    selectData(m_sampleRateCombo, BassEngine::sampleRate, 1);
    m_bufferSpin->setValue(BassEngine::bufferSizeMs);
    selectData(m_panLawCombo, BassEngine::panLaw, 1);
}

// Slot for the driver, rate, buffer and pan controls. It compares each of them with the engine's
// current value, passes on the differences and then restarts the devices if that is needed.
void PreferenceWindow::applyAudioSettings()
{
    if (!m_driverCombo || !m_sampleRateCombo || !m_bufferSpin || !m_panLawCombo || !m_bassEngine)
        return;
    const int driver = m_driverCombo->currentData().toInt();
    const int rate = m_sampleRateCombo->currentData().toInt();
    const int bufferMs = m_bufferSpin->value();
    const int panLaw = m_panLawCombo->currentData().toInt();

    // Worked out before the setters below run, so that the later choice of restart still compares
    // with the old values.
    const bool rateChanged = rate != BassEngine::sampleRate;
    const bool bufferChanged = bufferMs != BassEngine::bufferSizeMs;
    const bool driverChanged = driver != BassEngine::driverType;

    // Rate and buffer go in ahead of the driver switch, so its re-initialisation comes after the
    // new values. From 48000 to 96000 with the same driver, this sets the rate and initAllDevices
    // follows.
    if (rateChanged)
        m_bassEngine->setFrequencyValue(rate);
    if (bufferChanged)
        m_bassEngine->setAudioBufferSize(bufferMs);
    if (panLaw != BassEngine::panLaw)
        m_bassEngine->setPanLaw(panLaw);
    if (driverChanged) {
        // Re-initialises the devices itself.
        m_bassEngine->switchAudioDriver(driver);
        return;
    }
    // A new rate or buffer size re-initialises the devices. A change of pan law alone does not,
    // and just retries devices that were lost.
    if (rateChanged || bufferChanged)
        m_bassEngine->initAllDevices();
    else
        m_bassEngine->retryLostDevices();
}

// Shows the stored curves and times. The first combo stands for the whole page: null means it is
// not built.
void PreferenceWindow::loadFadeControls()
{
    if (!m_curveCombos[0])
        return;
    for (int i = 0; i < int(m_curveCombos.size()); ++i) {
        QComboBox *combo = m_curveCombos[i];
        if (!combo)
            continue;
        const int index = combo->findData(FadeCurve::toKey(storedCurve(i)));
        // A curve key with no row leaves the combo as it was.
        if (index < 0)
            continue;
        // applyFadeSettings saves the whole page, so a signal from the first control loaded would
        // store the still unloaded ones, such as times of 0, over the user's values.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
    for (int domain = 0; domain < FadeDomainCount; ++domain) {
        // The general domain has its own reader; the others go through readFadeDefaults.
        const FadeDefaults values = domain == int(FadeDomain::General)
                                        ? readGeneralFadeDefaults()
                                        : readFadeDefaults(FadeDomain(domain));
        const int ms[FadeTimeCount] = {values.fadeInMs, values.fadeOutMs, values.delayInMs, values.delayOutMs};
        for (int time = 0; time < FadeTimeCount; ++time) {
            QDoubleSpinBox *spin = m_timeSpins[domain][time];
            if (!spin)
                continue;
            const QSignalBlocker block(spin);
            // Milliseconds to seconds: 1500 shows as 1.5. spinMs does the reverse.
            spin->setValue(ms[time] / 1000.0);
        }
    }
}

// One change saves all four curves and the times of every domain, which is why the controls must
// be fully loaded before their signals are let through.
void PreferenceWindow::applyFadeSettings()
{
    if (!m_curveCombos[0])
        return;
    {
        QSettings settings;
        for (int i = 0; i < int(m_curveCombos.size()); ++i) {
            const QString key = m_curveCombos[i] ? m_curveCombos[i]->currentData().toString() : QString();
            // An unknown key stores Linear.
            settings.setValue(QLatin1String(kCurveKeys[i]), FadeCurve::toKey(FadeCurve::fromKey(key)));
        }
    }
    for (int domain = 0; domain < FadeDomainCount; ++domain) {
        const auto &spins = m_timeSpins[domain];
        // The spin boxes are passed in the order of kTimeNames, which must match the field order
        // of FadeDefaults.
        writeFadeDefaults(FadeDomain(domain),
                          FadeDefaults{spinMs(spins[0]), spinMs(spins[1]), spinMs(spins[2]), spinMs(spins[3])});
    }
}

// Overwrites the in, out and delay times of the cue table's clips with the defaults of their kind.
// It reads the saved defaults, which match the page because each edit is saved at once.
void PreferenceWindow::applyFadeDefaultsToExistingClips()
{
    const QString title = tr("Preferences");
    if (!m_cueTable) {
        WindowDialogs::ask(this, QMessageBox::Warning, title,
                           tr("Aucune grille de cues n'est disponible pour appliquer les temps par defaut."));
        return;
    }
    int count = 0;
    const auto clips = m_cueTable->allClips();
    for (const QPointer<Clip> &clip : clips) {
        // A QPointer turns null when its clip is deleted, so such entries are skipped.
        if (!clip)
            continue;
        const int domain = fadeDomainOfClipType(clip->type());
        // Kinds without fade defaults are left alone and are not part of the count shown at the
        // end.
        if (domain < 0)
            continue;
        const FadeDefaults values = readFadeDefaults(FadeDomain(domain));
        clip->setIntime(values.fadeInMs);
        clip->setOuttime(values.fadeOutMs);
        clip->setDelayin(values.delayInMs);
        clip->setDelayout(values.delayOutMs);
        ++count;
    }
    WindowDialogs::ask(this, QMessageBox::Information, title,
                       tr("%1 clip(s) mis a jour avec les temps par defaut courants.").arg(count));
}

// Shows the wheel preferences; without a preferences object the controls keep what they show.
void PreferenceWindow::loadInterfaceControls()
{
    if (!m_wheelProtectCheck || !m_uiPreferences)
        return;
    {
        // Without this blocker, a changed check box would run applyWheelSettings, which would
        // write the two spin boxes' old values into the preferences before they are read below.
        const QSignalBlocker block(m_wheelProtectCheck);
        m_wheelProtectCheck->setChecked(m_uiPreferences->requireCtrlForWheelEditing());
    }
    if (m_wheelSlowSpin) {
        const QSignalBlocker block(m_wheelSlowSpin);
        m_wheelSlowSpin->setValue(m_uiPreferences->wheelSlowMultiplier());
    }
    if (m_wheelFastSpin) {
        const QSignalBlocker block(m_wheelFastSpin);
        m_wheelFastSpin->setValue(m_uiPreferences->wheelFastMultiplier());
    }
}

// Slot for the three wheel controls; whichever changed, it writes them all.
void PreferenceWindow::applyWheelSettings()
{
    if (!m_wheelProtectCheck || !m_uiPreferences)
        return;
    m_uiPreferences->setRequireCtrlForWheelEditing(m_wheelProtectCheck->isChecked());
    if (m_wheelSlowSpin)
        m_uiPreferences->setWheelSlowMultiplier(m_wheelSlowSpin->value());
    if (m_wheelFastSpin)
        m_uiPreferences->setWheelFastMultiplier(m_wheelFastSpin->value());
}
