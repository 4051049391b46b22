/*
 * Serves the light output as a Qt table: a row is a list of record indexes, and most reads go from
 * that list to the first member's record and its cells. The lists, records and parameter keys live
 * together in m_sheet, so an index or key id is only meaningful against the sheet it came from.
 * Settings that change the layout set m_rebuildNeeded and then call refresh(), while patch and
 * override signals only leave a mark for a later refresh. Edits run the other way, from a typed
 * percentage to one programmer call per fixture in the row. The last functions reduce source texts
 * to a small set of tags, from which colours, summaries and tooltips are made.
 */
#include "lightwindows/sheets/ChannelSheetModel.h"

#include "base/Logging.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/programmer/LightProgrammer.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/sheets/ChannelSheetModelState.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace Orvalis::Light {

namespace {

// Four columns stand before the parameters and three after them. The number has to agree with the
// offsets 4, 5 and 6 in the header: with 5 parameters they take columns 4 to 8, Source is 9,
// Universe 10, DMX 11, and the count is 12.
constexpr int kFixedColumns = 7;

// Only the presence of the variable counts, not its value. It is looked up on each call, so
// nothing is cached.
bool debugSheet()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_CHANNEL_SHEET");
}

QString percentText(double value)
{
    // A negative value marks an unknown level and must not appear as a percentage. Known levels
    // are rounded to whole percents, so 0.996 gives "100%".
    if (value < 0.0)
        return QStringLiteral("-");
    return QString::number(std::lround(value * 100.0)) + QLatin1Char('%');
}

QString firstNumberText(const QList<int> &numbers)
{
    return numbers.isEmpty() ? QStringLiteral("-") : QString::number(numbers.first());
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

ChannelSheetModel::ChannelSheetModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_sheet(std::make_unique<Sheet>())
{
    // Registers the row type at run time, which lets it travel through QVariant and the invokable
    // methods by name.
    qRegisterMetaType<Orvalis::Light::ChannelSheetRow>();
    // Forced levels change the cells without a render of their own.
    DmxOutputOverride *store = DmxOutputOverride::instance();
    // The slot only raises a flag and emits nothing, so a burst of override signals costs little
    // and the cells follow at the next update. The sheet already exists here because the
    // initializer list creates it before the connections are made.
    const auto overridden = [this] { m_sheet->overridesChanged = true; };
    connect(store, &DmxOutputOverride::overrideChanged, this, overridden);
    connect(store, &DmxOutputOverride::channelOverrideChanged, this, overridden);
    connect(store, &DmxOutputOverride::channelOverrideCleared, this, overridden);
    // Highlighted cells take the new highlight colour.
    connect(LightController::instance(), &LightController::highlightPreferencesChanged, this, [this] {
        // With no rows the range would end at row -1, which is no valid index. Only the background
        // role is announced, since a new highlight colour changes no text or value.
        if (!m_sheet->rowMembers.isEmpty())
            emit dataChanged(index(0, firstParameterColumn()), index(rowCount() - 1, dmxColumn()),
                             {Qt::BackgroundRole});
    });
}

// Defaulted here and not in the header, because unique_ptr needs the complete Sheet type to delete
// it and the header only declares it.
ChannelSheetModel::~ChannelSheetModel() = default;

void ChannelSheetModel::setRenderEngine(LightRenderEngine *engine)
{
    m_renderEngine = engine;
    refresh();
}

void ChannelSheetModel::setPatch(LightPatch *patch)
{
    // Names, numbers and groups of the rows are read by a rebuild only.
    if (patch && patch != m_patch) {
        // The patch signals mark the rows as stale and leave the rebuild to the next refresh.
        // Comparing with m_patch first keeps a repeated call with the same patch from connecting
        // twice, so m_patch may only be assigned after this block.
        const auto stale = [this] { m_rebuildNeeded = true; };
        connect(patch, &LightPatch::patchChanged, this, stale);
        connect(patch, &LightPatch::groupsChanged, this, stale);
    }
    m_patch = patch;
    refresh();
}

void ChannelSheetModel::setSelectionManager(LightSelectionManager *selectionManager)
{
    m_selectionManager = selectionManager;
    refresh();
}

void ChannelSheetModel::setGroupingMode(int mode)
{
    m_groupingMode = mode;
    // The flag goes up before refresh() so that this same call can already act on it. The column
    // switches below keep the same order.
    m_rebuildNeeded = true;
    refresh();
}

void ChannelSheetModel::setFilterMode(int mode)
{
    m_filterMode = mode;
    refresh();
}

void ChannelSheetModel::setShowDimmerColumn(bool show)
{
    m_showDimmer = show;
    m_rebuildNeeded = true;
    refresh();
}

void ChannelSheetModel::setShowColorColumns(bool show)
{
    m_showColor = show;
    m_rebuildNeeded = true;
    refresh();
}

void ChannelSheetModel::setShowPositionColumns(bool show)
{
    m_showPosition = show;
    m_rebuildNeeded = true;
    refresh();
}

void ChannelSheetModel::setShowBeamColumns(bool show)
{
    m_showBeam = show;
    m_rebuildNeeded = true;
    refresh();
}

int ChannelSheetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0, as Qt expects of a flat model. The
    // same holds for columnCount().
    return parent.isValid() ? 0 : int(m_sheet->rowMembers.size());
}

int ChannelSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_parameterColumns.size()) + kFixedColumns;
}

bool ChannelSheetModel::isParameterColumn(int column) const
{
    // The range is half open: the first parameter column belongs to it, the Source column does
    // not. With no parameters both bounds are 4 and no column qualifies.
    return column >= firstParameterColumn() && column < sourceColumn();
}

QString ChannelSheetModel::parameterKeyForColumn(int column) const
{
    if (!isParameterColumn(column))
        return QString();
    // The lower-cased canonical name is the form in which keys are looked up in the sheet and
    // handed to the programmer. Subtracting the first parameter column is valid only after the
    // range test above.
    return canonicalParameterName(m_parameterColumns.at(column - firstParameterColumn())).toLower();
}

int ChannelSheetModel::columnForParameter(const QString &name) const
{
    // Both sides pass through the same conversion, so upper and lower case make no difference. The
    // first match wins, and -1 means that the parameter has no column.
    const QString key = canonicalParameterName(name).toLower();
    for (int i = 0; i < m_parameterColumns.size(); ++i) {
        if (canonicalParameterName(m_parameterColumns.at(i)).toLower() == key)
            return firstParameterColumn() + i;
    }
    return -1;
}

// Matches the lower-cased name against four fixed lists, each tied to one switch. "Pan" follows
// the position switch, for example. A name in none of the lists is shown whatever the switches
// say, so a new parameter appears until it is added to a list.
bool ChannelSheetModel::isParameterVisible(const QString &name) const
{
    static const QStringList dimmer = {QStringLiteral("dimmer"), QStringLiteral("intensity")};
    static const QStringList color = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"),
                                      QStringLiteral("white"), QStringLiteral("amber")};
    static const QStringList position = {QStringLiteral("pan"), QStringLiteral("tilt")};
    static const QStringList beam = {QStringLiteral("zoom"), QStringLiteral("focus"), QStringLiteral("strobe"),
                                     QStringLiteral("gobo"), QStringLiteral("iris"), QStringLiteral("prism"),
                                     QStringLiteral("frost")};
    const QString lower = name.toLower();
    if (dimmer.contains(lower))
        return m_showDimmer;
    if (color.contains(lower))
        return m_showColor;
    if (position.contains(lower))
        return m_showPosition;
    if (beam.contains(lower))
        return m_showBeam;
    return true;
}

// The first member speaks for the whole row wherever a single record is needed. The result points
// into the sheet's own storage, so use it at once and do not keep it across a refresh. It is null
// for a row out of range or without members.
const ChannelSheetModel::Record *ChannelSheetModel::firstRecordOf(int row) const
{
    if (row < 0 || row >= m_sheet->rowMembers.size())
        return nullptr;
    const QList<int> &members = m_sheet->rowMembers.at(row);
    if (members.isEmpty())
        return nullptr;
    return &m_sheet->records[size_t(members.first())];
}

