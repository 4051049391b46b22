/*
 * Shows the selected fixtures' parameters on four encoders and in a table, and writes encoder
 * moves to the programmer. Changes in the programmer, engine, selection or patch do not redraw at
 * once: requestRefresh() raises dirty flags and starts a single-shot timer, whose tick rebuilds
 * the parameter index and encoder assignments when the structure changed, then updates the values.
 * The current bank decides which parameter each encoder carries. A shown value comes from the
 * programmer if it has one, else from the engine's rendered values, else from the DMX universes.
 */
#include "lightwindows/programmer/ChannelPage.h"
#include "lightwindows/programmer/ChannelPageLookup.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightProgrammer.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/programmer/ResolvedParameter.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/RotaryEncoderWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace Orvalis::Light {

namespace {

// A bank may hold more names than this: those past the fourth get no encoder, yet
// clearCurrentBank() still removes their entries.
constexpr int EncoderCount = 4;
constexpr int DefaultRefreshMs = 50;

// Needs both switches: the variable must exist, even with an empty value, and debug output must be
// on for the category.
bool debugChannelWindow()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_CHANNEL_WINDOW") && lcUi().isDebugEnabled();
}

// The one key for the index and the common and partial sets. Outer spaces go before the canonical
// name is looked up and the result is lower case, so " Pan" and "Pan" give the same key. A blank
// name is turned away by the callers' empty-key tests.
QString parameterKey(const QString &name)
{
    return canonicalParameterName(name.trimmed()).toLower();
}

} // namespace

// The refresh delay in milliseconds, held between 20 and 100 when the variable is a positive
// decimal number: "5" gives 20, "70" gives 70, "250" gives 100. Unset, zero, negative or
// unreadable text gives the default of 50.
int channelPageRefreshIntervalMs()
{
    const QByteArray text = qgetenv("ORVALIS_LIGHT_UI_REFRESH_MS").trimmed();
    bool ok = false;
    const int ms = text.toInt(&ok, 10);
    if (!ok || ms <= 0)
        return DefaultRefreshMs;
    return std::clamp(ms, 20, 100);
}

ChannelPage::ChannelPage(const ChannelPageDefinition &definition, QWidget *parent)
    : QWidget(parent), m_name(definition.name), m_banks(definition.banks)
{
    buildUi();
    qCDebug(lcUi) << "ChannelPage created:" << m_name;
}

ChannelPage::~ChannelPage() = default;

void ChannelPage::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *encoderRow = new QHBoxLayout;
    encoderRow->setSpacing(12);
    for (int i = 0; i < EncoderCount; ++i) {
        auto *encoder = new RotaryEncoderWidget(this);
        encoder->setMinimumSize(140, 160);
        encoder->setObjectName(QStringLiteral("Encoder%1").arg(i + 1));
        // The lambda captures its encoder, so one slot serves all of them and still knows which
        // one was moved.
        connect(encoder, &RotaryEncoderWidget::userValueChanged, this,
                [this, encoder](double value) { onEncoderUserValueChanged(encoder, value); });
        connect(encoder, &RotaryEncoderWidget::clearRequested, this,
                [this, encoder] { onEncoderClearRequested(encoder); });
        encoderRow->addWidget(encoder, 1);
        // The position in this list is the encoder's index into the current bank's names, so the
        // order must match the row on screen.
        m_encoders.append(encoder);
    }
    layout->addLayout(encoderRow, 0);

    m_summaryLabel = new QLabel(this);
    layout->addWidget(m_summaryLabel, 0);

    m_channelTable = new QTableWidget(0, 9, this);
    m_channelTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_channelTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_channelTable->setAlternatingRowColors(true);
    m_channelTable->setWordWrap(false);
    m_channelTable->verticalHeader()->setVisible(false);
    m_channelTable->horizontalHeader()->setStretchLastSection(true);
    // Sized to the contents once per fill: a header that measures every
    // row after each value change costs too much on large selections.
    m_channelTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(m_channelTable, 1);

    retranslateUi();
    // Runs after the header labels are set, as the table has no rows yet and only the labels give
    // the columns a width.
    m_channelTable->resizeColumnsToContents();
}

