/*
 * Lets the user pick one parameter through four dependent combos and edit its curve, duration and
 * loop settings in a clip cell. Registry descriptors fill the combos level by level; their part
 * keys give currentKey(), while m_currentKey names the curve whose points are written back. Data
 * goes from the clip to the controls in loadFromClip() and back in commitCurrentCurve() and
 * applyUiToClip(). A change of parameter has to commit under the old m_currentKey before that is
 * replaced. m_updating mutes the edit slots during a load, and the engine's signals move the
 * playhead.
 */
#include "automation/AutomationEditorWidget.h"

#include "automation/AutomationCurveEditorWidget.h"
#include "automation/AutomationEditorPrompts.h"
#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "base/Logging.h"
#include "control/AutomationParameter.h"
#include "core/DecimalKeyFilter.h"
#include "cues/ClipAutom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char *Context = "AutomationEditorWidget";

QString text(const char *source)
{
    return automationEditorText(Context, source);
}

// The placeholder's label. Its item carries an empty key, so comboKey() and with it currentKey()
// come back empty while it is shown.
const QString &noneLabel()
{
    static const QString label = QStringLiteral("--");
    return label;
}

// -1, 0 or 1 as texts compare by code units.
int compareTexts(const QString &a, const QString &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

QString volumeWord()
{
    return QCoreApplication::translate("QObject", "Volume");
}

// The curve addresses of the clip that hold at least one point.
QSet<QString> affectedAddresses(const AutomationClip &clip)
{
    QSet<QString> result;
    for (auto it = clip.curvesByOscAddress.cbegin(); it != clip.curvesByOscAddress.cend(); ++it) {
        if (!it->points.isEmpty())
            result.insert(it.key());
    }
    return result;
}

bool hasPointsUnder(const AutomationClip &clip, const QString &key)
{
    const auto found = clip.curvesByOscAddress.constFind(key);
    return found != clip.curvesByOscAddress.constEnd() && !found->points.isEmpty();
}
} // namespace

// Order of m_descriptors: by domain, target, parameter and sub-parameter label, then display path.
// A comparison giving 0 counts as false in the if and falls through to the next field.
bool descriptorCatalogueLess(const AutomationParameterDescriptor &a, const AutomationParameterDescriptor &b)
{
    if (const int c = compareTexts(a.domainLabel, b.domainLabel))
        return c < 0;
    if (const int c = compareTexts(a.targetLabel, b.targetLabel))
        return c < 0;
    // When just one of the two is the volume it goes first, ahead of the alphabet: "Volume" comes
    // before "Gain" in the same target. Two volumes tie here and are told apart by their
    // sub-parameter. The match is on the translated label, not on a key.
    const QString volume = volumeWord();
    const bool aVolume = a.parameterLabel == volume;
    const bool bVolume = b.parameterLabel == volume;
    if (aVolume != bVolume)
        return aVolume;
    if (const int c = compareTexts(a.parameterLabel, b.parameterLabel))
        return c < 0;
    if (const int c = compareTexts(a.subParameterLabel, b.subParameterLabel))
        return c < 0;
    return a.displayPath < b.displayPath;
}

// The plain order for the list of affected curves: the same label chain without the volume's
// privilege, ending on the key so that entries with equal labels still have a fixed order.
bool descriptorPathLess(const AutomationParameterDescriptor &a, const AutomationParameterDescriptor &b)
{
    if (const int c = compareTexts(a.domainLabel, b.domainLabel))
        return c < 0;
    if (const int c = compareTexts(a.targetLabel, b.targetLabel))
        return c < 0;
    if (const int c = compareTexts(a.parameterLabel, b.parameterLabel))
        return c < 0;
    if (const int c = compareTexts(a.subParameterLabel, b.subParameterLabel))
        return c < 0;
    return a.key < b.key;
}

bool levelItemLess(const AutomationLevelItem &a, const AutomationLevelItem &b)
{
    if (const int c = compareTexts(a.label, b.label))
        return c < 0;
    return a.key < b.key;
}

// Reduces descriptors to the distinct entries of one combo level. Many descriptors share a domain
// or target key; the first one met supplies the label and the later ones are skipped. The result
// is sorted by label and then key, so the order of the input decides only which label a repeated
// key gets.
QList<AutomationLevelItem> buildLevelItems(const QList<AutomationParameterDescriptor> &descriptors,
                                           const AutomationDescriptorField &label,
                                           const AutomationDescriptorField &key)
{
    QList<AutomationLevelItem> items;
    QSet<QString> seen;
    for (const AutomationParameterDescriptor &descriptor : descriptors) {
        const QString itemLabel = label(descriptor);
        const QString itemKey = key(descriptor);
        // An entry without a label could not be read, and one without a key would look like the
        // placeholder to comboKey().
        if (itemLabel.isEmpty() || itemKey.isEmpty() || seen.contains(itemKey))
            continue;
        seen.insert(itemKey);
        items.append({itemLabel, itemKey});
    }
    std::sort(items.begin(), items.end(), levelItemLess);
    return items;
}