QVariant ChannelSheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_sheet->rowMembers.size())
        return {};
    const int row = index.row();
    const int column = index.column();
    const Record *record = firstRecordOf(row);
    if (!record)
        return {};
    const QList<int> &members = m_sheet->rowMembers.at(row);
    const bool grouped = members.size() > 1;

    if (role == Qt::FontRole) {
        QFont font;
        if (grouped)
            font.setWeight(QFont::Bold);
        return font;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);

    if (isParameterColumn(column)) {
        // Columns map to key ids by position, and -1 stands for a column without one. A fixture
        // that lacks the parameter shows a dash and gives nothing for the other roles, which sets
        // it apart from a fixture that has it at 0%.
        const int keyId = m_sheet->columnKeyIds.value(column - firstParameterColumn(), -1);
        const ChannelSheetCell *cell = keyId < 0 ? nullptr : record->cell(keyId);
        if (!cell)
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("-")) : QVariant();
        const CellState &state = cell->state;
        switch (role) {
        case Qt::BackgroundRole:
            // A cell without a source gets a faint grey background and grey text, so that it does
            // not look as if an input were driving it.
            return state.hasSource() ? cellBackground(*cell) : QColor(200, 200, 200, 60);
        case Qt::ForegroundRole:
            return state.hasSource() ? cellTextColor(*cell) : QColor(100, 100, 100);
        case Qt::ToolTipRole:
            return cellToolTip(*cell);
        case Qt::DisplayRole:
            return percentText(state.value);
        default:
            return {};
        }
    }

    switch (role) {
    case Qt::BackgroundRole:
        // In the fixed columns an error outranks the group colour, and below it outranks the
        // dimmed text of an inactive fixture. Both tests look at the first member's record.
        if (record->hasError)
            return QColor(111, 42, 42);
        if (grouped)
            return QColor(31, 40, 52);
        return {};
    case Qt::ForegroundRole:
        if (record->hasError)
            return QColor(255, 222, 222);
        if (!record->active)
            return QColor(154, 163, 178);
        return {};
    case Qt::ToolTipRole: {
        // Among the fixed columns only Source has a tooltip. It lists one line per sourced
        // parameter of the first member, which spells out what the cell may sum up as "MIXED".
        if (column != sourceColumn())
            return {};
        QStringList lines;
        for (const ChannelSheetCell &cell : record->cells) {
            if (cell.state.hasSource())
                lines << QStringLiteral("%1: %2").arg(m_sheet->keys.at(cell.keyId), sourceTagOf(cellSource(cell)));
        }
        if (lines.isEmpty())
            return {};
        return lines.join(QLatin1Char('\n'));
    }
    // Both roles share the text built below, while the roles not handled here end with an empty
    // value.
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }

    // Fixtures without a number above 0 are left out, so this list can be shorter than the member
    // list. The expanded text below therefore counts members and not numbers.
    QList<int> numbers;
    for (int member : members) {
        const int number = m_sheet->records[size_t(member)].userNumber;
        if (number > 0)
            numbers << number;
    }
    if (column == 0) {
        if (!grouped)
            return firstNumberText(numbers);
        // For fixtures 1, 2, 3 and 5 the cell reads "4 fixtures" when expanded and "1-3, 5" when
        // collapsed.
        if (isRowExpanded(row))
            return QStringLiteral("%1 fixtures").arg(members.size());
        return formatFixtureNumberList(numbers);
    }
    if (column == 1)
        return orDash(m_sheet->rowNames.value(row));
    if (column == 2)
        return firstNumberText(numbers);
    if (column == 3)
        return orDash(record->groups);
    // The summaries of a grouped row take in every fixture of the group.
    if (column == sourceColumn()) {
        // The first sourced cell sets the tag, and the first one that differs ends the search.
        // Programmer and Track in one row give "MIXED", while cells without a source do not count.
        // The flag tells "nothing found yet" apart from a tag already taken.
        QString only;
        bool any = false;
        for (int member : members) {
            for (const ChannelSheetCell &cell : m_sheet->records[size_t(member)].cells) {
                if (!cell.state.hasSource())
                    continue;
                const QString tag = sourceTagOf(cellSource(cell));
                if (any && tag != only)
                    return QStringLiteral("MIXED");
                only = tag;
                any = true;
            }
        }
        return any ? only : QStringLiteral("-");
    }
    if (column == universeColumn()) {
        // Works like the source summary, over cells with a coarse channel. The flag is needed
        // because the starting 0 is no universe that was read and must not be compared with the
        // first real one.
        int universe = 0;
        bool any = false;
        for (int member : members) {
            for (const ChannelSheetCell &cell : m_sheet->records[size_t(member)].cells) {
                if (!cell.state.hasCoarse)
                    continue;
                if (any && cell.state.universe != universe)
                    return QStringLiteral("mixed");
                universe = cell.state.universe;
                any = true;
            }
        }
        return any ? QString::number(universe) : QStringLiteral("-");
    }
    if (column == dmxColumn()) {
        // Unlike the two summaries above, the channels are those of the first member alone. A pan
        // on channels 12 and 13 gives "pan:12/13" and a dimmer on channel 1 gives "dimmer:1".
        // Parameters without a positive coarse channel are skipped.
        QStringList pieces;
        for (const ChannelSheetCell &cell : record->cells) {
            const CellState &state = cell.state;
            if (!state.hasCoarse || state.coarse <= 0)
                continue;
            const QString &key = m_sheet->keys.at(cell.keyId);
            if (state.hasFine && state.fine > 0)
                pieces << QStringLiteral("%1:%2/%3").arg(key).arg(state.coarse).arg(state.fine);
            else
                pieces << QStringLiteral("%1:%2").arg(key).arg(state.coarse);
        }
        return pieces.isEmpty() ? QStringLiteral("-") : pieces.join(QLatin1Char(' '));
    }
    return {};
}