void ChannelPage::retranslateUi()
{
    if (m_channelTable) {
        m_channelTable->setHorizontalHeaderLabels({tr("Fixture"), tr("Univers"), tr("Adresse"), tr("Canal DMX"),
                                                   tr("Paramètre"), tr("Type"), tr("Rôle"), tr("Consolidé"),
                                                   tr("Final")});
    }
    updateSummary();
}

void ChannelPage::updateSummary()
{
    if (!m_summaryLabel)
        return;
    // A negative count marks "no selection"; zero is a real count and uses the second text.
    if (m_summaryFixtures < 0)
        m_summaryLabel->setText(tr("Aucune fixture sélectionnée."));
    else
        m_summaryLabel->setText(tr("%1 canal(aux) DMX pour %2 fixture(s) sélectionnée(s).")
                                    .arg(m_channelRows.size())
                                    .arg(m_summaryFixtures));
}

void ChannelPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Catches up on a tick that came while the page was hidden. The base class handles the event
// first; the refresh then runs at once instead of waiting for the timer, so the page does not show
// old values after a bank switch.
bool ChannelPage::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ShowToParent && m_tickHeld) {
        m_tickHeld = false;
        onUiRefreshTick();
    }
    return handled;
}

// ---- Banks -----------------------------------------------------------------

void ChannelPage::setCurrentBank(int index)
{
    // An index out of range changes nothing and emits nothing. Choosing the current bank again
    // still refreshes and emits.
    if (index < 0 || index >= bankCount())
        return;
    m_currentBank = index;
    // The encoders carry other parameters in another bank, so their assignments must be redone,
    // not just their values.
    requestRefresh(true);
    emit bankChanged(index);
}

void ChannelPage::clearCurrentBank()
{
    if (!m_programmer || !m_selectionManager || m_currentBank < 0 || m_currentBank >= bankCount())
        return;
    // A copy of the names, so the loops do not depend on m_banks while removeEntry() runs.
    const QStringList names = m_banks.at(m_currentBank);
    for (const QString &uuid : m_selectionManager->selectedFixtureUuids()) {
        for (const QString &name : names)
            m_programmer->removeEntry(uuid, name);
    }
    emit pageCleared();
    requestRefresh(false);
}

// ---- Services --------------------------------------------------------------

void ChannelPage::setProgrammer(LightProgrammer *programmer)
{
    // The old programmer is let go before the pointer changes; otherwise its signals would go on
    // refreshing this page.
    if (m_programmer)
        disconnect(m_programmer, &LightProgrammer::programmerChanged, this, &ChannelPage::onProgrammerChanged);
    m_programmer = programmer;
    if (m_programmer)
        connect(m_programmer, &LightProgrammer::programmerChanged, this, &ChannelPage::onProgrammerChanged,
                Qt::UniqueConnection);
    requestRefresh(false);
}

void ChannelPage::setRenderEngine(LightRenderEngine *engine)
{
    // Setting the same engine again keeps its connections, and Qt::UniqueConnection below stops
    // them from doubling. A different engine loses all its connections to this page in one call.
    if (m_renderEngine && m_renderEngine != engine)
        disconnect(m_renderEngine, nullptr, this, nullptr);
    m_renderEngine = engine;
    if (!m_renderEngine) {
        requestRefresh(false);
        return;
    }
    connect(m_renderEngine, &LightRenderEngine::renderFinished, this, &ChannelPage::onProgrammerChanged,
            Qt::UniqueConnection);
    connect(m_renderEngine, &LightRenderEngine::outputChanged, this, &ChannelPage::onProgrammerChanged,
            Qt::UniqueConnection);
    connect(m_renderEngine, &LightRenderEngine::clipStateChanged, this, &ChannelPage::onProgrammerChanged,
            Qt::UniqueConnection);
    requestRefresh(false);
}