// Refills one level and selects wantedKey, or the first item when that key is empty or not in the
// list. With no items the combo holds the placeholder alone.
void fillLevelCombo(QComboBox *picker, const QList<AutomationLevelItem> &items, const QString &wantedKey)
{
    if (!picker)
        return;
    // Clearing and adding items change the current index. Unblocked, each change would run
    // onHierarchyChanged() on a half-filled combo.
    picker->blockSignals(true);
    picker->clear();
    if (items.isEmpty()) {
        picker->addItem(noneLabel(), QString());
    } else {
        for (const AutomationLevelItem &item : items)
            picker->addItem(item.label, item.key);
    }
    // The exact, case-sensitive match keeps keys that differ only in case apart. An empty key is
    // not searched for.
    const int wanted = wantedKey.isEmpty() ? -1 : picker->findData(wantedKey, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (wanted >= 0)
        picker->setCurrentIndex(wanted);
    else if (!items.isEmpty())
        picker->setCurrentIndex(0);
    // This lifts the block outright, even one the caller had set before. loadFromClip() therefore
    // depends on m_updating and not on its own block.
    picker->blockSignals(false);
}

void resetLevelCombo(QComboBox *picker)
{
    if (!picker)
        return;
    picker->blockSignals(true);
    picker->clear();
    picker->addItem(noneLabel(), QString());
    picker->setCurrentIndex(0);
    picker->blockSignals(false);
}

// Empty for a missing combo, for one with nothing selected (index -1) and for the placeholder.
QString comboKey(const QComboBox *picker)
{
    if (!picker || picker->currentIndex() < 0)
        return {};
    return picker->currentData(Qt::UserRole).toString();
}

// Reads a number in the user's locale first and then in the C form with commas taken as points.
// *value is written only on success, and a null value just tests the text. Words such as "inf" can
// pass, so callers that need a finite number test for it.
bool parseNumberText(QString text, double *value)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // A group separator is never meant here: "1.250" is 1.25 s, also in a
    // locale that groups thousands with ".".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double result = locale.toDouble(text, &ok);
    // Where "." groups thousands, "1.250" fails above and is read here as 1.25. Where "," groups
    // them, "1,250" fails above, becomes "1.250" and gives 1.25 too.
    if (!ok) {
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        result = text.toDouble(&ok);
    }
    if (!ok)
        return false;
    if (value)
        *value = result;
    return true;
}