QVariant ChannelSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The upper bound matters for the last line of this method, which indexes the parameter list
    // with whatever section the earlier cases leave over.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Fixtures");
    case 1:
        return QStringLiteral("Names");
    case 2:
        return QStringLiteral("Fixture ID");
    case 3:
        return QStringLiteral("Groups");
    default:
        break;
    }
    if (section == sourceColumn())
        return QStringLiteral("Source");
    if (section == universeColumn())
        return QStringLiteral("Universe");
    if (section == dmxColumn())
        return QStringLiteral("DMX");
    return m_parameterColumns.at(section - firstParameterColumn());
}

Qt::ItemFlags ChannelSheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isParameterColumn(index.column()))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ChannelSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !isParameterColumn(index.column()))
        return false;
    const QString key = parameterKeyForColumn(index.column());
    if (key.isEmpty())
        return false;

    // Accepts a number or text with a trailing percent sign, both read as percent: "75%" and 75
    // become 0.75, and 0.75 becomes 0.0075. Text that does not parse is refused and changes
    // nothing.
    const QString text = value.toString();
    bool ok = false;
    double number = 0.0;
    if (text.endsWith(QLatin1Char('%')))
        number = text.chopped(1).toDouble(&ok);
    else
        number = value.toDouble(&ok);
    if (!ok)
        return false;
    double normalised = number / 100.0;
    // The test is negated on purpose: a NaN fails every comparison, so it lands here and becomes
    // 0, where a plain "less than 0" would let it through. With the cap below, -5 gives 0.0 and
    // 150 gives 1.0.
    if (!(normalised > 0.0))
        normalised = 0.0;
    normalised = std::min(normalised, 1.0);

    const Record *record = firstRecordOf(index.row());
    if (!record)
        return false;
    LightProgrammer *programmer = m_renderEngine ? m_renderEngine->programmer() : nullptr;
    if (!programmer) {
        qWarning() << "[ChannelSheetModel] cannot edit: no render engine or programmer available";
        return false;
    }
    const QList<int> &members = m_sheet->rowMembers.at(index.row());
    if (debugSheet()) {
        qCDebug(lcUi).noquote() << "[ChannelSheetModel] edit fixture(s)" << members.size() << "parameter" << key
                                << "value" << number << "%" << "source=ChannelSheet";
    }
    // The merged row is the first fixture's: its channels decide for all.
    const int keyId = m_sheet->keyIds.value(key, -1);
    const ChannelSheetCell *cell = keyId < 0 ? nullptr : record->cell(keyId);
    // Refusing a parameter without a coarse channel happens before the first write, so a rejected
    // edit leaves every fixture of the row untouched.
    if (!cell || !cell->state.hasCoarse)
        return false;
    // Each member gets the value, not just the one whose record is displayed. The fixed source
    // name travels with the call to identify where the edit came from.
    for (int member : members)
        programmer->setParameter(m_sheet->records[size_t(member)].uuid, key, normalised,
                                 QStringLiteral("ChannelSheet"));
    // The empty role list tells views that any role may have changed.
    emit dataChanged(index, index, {});
    return true;
}

QList<ChannelSheetRow> ChannelSheetModel::rows() const
{
    QList<ChannelSheetRow> list;
    // Each row is copied with all its maps, so callers that only need a count or a position should
    // use the lighter reads below.
    list.reserve(m_sheet->rowMembers.size());
    for (int row = 0; row < m_sheet->rowMembers.size(); ++row)
        list << materializeRow(row);
    return list;
}