void ChannelPage::setSelectionManager(LightSelectionManager *selectionManager)
{
    if (m_selectionManager)
        disconnect(m_selectionManager, &LightSelectionManager::selectionChanged, this,
                   &ChannelPage::onSelectionChanged);
    m_selectionManager = selectionManager;
    if (m_selectionManager)
        connect(m_selectionManager, &LightSelectionManager::selectionChanged, this, &ChannelPage::onSelectionChanged,
                Qt::UniqueConnection);
    // The selection decides which parameters exist and which fixtures share them, so the index has
    // to be rebuilt.
    requestRefresh(true);
}

void ChannelPage::setPatch(LightPatch *patch)
{
    if (m_patch && m_patch != patch)
        disconnect(m_patch, &LightPatch::patchChanged, this, &ChannelPage::onSelectionChanged);
    m_patch = patch;
    if (m_patch)
        connect(m_patch, &LightPatch::patchChanged, this, &ChannelPage::onSelectionChanged, Qt::UniqueConnection);
    requestRefresh(true);
}

// Also the slot for the three engine signals. These change values only, so the index, the
// assignments and the table's rows stay as they are.
void ChannelPage::onProgrammerChanged()
{
    requestRefresh(false);
}

void ChannelPage::onSelectionChanged()
{
    requestRefresh(true);
    if (debugChannelWindow())
        qCDebug(lcUi) << "selected fixtures changed:" << (m_selectionManager ? m_selectionManager->count() : 0);
}

// ---- Refresh ---------------------------------------------------------------

void ChannelPage::requestRefresh(bool structure)
{
    // The flag is only raised here, so a later request for values alone cannot cancel a pending
    // rebuild.
    if (structure)
        m_structureDirty = true;
    m_valuesDirty = true;
    if (!m_refreshTimer) {
        // Made on the first request, and the interval is read just then: changing the variable
        // later has no effect on this page.
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(channelPageRefreshIntervalMs());
        connect(m_refreshTimer, &QTimer::timeout, this, &ChannelPage::onUiRefreshTick, Qt::UniqueConnection);
    }
    // A running timer is not restarted. With 50 ms, requests at 0, 10 and 40 ms are all served by
    // the tick at 50 ms; restarting would push the tick back each time, and a steady stream of
    // engine signals could hold it off for good.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void ChannelPage::onUiRefreshTick()
{
    // A page its bank hid waits until it is shown again (see event()).
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        // The dirty flags stay set, so the tick run by event() still knows whether a rebuild is
        // due. A new page that was never shown or hidden also reports isHidden(); the attribute
        // test keeps it out of this branch.
        if (m_structureDirty || m_valuesDirty)
            m_tickHeld = true;
        return;
    }
    if (!m_structureDirty && !m_valuesDirty)
        return;
    // Cleared first: a request made while the tick runs is kept for the next.
    const bool structure = m_structureDirty;
    m_structureDirty = false;
    m_valuesDirty = false;

    if (structure) {
        // The index comes first, since assignEncoders() reads each parameter's fixtures from it.
        rebuildParameterIndex();
        assignEncoders();
        m_shownFixtures.clear();
        if (m_selectionManager) {
            for (const QString &uuid : m_selectionManager->selectedFixtureUuids())
                m_shownFixtures.insert(uuid.trimmed());
        }
    }
    // The engine's values are read once for the whole tick.
    const ChannelPageLookup lookup(m_renderEngine, m_shownFixtures);
    // Lent to displayValue() for this tick, so the encoders share one reading. It points to a
    // local object and must be null again before the function returns.
    m_lookup = &lookup;
    refreshEncoders();
    if (structure)
        rebuildChannelTable();
    else
        refreshTableValues();
    m_lookup = nullptr;
}

// ---- Parameters ------------------------------------------------------------