AutomationEditorWidget::AutomationEditorWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AutomationEditorWidget"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(6);

    auto *grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    // Addresses of the member pointers, so that the loop can create each widget and store it in
    // its member. The three arrays must keep the same order: domain, target, parameter,
    // sub-parameter.
    QLabel **captions[] = {&m_domainLabel, &m_targetLabel, &m_parameterLabel, &m_subParameterLabel};
    QComboBox **pickers[] = {&m_domainCombo, &m_targetCombo, &m_parameterCombo, &m_subParameterCombo};
    const char *names[] = {"domainCombo", "targetCombo", "parameterCombo", "subParameterCombo"};
    for (int level = 0; level < 4; ++level) {
        *captions[level] = new QLabel(this);
        *pickers[level] = new QComboBox(this);
        (*pickers[level])->setObjectName(QLatin1String(names[level]));
        (*pickers[level])->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->addWidget(*captions[level], 0, level);
        grid->addWidget(*pickers[level], 1, level);
    }
    root->addLayout(grid);

    auto *settings = new QHBoxLayout();
    settings->setContentsMargins(0, 0, 0, 0);
    m_durationLabel = new QLabel(this);
    m_durationSpin = new QDoubleSpinBox(this);
    m_durationSpin->setObjectName(QStringLiteral("durationSpin"));
    m_durationSpin->setDecimals(3);
    // The lower limit keeps a duration read from this box at 0.1 s or more.
    m_durationSpin->setRange(0.1, 99999.0);
    m_durationSpin->setSingleStep(0.5);
    // A typed duration is taken when complete (Return or leaving the box):
    // its first digits would otherwise shorten the clip on the way and move
    // the points beyond them for good.
    m_durationSpin->setKeyboardTracking(false);
    acceptEitherDecimalSeparator(m_durationSpin);
    m_loopCountLabel = new QLabel(this);
    m_loopCountSpin = new QSpinBox(this);
    m_loopCountSpin->setObjectName(QStringLiteral("loopCountSpin"));
    m_loopCountSpin->setRange(0, 9999);
    m_loopCountSpin->setSingleStep(1);
    m_loopEnabledCheck = new QCheckBox(this);
    m_loopEnabledCheck->setObjectName(QStringLiteral("loopEnabledCheck"));
    m_onlyAffectedCheck = new QCheckBox(this);
    m_onlyAffectedCheck->setObjectName(QStringLiteral("onlyAffectedCheck"));
    m_deleteButton = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")), QString(), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setEnabled(false);
    settings->addWidget(m_durationLabel);
    settings->addWidget(m_durationSpin);
    settings->addSpacing(12);
    settings->addWidget(m_loopCountLabel);
    settings->addWidget(m_loopCountSpin);
    settings->addWidget(m_loopEnabledCheck);
    settings->addSpacing(12);
    settings->addWidget(m_onlyAffectedCheck);
    settings->addSpacing(12);
    settings->addWidget(m_deleteButton);
    settings->addStretch();
    root->addLayout(settings);

    m_addPointGroup = new QGroupBox(this);
    auto *addRow = new QHBoxLayout(m_addPointGroup);
    addRow->setContentsMargins(8, 8, 8, 8);
    m_timeLabel = new QLabel(m_addPointGroup);
    m_timeEdit = new QLineEdit(m_addPointGroup);
    m_timeEdit->setObjectName(QStringLiteral("timeEdit"));
    m_valueLabel = new QLabel(m_addPointGroup);
    m_valueSpin = new QDoubleSpinBox(m_addPointGroup);
    m_valueSpin->setObjectName(QStringLiteral("valueSpin"));
    m_valueSpin->setDecimals(3);
    m_valueSpin->setRange(0.0, 1.0);
    m_valueSpin->setSingleStep(0.01);
    acceptEitherDecimalSeparator(m_valueSpin);
    m_addButton = new QPushButton(m_addPointGroup);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    addRow->addWidget(m_timeLabel);
    addRow->addWidget(m_timeEdit, 1);
    addRow->addWidget(m_valueLabel);
    addRow->addWidget(m_valueSpin);
    addRow->addWidget(m_addButton);
    root->addWidget(m_addPointGroup);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->hide();
    root->addWidget(m_emptyLabel);

    m_curveEditor = new AutomationCurveEditorWidget(this);
    root->addWidget(m_curveEditor, 1);

    connect(m_deleteButton, &QPushButton::clicked, this, [this]() {
        if (m_curveEditor)
            m_curveEditor->deleteSelectedPoints();
    });
    connect(m_addButton, &QPushButton::clicked, this, &AutomationEditorWidget::onAddPointClicked);
    connect(m_timeEdit, &QLineEdit::returnPressed, this, &AutomationEditorWidget::onAddPointClicked);
    // Delete is enabled only while points are selected; the button starts disabled because no
    // selection has been reported yet.
    connect(m_curveEditor, &AutomationCurveEditorWidget::multiSelectionChanged, this, [this]() {
        if (m_deleteButton)
            m_deleteButton->setEnabled(!m_curveEditor->selectedPointIndices().isEmpty());
    });
    // All four levels share one slot. It reads the whole hierarchy again, so it does not need to
    // know which combo changed.
    for (QComboBox *picker : {m_domainCombo, m_targetCombo, m_parameterCombo, m_subParameterCombo})
        connect(picker, &QComboBox::currentIndexChanged, this, &AutomationEditorWidget::onHierarchyChanged);
    connect(m_durationSpin, &QDoubleSpinBox::valueChanged, this, &AutomationEditorWidget::onDurationChanged);
    connect(m_loopCountSpin, &QSpinBox::valueChanged, this, &AutomationEditorWidget::onLoopCountChanged);
    connect(m_loopEnabledCheck, &QCheckBox::toggled, this, &AutomationEditorWidget::onLoopEnabledChanged);
    // The filter changes which descriptors are available, so it takes the same path as a new
    // choice: commit, refill, select. The index is ignored there.
    connect(m_onlyAffectedCheck, &QCheckBox::toggled, this, [this]() { onHierarchyChanged(-1); });
    AutomationEngine *engine = AutomationEngine::instance();
    // With this widget as the receiver, Qt drops the connections to the engine when the widget is
    // destroyed.
    connect(engine, &AutomationEngine::playbackPositionChanged, this,
            &AutomationEditorWidget::onAutomationPlaybackPosition);
    connect(engine, &AutomationEngine::clipStopped, this, &AutomationEditorWidget::onAutomationClipStopped);

    // Comes after all the widgets exist, since retranslateUi() uses them without null tests.
    // reloadParameters() then fills the combos and, with no clip set, leaves the curve editor
    // empty.
    retranslateUi();
    reloadParameters();
    updateAddPointControls();
}

AutomationEditorWidget::~AutomationEditorWidget() = default;

void AutomationEditorWidget::setClip(ClipAutom *clip)
{
    m_clip = clip;
    loadFromClip();
}

ClipAutom *AutomationEditorWidget::clip() const
{
    return m_clip.data();
}

// Takes the registry's parameters again and rebuilds the combos. It has to be called when the
// registered parameters change, because m_descriptors is a sorted copy.
void AutomationEditorWidget::reloadParameters()
{
    m_descriptors = AutomationRegistry::instance()->descriptors();
    std::sort(m_descriptors.begin(), m_descriptors.end(), descriptorCatalogueLess);
    // A clip's own parameter wins over what the combos show. Without a clip this is the only
    // refill, since loadFromClip() then leaves the combos alone, and the present choice is kept
    // where it still exists.
    if (m_clip)
        refreshHierarchy(m_clip->automationClip().parameterId);
    else
        refreshHierarchy(currentKey());
    loadFromClip();
}

// The address the combos stand for, or empty when any level has no key. During
// onHierarchyChanged() it is already the new choice while m_currentKey is still the old one.
QString AutomationEditorWidget::currentKey() const
{
    const QString domain = comboKey(m_domainCombo);
    const QString target = comboKey(m_targetCombo);
    const QString parameter = comboKey(m_parameterCombo);
    const QString sub = comboKey(m_subParameterCombo);
    if (domain.isEmpty() || target.isEmpty() || parameter.isEmpty() || sub.isEmpty())
        return {};
    // A registered parameter answers with its own key (an insert's key has
    // more than four parts); an address the clip alone knows with the
    // four-part form.
    for (const AutomationParameterDescriptor &d : m_descriptors) {
        if (d.domainKey == domain && d.targetKey == target && d.parameterKey == parameter
            && d.subParameterKey == sub && !d.key.isEmpty())
            return d.key;
    }
    return QStringLiteral("/%1/%2/%3/%4").arg(domain, target, parameter, sub);
}