bool ChannelSheetModel::isRowGrouped(int index) const
{
    return index >= 0 && index < m_sheet->rowMembers.size() && m_sheet->rowMembers.at(index).size() > 1;
}

int ChannelSheetModel::groupedRowCount() const
{
    int count = 0;
    for (const QList<int> &members : m_sheet->rowMembers) {
        if (members.size() > 1)
            ++count;
    }
    return count;
}

int ChannelSheetModel::rowOfFixture(const QString &fixtureUuid) const
{
    // The uuid first becomes a record index, then the rows are searched for that index in order.
    // The last return covers a fixture that has a record but is listed in no row.
    const int record = m_sheet->recordByUuid.value(fixtureUuid, -1);
    if (record < 0)
        return -1;
    for (int row = 0; row < m_sheet->rowMembers.size(); ++row) {
        if (m_sheet->rowMembers.at(row).contains(record))
            return row;
    }
    return -1;
}

ChannelSheetRow ChannelSheetModel::rowAt(int index) const
{
    return materializeRow(index);
}

ChannelSheetRow ChannelSheetModel::materializeRow(int row) const
{
    // Identity comes from all members, but values, channels and state come from the first alone.
    // Every cell enters the values map, even an unknown one, while the DMX, source, merge and
    // channel maps get an entry only when the cell has that part. A missing key there means "none"
    // and not 0.
    ChannelSheetRow result;
    const Record *record = firstRecordOf(row);
    if (!record)
        return result;
    const QList<int> &members = m_sheet->rowMembers.at(row);
    for (int member : members) {
        const Record &each = m_sheet->records[size_t(member)];
        result.fixtureUuids << each.uuid;
        // Skipping numbers of 0 or less means that this list does not line up with fixtureUuids
        // position by position.
        if (each.userNumber > 0)
            result.fixtureNumbers << each.userNumber;
    }
    result.names = m_sheet->rowNames.value(row);
    result.groups = record->groups;
    result.grouped = members.size() > 1;
    for (const ChannelSheetCell &cell : record->cells) {
        const QString &key = m_sheet->keys.at(cell.keyId);
        const CellState &state = cell.state;
        result.values.insert(key, state.value);
        if (state.hasDmx) {
            result.dmx8Values.insert(key, state.dmx8);
            result.dmx16Values.insert(key, state.dmx16);
        }
        if (state.hasSource()) {
            const QString source = cellSource(cell);
            result.sources.insert(key, source);
            result.sourceTags.insert(key, source);
            result.sourceNames.insert(key, cellSourceName(cell));
            result.backgrounds.insert(key, cellBackground(cell));
        }
        if (state.hasMerge())
            result.mergeTags.insert(key, cellMergeTag(cell));
        result.toolTips.insert(key, cellToolTip(cell));
        if (state.hasCoarse) {
            result.universes.insert(key, state.universe);
            result.coarseChannels.insert(key, state.coarse);
        }
        if (state.hasFine)
            result.fineChannels.insert(key, state.fine);
    }
    result.active = record->active;
    result.hasError = record->hasError;
    result.errorText = record->errorText;
    return result;
}

bool ChannelSheetModel::isRowExpanded(int index) const
{
    // The state belongs to the row position, not to a fixture, and a row never toggled counts as
    // collapsed.
    return m_expandedRows.value(index, false);
}

void ChannelSheetModel::toggleRowExpanded(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    m_expandedRows.insert(index, !isRowExpanded(index));
    // The qualified call is needed because the parameter hides the inherited index() method. The
    // whole row is announced, for all roles.
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1), {});
}

QString ChannelSheetModel::formatFixtureNumberList(const QList<int> &numbers) const
{
    if (numbers.isEmpty())
        return QString();
    if (numbers.size() == 1)
        return QString::number(numbers.first());
    // Runs can only be found in ascending order, and the caller's list stays as it is. {5, 1, 2,
    // 3} is sorted to 1, 2, 3, 5: the run grows from 1 to 3, 5 closes it and starts its own, and
    // the result is "1-3, 5". A repeated number does not extend a run, so {2, 2} gives "2, 2".
    QList<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    int runStart = sorted.first();
    int runEnd = runStart;
    const auto closeRun = [&] {
        pieces << (runStart == runEnd ? QString::number(runStart)
                                      : QStringLiteral("%1-%2").arg(runStart).arg(runEnd));
    };
    for (int i = 1; i < sorted.size(); ++i) {
        if (sorted.at(i) == runEnd + 1) {
            runEnd = sorted.at(i);
            continue;
        }
        closeRun();
        runStart = runEnd = sorted.at(i);
    }
    // A run is written only when the next one starts, so the last one is still open after the
    // loop.
    closeRun();
    return pieces.join(QStringLiteral(", "));
}