void ChannelPage::rebuildParameterIndex()
{
    // Cleared before the early returns, so a page without patch, selection manager or selected
    // fixtures keeps no old parameters.
    m_commonParameters.clear();
    m_partialParameters.clear();
    m_parameterIndex.clear();
    if (!m_patch || !m_selectionManager)
        return;
    const qsizetype selected = m_selectionManager->selectedFixtureUuids().size();
    if (selected == 0)
        return;
    const QList<EncoderParameter> parameters = collectSelectionParameters(m_patch, m_selectionManager);
    for (const EncoderParameter &parameter : parameters)
        m_parameterIndex.insert(parameter.key, parameter);
    for (const EncoderParameter &parameter : std::as_const(m_parameterIndex)) {
        // With 3 fixtures selected, a parameter found on all 3 is common and one found on 2 is
        // partial. Any count outside 1 to 3 puts it in neither set.
        const qsizetype count = parameter.fixtureUuids.size();
        if (count == selected)
            m_commonParameters.insert(parameter.key);
        else if (count >= 1 && count < selected)
            m_partialParameters.insert(parameter.key);
    }
}

bool ChannelPage::isCommonParameter(const QString &name) const
{
    const QString key = parameterKey(name);
    return !key.isEmpty() && m_commonParameters.contains(key);
}

bool ChannelPage::isPartialParameter(const QString &name) const
{
    const QString key = parameterKey(name);
    return !key.isEmpty() && m_partialParameters.contains(key);
}

// The pointer leads into m_parameterIndex and holds only until the next rebuild, so copy what must
// outlive that. Null for a blank name or one the selection does not have.
const EncoderParameter *ChannelPage::parameterInfo(const QString &name) const
{
    const QString key = parameterKey(name);
    if (key.isEmpty())
        return nullptr;
    const auto it = m_parameterIndex.constFind(key);
    return it == m_parameterIndex.cend() ? nullptr : &*it;
}

QStringList ChannelPage::parameterFixtureUuids(const QString &name) const
{
    const EncoderParameter *parameter = parameterInfo(name);
    return parameter ? parameter->fixtureUuids : QStringList();
}

// ---- Encoders --------------------------------------------------------------

EncoderAssignment ChannelPage::assignmentForEncoder(int index) const
{
    EncoderAssignment assignment;
    assignment.encoderIndex = index;
    assignment.family = ParameterFamily::Custom;
    // Both early returns leave the parameter name empty, which is how a spare encoder is told
    // apart: its moves and clear requests are ignored later.
    if (m_currentBank < 0 || m_currentBank >= bankCount())
        return assignment;
    const QStringList &bank = m_banks.at(m_currentBank);
    if (index < 0 || index >= bank.size())
        return assignment;
    assignment.parameterName = bank.at(index).trimmed();
    assignment.family = parameterFamily(assignment.parameterName);
    assignment.fixtureUuids = parameterFixtureUuids(assignment.parameterName);
    // Enabled takes a name, a selection and at least one selected fixture with the parameter.
    // Partial is a narrower case of enabled, never set without it.
    assignment.enabled = !assignment.parameterName.isEmpty() && m_selectionManager
                         && m_selectionManager->hasSelection() && !assignment.fixtureUuids.isEmpty();
    assignment.partial = assignment.enabled && isPartialParameter(assignment.parameterName);
    if (const EncoderParameter *parameter = parameterInfo(assignment.parameterName))
        assignment.is16Bit = parameter->is16Bit;
    return assignment;
}

void ChannelPage::assignEncoders()
{
    if (m_currentBank < 0 || m_currentBank >= bankCount())
        return;
    const bool hasSelection = m_selectionManager && m_selectionManager->hasSelection();
    const bool debug = debugChannelWindow();
    for (int i = 0; i < m_encoders.size(); ++i) {
        const EncoderAssignment assignment = assignmentForEncoder(i);
        RotaryEncoderWidget *encoder = m_encoders.at(i);
        encoder->setAssignment(assignment);
        if (debug)
            qCDebug(lcUi) << "[ChannelWindow] assign encoder" << i << "page=" << m_name
                          << "parameter=" << assignment.parameterName << "fixtures=" << assignment.fixtureUuids;
        if (!hasSelection)
            encoder->setDisplayState(EncoderState::Unavailable);
    }
}