// The descriptors the combos may offer. With the filter off these are all the registered ones;
// with it on, only the clip's curves that have points, and none without a clip. Curves whose
// parameter is not registered get a descriptor made from their address, so they can still be
// chosen.
QList<AutomationParameterDescriptor> AutomationEditorWidget::availableDescriptors() const
{
    if (!m_onlyAffectedCheck || !m_onlyAffectedCheck->isChecked())
        return m_descriptors;
    if (!m_clip)
        return {};
    const QSet<QString> affected = affectedAddresses(m_clip->automationClip());
    if (affected.isEmpty())
        return {};
    QHash<QString, AutomationParameterDescriptor> byAddress;
    for (const AutomationParameterDescriptor &d : m_descriptors) {
        if (affected.contains(d.key))
            byAddress.insert(d.key, d);
    }
    for (const QString &address : affected) {
        if (byAddress.contains(address))
            continue;
        // The leading slash would give an empty first piece, so empty parts are skipped:
        // "/a/b/c/d" yields four. An unregistered address with any other number of parts cannot be
        // spread over the four combos and is left out.
        const QStringList pieces = address.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.size() != 4)
            continue;
        AutomationParameterDescriptor d;
        d.domainKey = pieces.at(0);
        d.targetKey = pieces.at(1);
        d.parameterKey = pieces.at(2);
        d.subParameterKey = pieces.at(3);
        // Labels are the address parts with underscores shown as spaces: "main_out" reads "main
        // out". The keys keep the underscore, so the address can be put together again unchanged.
        const auto label = [](QString piece) { return piece.replace(QLatin1Char('_'), QLatin1Char(' ')); };
        d.domainLabel = label(pieces.at(0));
        d.targetLabel = label(pieces.at(1));
        d.parameterLabel = label(pieces.at(2));
        d.subParameterLabel = label(pieces.at(3));
        d.key = QStringLiteral("/%1/%2/%3/%4").arg(d.domainKey, d.targetKey, d.parameterKey, d.subParameterKey);
        d.displayPath = QStringLiteral("%1 / %2 / %3 / %4")
                            .arg(d.domainLabel, d.targetLabel, d.parameterLabel, d.subParameterLabel);
        d.trackIndex = -1;
        byAddress.insert(address, d);
    }
    // A QHash gives its values in no fixed order; sorting keeps the list stable from one call to
    // the next.
    QList<AutomationParameterDescriptor> result = byAddress.values();
    std::sort(result.begin(), result.end(), descriptorPathLess);
    return result;
}

// The available descriptors below the given levels; an empty key leaves its level unfiltered. It
// asks availableDescriptors() anew each time, so it follows the filter box and the clip's present
// curves.
QList<AutomationParameterDescriptor> AutomationEditorWidget::filterDescriptors(const QString &domainKey,
                                                                               const QString &targetKey,
                                                                               const QString &parameterKey) const
{
    QList<AutomationParameterDescriptor> result;
    const QList<AutomationParameterDescriptor> available = availableDescriptors();
    for (const AutomationParameterDescriptor &d : available) {
        if ((domainKey.isEmpty() || d.domainKey == domainKey) && (targetKey.isEmpty() || d.targetKey == targetKey)
            && (parameterKey.isEmpty() || d.parameterKey == parameterKey))
            result.append(d);
    }
    return result;
}

// Fills the combos from domain down to sub-parameter, aiming at the given address. Each level
// lists only what exists under the choices above it, so the order of the four fills matters.
void AutomationEditorWidget::refreshHierarchy(const QString &key)
{
    const QList<AutomationParameterDescriptor> available = availableDescriptors();
    if (m_emptyLabel)
        m_emptyLabel->setVisible(m_onlyAffectedCheck && m_onlyAffectedCheck->isChecked() && available.isEmpty());
    // The placeholders make currentKey() empty, so no address from an earlier list stays selected.
    if (available.isEmpty()) {
        for (QComboBox *picker : {m_domainCombo, m_targetCombo, m_parameterCombo, m_subParameterCombo})
            resetLevelCombo(picker);
        return;
    }
    const AutomationParameterDescriptor wanted = AutomationRegistry::instance()->descriptor(key);
    // Takes the wanted descriptor's part, or the combo's present key where that part is empty. The
    // argument is evaluated before fillLevelCombo() clears the combo, so the old choice can still
    // be read.
    const auto pick = [](const QString &fromKey, const QComboBox *picker) {
        return fromKey.isEmpty() ? comboKey(picker) : fromKey;
    };

    fillLevelCombo(m_domainCombo,
                   buildLevelItems(available, &AutomationParameterDescriptor::domainLabel,
                                   &AutomationParameterDescriptor::domainKey),
                   pick(wanted.domainKey, m_domainCombo));
    // Read back from the combo instead of using wanted.domainKey: if that key was not in the list,
    // the first item was selected, and the next level must match what is shown.
    const QString domain = comboKey(m_domainCombo);
    fillLevelCombo(m_targetCombo,
                   buildLevelItems(filterDescriptors(domain, QString(), QString()),
                                   &AutomationParameterDescriptor::targetLabel,
                                   &AutomationParameterDescriptor::targetKey),
                   pick(wanted.targetKey, m_targetCombo));
    const QString target = comboKey(m_targetCombo);
    fillLevelCombo(m_parameterCombo,
                   buildLevelItems(filterDescriptors(domain, target, QString()),
                                   &AutomationParameterDescriptor::parameterLabel,
                                   &AutomationParameterDescriptor::parameterKey),
                   pick(wanted.parameterKey, m_parameterCombo));
    const QString parameter = comboKey(m_parameterCombo);
    fillLevelCombo(m_subParameterCombo,
                   buildLevelItems(filterDescriptors(domain, target, parameter),
                                   &AutomationParameterDescriptor::subParameterLabel,
                                   &AutomationParameterDescriptor::subParameterKey),
                   pick(wanted.subParameterKey, m_subParameterCombo));
}