QString ChannelSheetModel::sourceTextOf(const RenderedLightValue &value)
{
    if (value.sourceDetail.isEmpty())
        return value.sourceType;
    // The slash is part of what sourceTagOf() matches: its word "/channel" finds a detail that
    // begins with "channel".
    return value.sourceType + QLatin1Char('/') + value.sourceDetail;
}

// Two lists with equal signatures count as showing the same output. A Dimmer at 0.5 with DMX value
// 128 gives "dimmer=500:128", and a 16-bit value is added after another colon. Levels are compared
// in thousandths, so 0.5001 and 0.5 both give 500.
QString ChannelSheetModel::buildRenderSignature(const QList<RenderedLightValue> &values) const
{
    QStringList entries;
    entries.reserve(values.size());
    for (const RenderedLightValue &value : values) {
        QString entry = QStringLiteral("%1=%2:%3")
                            .arg(value.parameterName.toLower())
                            .arg(std::lround(value.finalValue * 1000.0))
                            .arg(value.dmx8Value);
        if (value.is16Bit)
            entry += QStringLiteral(":%1").arg(value.dmx16Value);
        // Only mode 2 tells sources apart. The short tag is used and not the full text, so two
        // different cues at the same level still match as "Track".
        if (m_groupingMode == 2)
            entry += QStringLiteral(":src=%1").arg(ChannelSheetModel::sourceTagOf(sourceTextOf(value)));
        entries << entry;
    }
    // Sorting makes the signature independent of the order in which the values were rendered.
    std::sort(entries.begin(), entries.end());
    return entries.join(QLatin1Char('|'));
}