// The mean over the fixtures that have a value in the first source to know any. Sources are not
// mixed: if the programmer holds 0.2 and 0.6 for two of three fixtures, the result is 0.4 and the
// engine is not asked about the third.
ChannelPage::DisplayValue ChannelPage::displayValue(const QString &name, const QStringList &fixtureUuids) const
{
    DisplayValue result;
    const QString parameter = name.trimmed();
    if (parameterKey(parameter).isEmpty())
        return result;
    QStringList uuids;
    for (const QString &uuid : fixtureUuids) {
        if (!uuid.isEmpty())
            uuids.append(uuid);
    }
    // No usable ids means the whole selection, so a parameter missing from the index is still
    // looked up on every selected fixture.
    if (uuids.isEmpty() && m_selectionManager)
        uuids = m_selectionManager->selectedFixtureUuids();
    if (uuids.isEmpty())
        return result;

    double sum = 0.0;
    int counted = 0;
    // Negative means "no value" and is left out of the mean; values above 1 count as 1.
    auto count = [&sum, &counted](double value) {
        if (value >= 0.0) {
            sum += std::min(value, 1.0);
            ++counted;
        }
    };
    // Fills the result only when something was counted, which also avoids dividing by zero. A
    // false return means sum and counted are still zero, so the next source starts clean.
    auto found = [&sum, &counted, &result] {
        if (counted == 0)
            return false;
        result.found = true;
        result.value = sum / counted;
        return true;
    };

    if (m_programmer) {
        // parameterValue is -1 (not counted) for a fixture without an entry.
        for (const QString &uuid : std::as_const(uuids))
            count(m_programmer->parameterValue(uuid, parameter));
        if (found())
            return result;
    }
    if (!m_renderEngine)
        return result;

    std::unique_ptr<ChannelPageLookup> own;
    const ChannelPageLookup *lookup = m_lookup;
    // Outside a refresh tick no lookup is lent, so one is made for these fixtures alone; own keeps
    // it alive until the return.
    if (!lookup) {
        own = std::make_unique<ChannelPageLookup>(m_renderEngine, QSet<QString>(uuids.cbegin(), uuids.cend()));
        lookup = own.get();
    }
    // Built once with an empty fixture id, as the part of the key that is the same for every
    // fixture in the loop.
    const QString keySuffix = RenderedLightValue::mergeKeyOf(QString(), parameter);
    for (const QString &uuid : std::as_const(uuids))
        count(lookup->rendered(uuid, parameter, keySuffix));
    if (found() || !m_patch)
        return result;

    const QHash<int, DmxUniverse> &universes = lookup->universes();
    for (const QString &uuid : std::as_const(uuids)) {
        ResolvedParameter resolved;
        // A fixture without this parameter, or without a valid coarse channel, is left out rather
        // than counted as 0.
        if (!m_patch->resolveParameter(uuid, parameter, &resolved) || resolved.coarseChannel <= 0)
            continue;
        const auto universe = universes.constFind(resolved.universe);
        if (universe == universes.cend())
            continue;
        const int coarse = universe->channel(resolved.coarseChannel);
        // Two channels make one 16-bit number: coarse 128 and fine 64 give 32832, and 32832 /
        // 65535 is about 0.501. With one channel, 51 / 255 is 0.2. Both scales reach exactly 1.0
        // at full.
        if (resolved.is16Bit && resolved.fineChannel >= 1)
            count((coarse * 256 + universe->channel(resolved.fineChannel)) / 65535.0);
        else
            count(coarse / 255.0);
    }
    // The return value does not matter here, as the lambda writes straight into result.
    found();
    return result;
}