// Turns typed time into seconds: a plain number, a number with "s" or "ms", or two or three parts
// split by colons. *seconds is written only on success, and errorText, if given, receives the
// reason for a failure. Negative times pass; the caller has to refuse them.
bool AutomationEditorWidget::parseTimeText(const QString &input, double *seconds, QString *errorText)
{
    if (!seconds)
        return false;
    const auto fail = [errorText](const char *message) {
        if (errorText)
            *errorText = text(message);
        return false;
    };
    QString value = input.trimmed();
    if (value.isEmpty())
        return fail("Entrez un temps en secondes (ex. 3s), en millisecondes (ex. 1250ms) ou au format mm:ss.xxx.");
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    double result = 0.0;
    // "ms" must be tested before "s", as "1250ms" ends in both. Here it becomes 1250 / 1000 = 1.25
    // s.
    if (value.endsWith(QLatin1String("ms"), Qt::CaseInsensitive)) {
        double number = 0.0;
        if (!parseNumberText(value.chopped(2), &number))
            return fail("Format millisecondes invalide.");
        result = number / 1000.0;
    } else if (value.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
        if (!parseNumberText(value.chopped(1), &result))
            return fail("Format secondes invalide.");
    } else if (value.contains(QLatin1Char(':'))) {
        // Seconds are the last part and minutes the one before, in both forms; hours exist only
        // with three parts. "01:02.500" gives 2.5 + 60 * 1 = 62.5 and "1:00:05" gives 5 + 0 + 3600
        // = 3605. The parts have no upper limit: "0:90" is 90 s.
        const QStringList pieces = value.split(QLatin1Char(':'));
        if (pieces.size() != 2 && pieces.size() != 3)
            return fail("Format temps invalide. Utilisez mm:ss.xxx ou hh:mm:ss.xxx.");
        double s = 0.0;
        double m = 0.0;
        double h = 0.0;
        if (!parseNumberText(pieces.last(), &s))
            return fail("Secondes invalides dans le temps saisi.");
        if (!parseNumberText(pieces.at(pieces.size() - 2), &m))
            return fail("Minutes invalides dans le temps saisi.");
        if (pieces.size() == 3 && !parseNumberText(pieces.first(), &h))
            return fail("Heures invalides dans le temps saisi.");
        result = s + 60.0 * m + 3600.0 * h;
    } else if (!parseNumberText(value, &result)) {
        return fail("Format temps invalide. Exemples: 1.25, 3s, 1250ms, 01:02.500.");
    }
    // Catches "inf" and "nan", which the number parsing can accept, and sums that overflow.
    if (!std::isfinite(result))
        return fail("Le temps saisi n'est pas un nombre valide.");
    *seconds = result;
    return true;
}

// Renews the fixed captions only. The combo entries carry the descriptors' labels and are renewed
// through reloadParameters().
void AutomationEditorWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void AutomationEditorWidget::onHierarchyChanged(int index)
{
    Q_UNUSED(index);
    if (m_updating)
        return;
    // The combos already show the new choice, but m_currentKey and the curve editor still belong
    // to the old one. The old points must reach the clip before both are switched; this also lets
    // the filter in refreshHierarchy() see them.
    commitCurrentCurve();
    refreshHierarchy(currentKey());
    // Asked again after the refill, as lower levels may have dropped to their first item under the
    // new choice.
    m_currentKey = currentKey();
    selectCurve(m_currentKey);
}

// Shared by the duration, loop count and loop slots and by syncClipFromUi(). Without a current key
// the commit does nothing, and applyUiToClip() still stores the duration and loop settings.
void AutomationEditorWidget::editControlsChanged()
{
    if (m_updating)
        return;
    commitCurrentCurve();
    applyUiToClip();
}

void AutomationEditorWidget::onDurationChanged(double value)
{
    Q_UNUSED(value);
    editControlsChanged();
}

void AutomationEditorWidget::onLoopCountChanged(int value)
{
    Q_UNUSED(value);
    editControlsChanged();
}

void AutomationEditorWidget::onLoopEnabledChanged(bool on)
{
    Q_UNUSED(on);
    editControlsChanged();
}