QString ChannelSheetModel::sourceTagOf(const QString &source)
{
    // Looks for words anywhere in the trimmed, lower-cased text, so the words in the lists must be
    // lower case too. The order of the tests is the priority: "Programmer/Effect" is tagged
    // Programmer, and "cue/palette" is tagged Palette before the track words are tried.
    const QString text = source.trimmed().toLower();
    if (text.isEmpty())
        return QStringLiteral("-");
    const auto any = [&text](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (text.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    if (any({"highlight"}))
        return QStringLiteral("Highlight");
    if (any({"programmer"}))
        return QStringLiteral("Programmer");
    if (any({"palette"}))
        return QStringLiteral("Palette");
    if (any({"fx", "effect"}))
        return QStringLiteral("FX");
    if (any({"input", "keyboard", "channelwindow", "/channel", "override"}))
        return QStringLiteral("Input");
    if (any({"track", "clip", "cue", "fixedcue"}))
        return QStringLiteral("Track");
    // Text that matches no word still names some source, so it counts as Input. The dash is kept
    // for empty text.
    return QStringLiteral("Input");
}

QString ChannelSheetModel::sourceTag(const QString &source)
{
    // The invokable methods of this kind are thin covers, so the static functions behind them can
    // also be used without a model object.
    return sourceTagOf(source);
}

QColor ChannelSheetModel::colorForSource(const QString &source)
{
    const QString tag = sourceTagOf(source);
    // Highlight is handled apart because its colour is a preference of the controller.
    // backgroundOfTag() has no entry for it and would return the neutral grey.
    if (tag == QLatin1String("Highlight"))
        return highlightBackground();
    return backgroundOfTag(tag);
}

QColor ChannelSheetModel::highlightBackground()
{
    LightController *controller = LightController::instance();
    QColor color = controller ? controller->highlightColor() : QColor(QStringLiteral("#FFD54A"));
    // Replaces whatever alpha the chosen colour has. At 170 against 95 for the other tags, a
    // highlighted cell stands out.
    color.setAlpha(170);
    return color;
}

QColor ChannelSheetModel::backgroundOfTag(const QString &tag)
{
    if (tag == QLatin1String("Programmer"))
        return QColor(255, 165, 0, 95);
    if (tag == QLatin1String("Track"))
        return QColor(60, 179, 113, 95);
    if (tag == QLatin1String("Palette"))
        return QColor(255, 105, 180, 95);
    if (tag == QLatin1String("FX"))
        return QColor(138, 43, 226, 95);
    if (tag == QLatin1String("Input"))
        return QColor(135, 206, 250, 95);
    // The dash and unknown tags end here, with the same grey that data() gives a cell without a
    // source.
    return QColor(200, 200, 200, 60);
}

QColor ChannelSheetModel::textColorForSource(const QString &source)
{
    return textColorOfTag(sourceTagOf(source));
}

QColor ChannelSheetModel::textColorOfTag(const QString &tag)
{
    // The one dark text colour, meant for the stronger highlight background; the other tags use
    // near-white text.
    if (tag == QLatin1String("Highlight"))
        return QColor(32, 32, 32, 255);
    if (tag == QLatin1String("Programmer"))
        return QColor(255, 245, 227, 255);
    if (tag == QLatin1String("Track"))
        return QColor(239, 255, 244, 255);
    if (tag == QLatin1String("Palette"))
        return QColor(255, 240, 248, 255);
    if (tag == QLatin1String("FX"))
        return QColor(249, 240, 255, 255);
    if (tag == QLatin1String("Input"))
        return QColor(240, 248, 255, 255);
    return QColor(231, 234, 240, 255);
}

QString ChannelSheetModel::mergeTag(const RenderedLightValue &value)
{
    return mergeTagOf(value);
}

QString ChannelSheetModel::mergeTagOf(const RenderedLightValue &value)
{
    // The marks do not exclude each other and keep this fixed order: a value with blackout and HTP
    // set gives "BLACKOUT HTP". Without marks the text is empty, which lets the tooltip drop its
    // line.
    QStringList tags;
    if (value.blackoutActive)
        tags << QStringLiteral("BLACKOUT");
    if (value.grandMasterScaled)
        tags << QStringLiteral("GM");
    if (value.htp)
        tags << QStringLiteral("HTP");
    if (value.ltp)
        tags << QStringLiteral("LTP");
    if (value.trackMasterScaled)
        tags << QStringLiteral("TM");
    if (tags.isEmpty())
        return QString();
    return tags.join(QLatin1Char(' '));
}

QString ChannelSheetModel::buildToolTip(const RenderedLightValue &value)
{
    return toolTipOf(value);
}

QString ChannelSheetModel::toolTipOf(const RenderedLightValue &value)
{
    QStringList lines;
    lines << QStringLiteral("Fixture: %1").arg(value.fixtureName);
    lines << QStringLiteral("Parameter: %1 (%2)").arg(value.parameterName, value.parameterType);
    lines << QStringLiteral("Final: %1%").arg(std::lround(value.finalValue * 100.0));
    lines << QStringLiteral("DMX 8: %1").arg(value.dmx8Value);
    if (value.is16Bit)
        lines << QStringLiteral("DMX 16: %1").arg(value.dmx16Value);
    lines << QStringLiteral("Source: %1").arg(sourceTagOf(sourceTextOf(value)));
    // Held in a local variable because the table below stores the address of each text, which must
    // stay valid until the loop ends.
    const QString tags = mergeTagOf(value);
    const std::pair<const char *, const QString *> optional[] = {{"Source Name: %1", &value.sourceName},
                                                                 {"Track: %1", &value.trackName},
                                                                 {"Cue: %1", &value.cueName},
                                                                 {"Palette: %1", &value.paletteName},
                                                                 {"Tags: %1", &tags}};
    for (const auto &[format, text] : optional) {
        // Each format holds one placeholder, and lines whose text is empty are left out.
        if (!text->isEmpty())
            lines << QString::fromLatin1(format).arg(*text);
    }
    // This test and the one on the coarse channel are independent. With universe 0 and coarse
    // channel 0 only the line for a virtual parameter appears; with universe 1, coarse 5 and fine
    // 0 the line ends in "Fine: N/A".
    if (value.universe > 0) {
        lines << QStringLiteral("Universe: %1  Coarse: %2  Fine: %3")
                     .arg(value.universe)
                     .arg(value.coarseChannel)
                     .arg(value.fineChannel > 0 ? QString::number(value.fineChannel) : QStringLiteral("N/A"));
    }
    if (value.coarseChannel <= 0)
        lines << QStringLiteral("Parametre virtuel - aucun canal DMX");
    if (!value.error.isEmpty())
        lines << QStringLiteral("Error: %1").arg(value.error);
    return lines.join(QLatin1Char('\n'));
}

} // namespace Orvalis::Light