ChannelPage::EncoderView ChannelPage::encoderView(int index) const
{
    EncoderView view;
    if (m_currentBank < 0 || m_currentBank >= bankCount())
        return view;
    const QStringList &bank = m_banks.at(m_currentBank);
    if (index < 0 || index >= bank.size() || !m_selectionManager || !m_selectionManager->hasSelection())
        return view;
    const QString name = bank.at(index).trimmed();
    const DisplayValue shown = displayValue(name, parameterFixtureUuids(name));
    if (shown.found)
        view.value = shown.value;
    // Partial is tested first and wins with or without a value. Active and Empty apply only to
    // parameters that all selected fixtures share; a name in neither set keeps the view's default
    // state.
    if (isPartialParameter(name))
        view.state = EncoderState::Partial;
    else if (isCommonParameter(name))
        view.state = shown.found ? EncoderState::Active : EncoderState::Empty;
    return view;
}

int ChannelPage::encoderState(int index) const
{
    return encoderView(index).state;
}

double ChannelPage::encoderValue(int index) const
{
    return encoderView(index).value;
}

void ChannelPage::refreshEncoders()
{
    for (int i = 0; i < m_encoders.size(); ++i) {
        RotaryEncoderWidget *encoder = m_encoders.at(i);
        const EncoderView view = encoderView(i);
        if (encoder->displayState() != view.state)
            encoder->setDisplayState(view.state);
        // Blocks the encoder's signals until the end of this pass, so a value set by the refresh
        // cannot come back as a user change and be written to the programmer.
        const QSignalBlocker blocker(encoder);
        encoder->setValue(view.value);
    }
}

// ---- Writes ----------------------------------------------------------------

void ChannelPage::onEncoderUserValueChanged(RotaryEncoderWidget *encoder, double value)
{
    if (!encoder)
        return;
    // Clamps to 0 to 1: 1.3 becomes 1 and -0.2 becomes 0. NaN also becomes 0, because its
    // comparison with 0 is false.
    value = value > 0.0 ? std::min(value, 1.0) : 0.0;
    const QString name = encoder->parameterName();
    if (debugChannelWindow())
        qCDebug(lcUi) << "[ChannelWindow] USER encoder changed"
                      << "encoder=" << encoder->encoderIndex() << "parameter=" << name << "value=" << value;
    if (name.isEmpty()) {
        qWarning("[ChannelWindow] encoder value change ignored: empty assignment");
        return;
    }
    writeParameter(name, value);
}

void ChannelPage::writeParameter(const QString &name, double value)
{
    if (!m_programmer || !m_selectionManager)
        return;
    const QString parameter = name.trimmed();
    if (parameter.isEmpty())
        return;
    const EncoderParameter *info = parameterInfo(parameter);
    // A parameter that no selected fixture has is not written at all.
    if (!info)
        return;
    const QStringList uuids = info->fixtureUuids; // writes re-enter the page
    const bool debug = debugChannelWindow();
    for (const QString &uuid : uuids) {
        if (debug)
            qCDebug(lcUi) << "[ChannelWindow] write to programmer"
                          << "fixture=" << uuid << "parameter=" << parameter << "value=" << value;
        // Every fixture with the parameter gets the same value: two at 0.2 and 0.6, shown as 0.4,
        // both go to 0.5 when the encoder is moved there.
        m_programmer->setParameterImmediate(uuid, parameter, value, QStringLiteral("Channel"));
    }
}

void ChannelPage::onEncoderClearRequested(RotaryEncoderWidget *encoder)
{
    if (!m_programmer || !m_selectionManager || !encoder)
        return;
    const QString name = encoder->parameterName();
    if (name.isEmpty())
        return;
    // Goes through the whole selection, not just the fixtures the index lists for this parameter,
    // unlike writeParameter().
    for (const QString &uuid : m_selectionManager->selectedFixtureUuids())
        m_programmer->removeEntry(uuid, name);
    requestRefresh(true);
}

} // namespace Orvalis::Light