void AutomationEditorWidget::syncClipFromUi()
{
    editControlsChanged();
}

// Shows the clip in all controls and picks the curve to edit. It runs when a clip is set and
// whenever the parameters are reloaded.
void AutomationEditorWidget::loadFromClip()
{
    // Stays set on every path until the controls agree with the clip. Otherwise a slot could
    // commit half-loaded settings back into it.
    m_updating = true;
    QComboBox *pickers[] = {m_domainCombo, m_targetCombo, m_parameterCombo, m_subParameterCombo};
    bool wasBlocked[4];
    for (int i = 0; i < 4; ++i)
        wasBlocked[i] = pickers[i]->blockSignals(true);

    if (!m_clip) {
        m_curveEditor->setClip(nullptr);
        m_curveEditor->setParameter({});
        m_curveEditor->setCurrentAddress(QString());
        updateAddPointControls();
        m_updating = false;
    } else {
        const AutomationClip c = m_clip->automationClip();
        {
            // The edit slots would return at once anyway; no signal either.
            const QSignalBlocker durationBlocker(m_durationSpin);
            const QSignalBlocker loopsBlocker(m_loopCountSpin);
            const QSignalBlocker loopBlocker(m_loopEnabledCheck);
            // A clip without a usable duration shows 5 s. A loop count of 0 is valid and kept,
            // since it means endless; only a negative one is shown as 1.
            m_durationSpin->setValue(c.duration > 0.0 ? c.duration : 5.0);
            m_loopCountSpin->setValue(c.loopCount >= 0 ? c.loopCount : 1);
            m_loopEnabledCheck->setChecked(c.loopEnabled);
        }
        refreshHierarchy(c.parameterId);
        // Any trace of an automation counts: an address, a curve or bare points. Only a clip with
        // none of these starts with no parameter chosen.
        if (!c.parameterId.isEmpty() || !c.curvesByOscAddress.isEmpty() || !c.points.isEmpty()) {
            // The combos' address comes first. If they are at the placeholder, as when the filter
            // hides everything, the clip's own parameter is used, and after that the first address
            // in the map's order.
            QString key = currentKey();
            if (key.isEmpty())
                key = c.parameterId;
            if (key.isEmpty() && !c.curvesByOscAddress.isEmpty())
                key = c.curvesByOscAddress.firstKey();
            m_currentKey = key;
            selectCurve(m_currentKey);
            updateAddPointControls();
            m_updating = false;
        } else {
            // The refill has lifted the signal block, so these changes do reach
            // onHierarchyChanged(), which returns at once because m_updating is set.
            for (QComboBox *picker : pickers)
                picker->setCurrentIndex(-1);
            // An empty key keeps commitCurrentCurve() from storing anything under a parameter
            // nobody chose.
            m_currentKey.clear();
            m_curveEditor->setCurrentAddress(QString());
            m_curveEditor->setClip(m_clip);
            m_curveEditor->setParameter({});
            m_curveEditor->reloadIfIdle();
            m_updating = false;
        }
    }

    // Gives each combo back the block state found on entry, so a caller's own block survives the
    // load.
    for (int i = 0; i < 4; ++i)
        pickers[i]->blockSignals(wasBlocked[i]);
}

// Points the curve editor at one curve of the clip. With no clip or an empty key the editor is
// detached and m_currentKey stays as it was.
void AutomationEditorWidget::selectCurve(const QString &key)
{
    if (!m_clip || key.isEmpty()) {
        m_curveEditor->setClip(nullptr);
        return;
    }
    m_currentKey = key;
    m_curveEditor->setCurrentAddress(key);
    m_curveEditor->setClip(m_clip);
    m_curveEditor->setParameter(currentParameter());
    // Comes last, when address, clip and parameter all belong to the same curve.
    m_curveEditor->reloadIfIdle();
    updateAddPointControls();
    if (lcPerf().isDebugEnabled() && !hasPointsUnder(m_clip->automationClip(), key))
        qCDebug(lcPerf) << "[AutomationEditorWidget] create empty curve" << key;
}

// Writes the curve editor's points and the duration and loop controls into the clip, under
// m_currentKey and not under the combos' address. The clip is copied, changed and set back as a
// whole.
void AutomationEditorWidget::commitCurrentCurve()
{
    if (!m_clip || m_currentKey.isEmpty() || !m_curveEditor)
        return;
    AutomationClip c = m_clip->automationClip();
    c.setDuration(m_durationSpin->value());
    c.loopCount = m_loopCountSpin->value();
    c.loopEnabled = m_loopEnabledCheck->isChecked();
    const QList<AutomationPoint> points = m_curveEditor->clip().curve(m_currentKey).points;
    if (points.isEmpty()) {
        // A key only chosen, never edited: it gets no curve, and never the
        // points of another parameter.
        c.removeCurve(m_currentKey);
    } else {
        // Only a curve with points becomes the clip's parameter; browsing through empty ones
        // leaves parameterId alone.
        c.parameterId = m_currentKey;
        c.setCurvePoints(m_currentKey, points);
        // Computed after the new curve and parameterId are in place, so that it reflects them and
        // not the previous state.
        c.points = c.effectivePoints();
    }
    m_clip->setAutomationClip(c);
}

// Like commitCurrentCurve(), but it also runs without a current key and records the parameter's
// name and owner.
void AutomationEditorWidget::applyUiToClip()
{
    if (!m_clip)
        return;
    AutomationClip c = m_clip->automationClip();
    c.setDuration(std::max(m_durationSpin->value(), 0.1));
    c.loopCount = m_loopCountSpin->value();
    c.loopEnabled = m_loopEnabledCheck->isChecked();
    if (!m_currentKey.isEmpty() && m_curveEditor) {
        const QList<AutomationPoint> points = m_curveEditor->clip().curve(m_currentKey).points;
        if (points.isEmpty()) {
            c.removeCurve(m_currentKey);
        } else {
            c.parameterId = m_currentKey;
            // If the registry does not know the parameter, the clip keeps the names it has stored.
            if (const QSharedPointer<AutomationParameter> parameter = currentParameter()) {
                c.parameterName = parameter->name();
                c.ownerName = parameter->ownerLabel();
                c.ownerId = currentDescriptor().targetKey;
            }
            c.setCurvePoints(m_currentKey, points);
        }
    }
    // The id is set on the cell first, on its own. Its receivers may change or delete the cell, so
    // c is a copy finished beforehand, and the pointer is tested again before c is set.
    if (!c.parameterId.isEmpty())
        m_clip->setAutomationParameterId(c.parameterId);
    if (!m_clip)
        return; // a receiver of the id deleted the cell
    m_clip->setAutomationClip(c);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEditorWidget] clip updated" << c.parameterId << c.effectivePoints().size()
                        << "points";
}

// Adapts the row for adding points to the parameter shown by the combos. It is usable only with a
// clip and a registered parameter; otherwise the value box returns to 0..1.
void AutomationEditorWidget::updateAddPointControls()
{
    const QSharedPointer<AutomationParameter> parameter = currentParameter();
    const bool enabled = m_clip && m_curveEditor && parameter && !currentKey().isEmpty();
    m_timeEdit->setEnabled(enabled);
    m_valueSpin->setEnabled(enabled);
    m_addButton->setEnabled(enabled);
    if (parameter) {
        // Setting the range also pulls a value left from the previous parameter inside the new
        // limits.
        m_valueSpin->setRange(parameter->minimum(), parameter->maximum());
        const int kind = parameter->kind();
        if (kind == AutomationParameter::IntValue || kind == AutomationParameter::BoolValue
            || kind == AutomationParameter::EnumValue) {
            m_valueSpin->setDecimals(0);
            m_valueSpin->setSingleStep(1.0);
        } else {
            m_valueSpin->setDecimals(3);
            // A hundredth of the range per step: -60..12 gives 72 / 100 = 0.72. The floor of 0.001
            // is the smallest step that three decimals can show; a range of 0.05 would otherwise
            // step by 0.0005.
            m_valueSpin->setSingleStep(std::max((parameter->maximum() - parameter->minimum()) / 100.0, 0.001));
        }
    } else {
        m_valueSpin->setRange(0.0, 1.0);
        m_valueSpin->setDecimals(3);
        m_valueSpin->setSingleStep(0.01);
    }
}

// Checks the typed time and value, then lets the curve editor add the point. Each failed check
// shows its own message and ends the attempt, so at most one box appears for a mistake. Return in
// the time box leads here as well as the button.
void AutomationEditorWidget::onAddPointClicked()
{
    const QString invalidTime = text("Temps invalide");
    if (!m_clip || currentKey().isEmpty()) {
        AutomationEditorPrompts::warning(this, text("Ajouter point"),
                                         text("Sélectionnez d'abord une automation valide."));
        return;
    }
    double t = 0.0;
    QString error;
    if (!parseTimeText(m_timeEdit->text(), &t, &error)) {
        AutomationEditorPrompts::warning(this, invalidTime, error);
        return;
    }
    if (t < 0.0) {
        AutomationEditorPrompts::warning(this, invalidTime, text("Le temps ne peut pas être négatif."));
        return;
    }
    const double duration = m_durationSpin->value();
    // Both ends are allowed: with a duration of 5 s, 5 is accepted and 5.001 refused.
    if (duration > 0.0 && t > duration) {
        AutomationEditorPrompts::warning(this, invalidTime,
                                         text("Le temps doit être compris entre 0 et %1 s.")
                                             .arg(QString::number(duration, 'f', 3)));
        return;
    }
    const QSharedPointer<AutomationParameter> parameter = currentParameter();
    // The parameter's own limits, not those of the spin box, which are rounded to its decimals.
    const double lower = parameter ? parameter->minimum() : m_valueSpin->minimum();
    const double upper = parameter ? parameter->maximum() : m_valueSpin->maximum();
    const double v = m_valueSpin->value();
    // Comparisons with NaN are false, so the range test alone would let it through.
    if (!std::isfinite(v) || v < lower || v > upper) {
        AutomationEditorPrompts::warning(this, text("Valeur invalide"),
                                         text("La valeur doit être comprise entre %1 et %2.")
                                             .arg(QString::number(lower, 'f', 3), QString::number(upper, 'f', 3)));
        return;
    }
    // Called without permission to replace. 0 and 1 mean the point was taken, 2 that the time is
    // occupied, and any other result ends in the warning below.
    const int result = m_curveEditor->addOrReplacePoint(t, v, false);
    if (result == 0 || result == 1)
        return;
    if (result == 2) {
        // A modal box keeps processing events, so the clip or the parameter may be different once
        // it is answered. tryAddPoint() therefore goes through its own checks before replacing.
        if (AutomationEditorPrompts::question(this, text("Point existant"),
                                              text("Un point existe déjà à ce temps. Voulez-vous remplacer sa "
                                                   "valeur ?"))
            == QMessageBox::Yes)
            tryAddPoint(t, v, true);
        return;
    }
    AutomationEditorPrompts::warning(this, text("Ajouter point"),
                                     text("Impossible d'ajouter le point pour l'automation courante."));
}

// Adds or replaces a point without any message and returns whether the curve editor took it. The
// time has no upper limit here; a caller that wants it inside the duration tests that first, as
// onAddPointClicked() does.
bool AutomationEditorWidget::tryAddPoint(double timeSec, double value, bool replace)
{
    if (!m_curveEditor || !m_clip || currentKey().isEmpty())
        return false;
    if (!std::isfinite(timeSec) || timeSec < 0.0 || !std::isfinite(value))
        return false;
    if (const QSharedPointer<AutomationParameter> parameter = currentParameter()) {
        if (value < parameter->minimum() || value > parameter->maximum())
            return false;
    }
    const int result = m_curveEditor->addOrReplacePoint(timeSec, value, replace);
    return result == 0 || result == 1;
}

// Looked up by the combos' address, not by m_currentKey. The result can be null, and callers test
// it before use.
QSharedPointer<AutomationParameter> AutomationEditorWidget::currentParameter() const
{
    return AutomationRegistry::instance()->parameter(currentKey());
}

AutomationParameterDescriptor AutomationEditorWidget::currentDescriptor() const
{
    return AutomationRegistry::instance()->descriptor(currentKey());
}

// Whether an engine key belongs to this clip, through its parameter or one of its curves. A
// channel suffix is cut off first: "/a/b/c/d__CH2" is compared as "/a/b/c/d".
bool AutomationEditorWidget::isBoundClipKey(const QString &clipKey) const
{
    if (!m_clip)
        return false;
    const int channel = clipKey.indexOf(QLatin1String("__CH"));
    const QString base = channel >= 0 ? clipKey.left(channel) : clipKey;
    const AutomationClip c = m_clip->automationClip();
    return base == c.parameterId || c.curvesByOscAddress.contains(base);
}

// Moves the curve editor's playhead when the report concerns this clip. Positions of other clips
// come through the same signal and are dropped.
void AutomationEditorWidget::onAutomationPlaybackPosition(const QString &clipKey, const QString &oscAddress,
                                                          double playbackTimeSec, double elapsedTimeSec,
                                                          double durationSec)
{
    Q_UNUSED(elapsedTimeSec);
    Q_UNUSED(durationSec);
    if (!m_clip || !m_curveEditor || !isBoundClipKey(clipKey))
        return;
    const AutomationClip c = m_clip->automationClip();
    // An empty address counts as the whole clip. A given one may be any of the clip's curves, so
    // the playhead also moves while a different curve of the same clip is shown.
    if (!oscAddress.isEmpty() && oscAddress != m_currentKey && oscAddress != c.parameterId
        && !c.curvesByOscAddress.contains(oscAddress))
        return;
    m_curveEditor->setPlaybackPosition(playbackTimeSec);
}

// Puts the playhead back at the start, but only for a key of this clip; another clip's stop leaves
// it where it is.
void AutomationEditorWidget::onAutomationClipStopped(const QString &clipKey)
{
    if (m_curveEditor && isBoundClipKey(clipKey))
        m_curveEditor->setPlaybackPosition(0.0);
}

// Sets every fixed text, at construction and again on a language change. A new caption belongs
// here and not in the constructor, or it would keep its first language.
void AutomationEditorWidget::retranslateUi()
{
    m_domainLabel->setText(text("Domaine"));
    m_targetLabel->setText(text("Cible"));
    m_parameterLabel->setText(text("Paramètre"));
    m_subParameterLabel->setText(text("Sous-paramètre"));
    m_durationSpin->setSuffix(text(" s"));
    // Qt shows this text in place of the minimum, which is 0 for this box, so the word stands for
    // the endless loop.
    m_loopCountSpin->setSpecialValueText(text("infini"));
    m_loopCountSpin->setToolTip(text("0 = boucle infinie, 1 = une répétition"));
    m_loopEnabledCheck->setText(text("Loop active"));
    m_onlyAffectedCheck->setText(text("Only affected"));
    m_durationLabel->setText(text("Durée"));
    m_loopCountLabel->setText(text("Boucles"));
    m_deleteButton->setText(text("Delete"));
    m_addPointGroup->setTitle(text("Ajouter point"));
    m_timeLabel->setText(text("Temps"));
    m_timeEdit->setPlaceholderText(text("1.250, 1250ms, 01:02.500"));
    m_valueLabel->setText(text("Valeur"));
    m_addButton->setText(text("Ajouter"));
    m_emptyLabel->setText(text("Aucune automation dans ce clip"));
}
