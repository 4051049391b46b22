/*
 * Keeps a table of patched fixtures and their parameter levels in step with the light render while
 * doing as little work as possible. A refresh compares a text signature of the patch and display
 * settings, then either rebuilds the records from the patch or updates them in place. Both paths
 * run updateRecords(), which merges rendered values, DMX frames and source overrides into one
 * state per cell, and deriveRowMembers(), which turns records into rows. The last render stays
 * referenced in m_sheet->shownValues, which makes address comparisons with it meaningful and lets
 * source and tooltip texts be made on demand. updateRecords() must therefore run before rows are
 * derived or cell texts are read.
 */
#include "lightwindows/sheets/ChannelSheetModel.h"

#include "base/Logging.h"
#include "light/model/DmxValueMapper.h"
#include "light/model/FixtureGroupManager.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/output/LogThrottle.h"
#include "light/programmer/LightSelectionManager.h"
#include "light/render/DmxOutputOverride.h"
#include "light/render/LightController.h"
#include "light/render/LightRenderEngine.h"
#include "lightwindows/programmer/EncoderParameters.h"
#include "lightwindows/sheets/ChannelSheetModelState.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvalis::Light {

namespace {

bool debugSheet()
{
    // A variable set to an empty text still counts as set. The environment is asked at each call.
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_CHANNEL_SHEET");
}

const QString &highlightSource()
{
    static const QString text = QStringLiteral("Highlight");
    return text;
}

const QString &manualSource()
{
    static const QString text = QStringLiteral("Manual DMX Override");
    return text;
}

const QString &inputCategory()
{
    static const QString text = QStringLiteral("Input");
    return text;
}

// Renders hand out the same shared texts again while nothing changes.
inline bool sameText(const QString &a, const QString &b)
{
    // Equal sizes are established first, so memcmp stays inside both buffers. Two empty texts are
    // equal whatever their pointers, and a shared buffer spares the byte comparison.
    const qsizetype size = a.size();
    if (size != b.size())
        return false;
    const QChar *left = a.constData();
    const QChar *right = b.constData();
    return size == 0 || left == right || std::memcmp(left, right, size_t(size) * sizeof(QChar)) == 0;
}

// The fields of a rendered value that its category, tags and tooltip show.
bool sameShownFields(const RenderedLightValue &a, const RenderedLightValue &b)
{
    // The final level is compared in whole percents: 0.501 and 0.504 both round to 50 and count as
    // equal here, while the raw DMX fields can still tell the two values apart.
    return a.dmx8Value == b.dmx8Value && a.is16Bit == b.is16Bit && a.dmx16Value == b.dmx16Value
           && a.universe == b.universe && a.coarseChannel == b.coarseChannel && a.fineChannel == b.fineChannel
           && a.blackoutActive == b.blackoutActive && a.grandMasterScaled == b.grandMasterScaled
           && a.htp == b.htp && a.ltp == b.ltp && a.trackMasterScaled == b.trackMasterScaled
           && std::lround(a.finalValue * 100.0) == std::lround(b.finalValue * 100.0)
           && sameText(a.sourceType, b.sourceType) && sameText(a.sourceDetail, b.sourceDetail)
           && sameText(a.sourceName, b.sourceName) && sameText(a.fixtureName, b.fixtureName)
           && sameText(a.parameterName, b.parameterName) && sameText(a.parameterType, b.parameterType)
           && sameText(a.trackName, b.trackName) && sameText(a.cueName, b.cueName)
           && sameText(a.paletteName, b.paletteName) && sameText(a.error, b.error);
}

// A print of the shown fields of a rendered value: texts by identity
// (renders share their texts while nothing changes), the rest by value.
// While the printed value lives, an equal print means equal fields.
quint64 shownPrint(const RenderedLightValue &v)
{
    quint64 h = 0x243F6A8885A308D3ull;
    const auto mix = [&h](quint64 x) {
        // For a given state, xor, multiplication by an odd number and the xor with a shifted copy
        // are each reversible on 64 bits, so two different words leave two different states at
        // this step. The shift brings high bits down, where the next multiplication can spread
        // them again.
        h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    const auto text = [&mix](const QString &t) {
        // An empty text mixes in 0 whatever its pointer, in line with sameText(). The size goes in
        // from bit 48 up, so texts that start at one address but differ in length give different
        // words.
        mix(t.isEmpty() ? 0 : quint64(reinterpret_cast<quintptr>(t.constData())) ^ (quint64(t.size()) << 48));
    };
    // The casts to quint32 stop sign extension: a value of -1 fills its own 32 bits and leaves the
    // other half of the word alone.
    mix((quint64(quint32(v.dmx8Value)) << 32) | quint32(v.dmx16Value));
    mix((quint64(quint32(v.universe)) << 32) | quint32(v.coarseChannel));
    mix((quint64(quint32(v.fineChannel)) << 32) | quint32(std::lround(v.finalValue * 100.0)));
    // One bit per flag keeps combinations apart: a 16-bit HTP value with the other flags clear
    // gives 1 | 8 = 9.
    mix(quint64(v.is16Bit) | quint64(v.blackoutActive) << 1 | quint64(v.grandMasterScaled) << 2
        | quint64(v.htp) << 3 | quint64(v.ltp) << 4 | quint64(v.trackMasterScaled) << 5);
    text(v.sourceType);
    text(v.sourceDetail);
    text(v.sourceName);
    text(v.fixtureName);
    text(v.parameterName);
    text(v.parameterType);
    text(v.trackName);
    text(v.cueName);
    text(v.paletteName);
    text(v.error);
    return h;
}

QString overrideToolTip(const QString &source, int universe, int channel, int value)
{
    // Each arg() fills the lowest numbered marker left, so a source text holding a marker of its
    // own would shift the later numbers. Both callers pass fixed texts without one.
    return QStringLiteral("Source: %1\nUniverse: %2  Channel: %3\nValue: %4")
        .arg(source)
        .arg(universe)
        .arg(channel)
        .arg(value);
}

} // namespace

// What one update reads: the render's values and frames, the override
// store, and the highlight colour once at most.
struct ChannelSheetModel::CellEnv
{
    // This shared copy keeps the list alive for the whole update, so pointers to its elements can
    // be handed to buildCell().
    QList<RenderedLightValue> values;
    QHash<int, DmxFrame> frames;
    DmxOutputOverride *store = nullptr;
    bool anyOverride = false;
    // Universe 0 goes with the null frame below, so a first question about universe 0 reads as no
    // frame without a lookup.
    int frameUniverse = 0;
    const char *frameData = nullptr;
    qsizetype frameSize = 0;

    // Remembers the frame of the last universe asked for, so successive cells in one universe cost
    // a single hash lookup. The pointer leads into the frames member, which must not be modified
    // while the struct is in use.
    int byteAt(int universe, int channel)
    {
        if (universe != frameUniverse) {
            frameUniverse = universe;
            frameData = nullptr;
            frameSize = 0;
            if (universe > 0) {
                const auto it = frames.constFind(universe);
                if (it != frames.cend()) {
                    frameData = it->data.constData();
                    frameSize = it->data.size();
                }
            }
        }
        // Channels count from 1. A missing channel (0 or less), one past the frame's data and a
        // universe without a frame read as level 0 rather than as an error.
        if (channel < 1 || channel > DmxFrame::ChannelCount || channel > frameSize || !frameData)
            return 0;
        // Plain char may be signed, in which case a level of 255 would come out as -1 without the
        // cast.
        return quint8(frameData[channel - 1]);
    }
};

// Turns a parameter name into a small id that serves as an index into keys. Names whose canonical
// forms differ just in case or outer spaces share an id. The raw spelling is remembered too, so
// canonicalising happens once per spelling.
int ChannelSheetModel::keyIdForName(const QString &parameterName) const
{
    const auto found = m_sheet->keyIdByName.constFind(parameterName);
    if (found != m_sheet->keyIdByName.cend())
        return *found;
    const QString canonical = canonicalParameterName(parameterName);
    const QString key = canonical.toLower().trimmed();
    int id = -1;
    if (!canonical.isEmpty() && !key.isEmpty()) {
        id = m_sheet->keyIds.value(key, -1);
        if (id < 0) {
            // The id is the list size before the append, hence the index of the new key: with
            // three keys known, the next one gets 3. Records and remembered chains store these
            // ids, so keys must not be reordered or removed while they are in use.
            id = int(m_sheet->keys.size());
            m_sheet->keys << key;
            m_sheet->keyIds.insert(key, id);
        }
    }
    // A result of -1 is stored as well, so a name without a usable key is not canonicalised again
    // at each render.
    m_sheet->keyIdByName.insert(parameterName, id);
    return id;
}

namespace {

// Index of the key's cell, inserted in key order when absent.
int cellFor(ChannelSheetRecord &record, int keyId, const QStringList &keys, bool *inserted)
{
    const int existing = record.cellIndex(keyId);
    if (existing >= 0) {
        *inserted = false;
        return existing;
    }
    const QString &key = keys.at(keyId);
    // Finds the first cell with a greater key and inserts before it, or at the end when there is
    // none: "pan" goes to index 1 between "dimmer" and "tilt". The insertion moves later cells, so
    // indices and references taken earlier may no longer fit.
    auto at = std::find_if(record.cells.begin(), record.cells.end(),
                           [&](const ChannelSheetCell &cell) { return key < keys.at(cell.keyId); });
    ChannelSheetCell cell;
    cell.keyId = keyId;
    at = record.cells.insert(at, std::move(cell));
    *inserted = true;
    return int(at - record.cells.begin());
}

} // namespace

// Adds one patch entry to the record's cell for that key. Several entries can meet in one cell,
// for instance a mode parameter and the channel that carries it; the first usable coarse and the
// first usable fine channel win, each on its own.
void ChannelSheetModel::addPatchedParameter(Record &record, const FixtureInstance &fixture,
                                            const QString &parameterName, int coarseChannel, int fineChannel)
{
    const int keyId = keyIdForName(parameterName);
    if (keyId < 0)
        return;
    bool inserted = false;
    ChannelSheetCell &cell = record.cells[size_t(cellFor(record, keyId, m_sheet->keys, &inserted))];
    // Channel offset and start address both count from 1, so one is taken off: channel 3 of a
    // fixture at address 101 is DMX channel 103. An offset of 0 or less means there is no such
    // channel and stays 0.
    const int coarse = coarseChannel > 0 ? coarseChannel + fixture.dmxAddress - 1 : 0;
    const int fine = fineChannel > 0 ? fineChannel + fixture.dmxAddress - 1 : 0;
    // Marks the cell as owned by the patch, which keeps updateRecords() from removing it when the
    // render stops listing the parameter.
    cell.fromPatch = true;
    if (coarse > 0 && !cell.patchHasCoarse) {
        cell.patchHasCoarse = true;
        cell.patchCoarse = coarse;
        cell.patchUniverse = fixture.universe;
    }
    if (fine > 0 && !cell.patchHasFine) {
        cell.patchHasFine = true;
        cell.patchFine = fine;
    }
    // The tooltip's patch channels come from the entry that created the cell; later entries under
    // the same key leave them as they are.
    if (inserted) {
        cell.tipUniverse = fixture.universe;
        cell.tipCoarse = coarse;
        cell.tipFine = fine;
    }
}

// Works in layers, each overwriting what the one before it set: patch channels, then the rendered
// value, then the bytes in the DMX frame, then a forced level from the override store. The result
// goes to a separate state so that the caller can compare it with the cell's current one.
void ChannelSheetModel::buildCell(ChannelSheetCell &cell, const RenderedLightValue *rendered, CellEnv &env,
                                  CellState &out) const
{
    // Each field set here must be reset, because updateRecords() passes in one state object again
    // and again and it may hold what another cell showed before. The value -1 stands for no level
    // and remains when the cell has neither a channel nor a rendered value.
    out.value = -1.0;
    out.hasDmx = false;
    out.dmx8 = 0;
    out.dmx16 = 0;
    out.hasCoarse = cell.patchHasCoarse;
    out.universe = cell.patchUniverse;
    out.coarse = cell.patchCoarse;
    out.hasFine = cell.patchHasFine;
    out.fine = cell.patchFine;
    out.origin = CellState::Patch;
    out.forced = 0;
    out.active = false;

    if (rendered) {
        // The print spares reading the previous value while its texts are
        // the same objects; only a differing print compares the fields.
        const QList<RenderedLightValue> &shown = m_sheet->shownValues;
        const quint64 print = shownPrint(*rendered);
        if (cell.shownIndex < 0 || cell.shownIndex >= shown.size()
            || (print != cell.shownPrint && !sameShownFields(shown.at(cell.shownIndex), *rendered))) {
            // A new version drops the texts made for the old value. The version is also copied
            // into the state, which records there that shown fields have changed even where the
            // level has not.
            ++cell.renderedVersion;
            cell.sourceMade = false;
            cell.toolTipMade = false;
        }
        cell.shownPrint = print;
        out.origin = CellState::Rendered;
        out.value = rendered->finalValue;
        out.hasDmx = true;
        out.dmx8 = rendered->dmx8Value;
        out.dmx16 = rendered->dmx16Value;
        out.hasCoarse = true;
        out.universe = rendered->universe;
        out.coarse = rendered->coarseChannel;
        // Set even when the rendered fine channel is 0 or less; the level code below tests the
        // number itself before it reads a second byte.
        out.hasFine = true;
        out.fine = rendered->fineChannel;
        out.active = rendered->finalValue > 0.0;
    }
    out.renderedVersion = rendered ? cell.renderedVersion : 0;
    if (!out.hasCoarse)
        return;

    // The level on the wire. A rendered parameter without any channel
    // (a virtual dimmer) keeps its rendered level.
    const int fine = out.hasFine ? out.fine : -1;
    if (!(rendered && out.coarse <= 0 && fine <= 0)) {
        const int high = env.byteAt(out.universe, out.coarse);
        double value = 0.0;
        out.hasDmx = true;
        out.dmx8 = high;
        if (fine > 0) {
            const int low = env.byteAt(out.universe, fine);
            // Coarse is the high byte: 128 and 64 give 128 * 256 + 64 = 32832, a level of about
            // 0.501. With the coarse channel alone, 128 gives 128 / 255, about 0.502.
            out.dmx16 = high * 256 + low;
            value = out.dmx16 / 65535.0;
        } else {
            value = high / 255.0;
            out.dmx16 = DmxValueMapper::toDmx16(value);
        }
        out.value = std::clamp(value, 0.0, 1.0);
        // A cell whose rendered level is above 0 stays active even if the frame carries 0 on its
        // channels.
        out.active = out.active || out.value > 0.0;
    }

    // Overrides are looked up by coarse channel, so a cell without one cannot have any.
    // anyOverride also implies that the store pointer is not null, which the calls below rely on.
    if (!env.anyOverride || out.coarse <= 0)
        return;
    double forced = -1.0;
    // Highlight is asked first and wins over manual. The manual source counts just for cells the
    // render does not list. A negative source value means no level, so the chain goes on to the
    // next case, and if neither applies the state keeps its origin and level.
    if (env.store->hasSourceOverride(out.universe, out.coarse, highlightSource())
        && (forced = env.store->sourceValue(out.universe, out.coarse, highlightSource())) >= 0.0) {
        out.origin = CellState::Highlight;
    } else if (!rendered && env.store->hasSourceOverride(out.universe, out.coarse, manualSource())
               && (forced = env.store->sourceValue(out.universe, out.coarse, manualSource())) >= 0.0) {
        out.origin = CellState::Manual;
    } else {
        return;
    }
    // The forced level is on the 0 to 255 scale: 51 becomes 0.2. The byte is kept in forced too,
    // for the override tooltip.
    out.value = std::clamp(forced / 255.0, 0.0, 1.0);
    out.hasDmx = true;
    out.dmx8 = int(std::lround(forced));
    out.forced = out.dmx8;
    out.active = out.active || forced > 0.0;
}

// Gives the rendered value the cell was last built from, or null when there was none. The pointer
// leads into shownValues and is good just until the next update replaces that list.
const RenderedLightValue *ChannelSheetModel::renderedOf(const ChannelSheetCell &cell) const
{
    const QList<RenderedLightValue> &shown = m_sheet->shownValues;
    if (cell.shownIndex < 0 || cell.shownIndex >= shown.size())
        return nullptr;
    return &shown.at(cell.shownIndex);
}

QColor ChannelSheetModel::cachedHighlightBackground() const
{
    // updateRecords() clears the flag even when it finds nothing changed, so the colour is read at
    // most once between two updates and a new colour is picked up after the next one.
    if (!m_sheet->highlightRead) {
        m_sheet->highlightRead = true;
        m_sheet->highlightBackground = highlightBackground();
    }
    return m_sheet->highlightBackground;
}

QString ChannelSheetModel::cellSource(const ChannelSheetCell &cell) const
{
    switch (cell.state.origin) {
    case CellState::Rendered:
        // The text is made at the first request after a change and kept in the cell. buildCell()
        // clears sourceMade when the shown fields differ.
        if (!cell.sourceMade && renderedOf(cell)) {
            const RenderedLightValue &rendered = *renderedOf(cell);
            cell.sourceMade = true;
            cell.renderedSource = sourceTagOf(rendered.sourceType);
            // A detail is added after a slash: the tag "Cue" with the detail "12" gives "Cue/12".
            if (!rendered.sourceDetail.isEmpty())
                cell.renderedSource += QLatin1Char('/') + rendered.sourceDetail;
        }
        return cell.renderedSource;
    case CellState::Highlight:
        return highlightSource();
    case CellState::Manual:
        return inputCategory();
    case CellState::Patch:
        break;
    }
    return QString();
}

QString ChannelSheetModel::cellSourceName(const ChannelSheetCell &cell) const
{
    switch (cell.state.origin) {
    case CellState::Rendered:
        return renderedOf(cell) ? renderedOf(cell)->sourceName : QString();
    case CellState::Highlight:
        return highlightSource();
    case CellState::Manual:
        return manualSource();
    case CellState::Patch:
        break;
    }
    return QString();
}

QColor ChannelSheetModel::cellBackground(const ChannelSheetCell &cell) const
{
    // The source text may carry a detail after the tag, so the tag is taken from it again before a
    // colour is chosen.
    const QString tag = sourceTagOf(cellSource(cell));
    return tag == highlightSource() ? cachedHighlightBackground() : backgroundOfTag(tag);
}

QColor ChannelSheetModel::cellTextColor(const ChannelSheetCell &cell) const
{
    return textColorOfTag(sourceTagOf(cellSource(cell)));
}

QString ChannelSheetModel::cellMergeTag(const ChannelSheetCell &cell) const
{
    // A merge tag describes a rendered value, so patch cells and cells forced by an override have
    // an empty one.
    if (cell.state.origin == CellState::Rendered && renderedOf(cell))
        return mergeTagOf(*renderedOf(cell));
    return QString();
}

QString ChannelSheetModel::cellToolTip(const ChannelSheetCell &cell) const
{
    const CellState &state = cell.state;
    switch (state.origin) {
    case CellState::Rendered:
        // Only the rendered tooltip is cached, under the same rule as the source text; the
        // override and patch tooltips are put together from a few numbers at each request.
        if (!cell.toolTipMade && renderedOf(cell)) {
            cell.toolTipMade = true;
            cell.renderedToolTip = toolTipOf(*renderedOf(cell));
        }
        return cell.renderedToolTip;
    case CellState::Highlight:
        return overrideToolTip(highlightSource(), state.universe, state.coarse, state.forced);
    case CellState::Manual:
        return overrideToolTip(manualSource(), state.universe, state.coarse, state.forced);
    case CellState::Patch:
        break;
    }
    if (cell.tipCoarse > 0) {
        return QStringLiteral("Patch: Universe %1  Coarse: %2  Fine: %3")
            .arg(cell.tipUniverse)
            .arg(cell.tipCoarse)
            .arg(cell.tipFine > 0 ? QString::number(cell.tipFine) : QStringLiteral("N/A"));
    }
    return QStringLiteral("Parametre virtuel - aucun canal DMX");
}

// Builds the records and parameter columns from the patch alone; levels come later from
// updateRecords(). m_patch must not be null here, which rebuild() checks before it calls.
void ChannelSheetModel::rebuildRecords()
{
    Sheet &sheet = *m_sheet;
    // Record indices and cells are new, so the next updateRecords() must neither take its early
    // return nor trust remembered places.
    sheet.recordsFresh = true;
    sheet.records.clear();
    sheet.recordByUuid.clear();

    QSet<QString> selected;
    if (m_selectionManager) {
        const QStringList uuids = m_selectionManager->selectedFixtureUuids();
        selected = QSet<QString>(uuids.cbegin(), uuids.cend());
    }
    const QList<FixtureInstance> fixtures = m_patch->fixtures();
    // The columns depend on the modes' names only: one fixture per distinct
    // mode gives the same names in the same order.
    QStringList visible;
    QSet<QString> modesSeen;
    for (const FixtureInstance &fixture : fixtures) {
        if (fixture.uuid.trimmed().isEmpty() || !fixture.enabled)
            continue;
        if (m_filterMode == 2 && !selected.contains(fixture.uuid))
            continue;
        const FixtureMode *mode = fixture.selectedMode();
        if (!mode)
            continue;
        QString modeKey;
        // Separator characters keep neighbouring pieces apart: without them the names "ab", "c"
        // and "a", "bc" would run together into the same text.
        for (const FixtureParameter &parameter : mode->parameters)
            modeKey += parameter.name + QLatin1Char('\x1f') + QString::number(int(parameter.type))
                       + QLatin1Char('\x1e');
        modeKey += QLatin1Char('\x1d');
        // The channels enter the key just when the mode has no parameters, so fixtures with equal
        // parameters count as one mode here even if their channels differ.
        if (mode->parameters.isEmpty()) {
            for (const FixtureChannel &channel : mode->channels) {
                modeKey += channel.effectiveParameterName() + QLatin1Char('\x1f') + channel.type
                           + QLatin1Char('\x1f') + QString::number(int(channel.parameterType)) + QLatin1Char('\x1e');
            }
        }
        if (modesSeen.contains(modeKey))
            continue;
        modesSeen.insert(modeKey);
        // From here on the list holds one representative per distinct mode, not each fixture that
        // will get a record.
        visible << fixture.uuid;
    }

    m_parameterColumns.clear();
    const QStringList names = uniqueTrimmedStrings(collectParameterNames(m_patch, visible));
    for (const QString &name : names) {
        if (isParameterVisible(name))
            m_parameterColumns << name;
    }
    sheet.columnKeyIds.clear();
    // Column n and key id n describe the same parameter, so this list must be refilled whenever
    // the columns change.
    for (const QString &name : std::as_const(m_parameterColumns))
        sheet.columnKeyIds << keyIdForName(name);

    const FixtureGroupManager *groups = m_patch->groupManager();
    // The count of distinct modes is a lower estimate; the vector still grows when several
    // fixtures share a mode.
    sheet.records.reserve(size_t(visible.size()));
    // Unlike the pass above, this one also takes fixtures without a selected mode. Their record
    // starts without cells and yields no row until the render supplies a parameter.
    for (const FixtureInstance &fixture : fixtures) {
        if (fixture.uuid.trimmed().isEmpty() || !fixture.enabled)
            continue;
        if (m_filterMode == 2 && !selected.contains(fixture.uuid))
            continue;
        Record record;
        record.uuid = fixture.uuid;
        record.userNumber = m_patch->userNumberOf(fixture.uuid);
        record.name = fixture.displayName();
        record.universe = fixture.universe;
        QStringList groupNames;
        for (const QString &groupUuid : groups->groupsContainingFixture(fixture.uuid)) {
            const QString name = groups->group(groupUuid).name;
            if (!name.isEmpty())
                groupNames << name;
        }
        record.groups = groupNames.join(QStringLiteral(", "));
        if (const FixtureMode *mode = fixture.selectedMode()) {
            // Parameters go in before channels because addPatchedParameter() keeps the first
            // channel it is given; the channel list then fills what the parameters left open.
            for (const FixtureParameter &parameter : mode->parameters)
                addPatchedParameter(record, fixture, parameter.name, parameter.coarseChannel, parameter.fineChannel);
            for (const FixtureChannel &channel : mode->channels) {
                // The name falls back from the effective parameter name to the type's text, then
                // to the channel's own name, so a channel is left out just when none of them gives
                // a key.
                QString name = channel.effectiveParameterName();
                if (name.trimmed().isEmpty())
                    name = parameterTypeToString(channel.parameterType);
                if (name.trimmed().isEmpty())
                    name = channel.name;
                // The first number of 1 or more wins: a coarse index of 0 with a coarse channel of
                // 5 gives 5. The plain index serves last.
                const int coarse = channel.coarseChannelIndex >= 1 ? channel.coarseChannelIndex
                                   : channel.coarseChannel >= 1    ? channel.coarseChannel
                                                                   : channel.index;
                const int fine = channel.fineChannelIndex >= 1 ? channel.fineChannelIndex : channel.fineChannel;
                addPatchedParameter(record, fixture, name, coarse, fine);
            }
        }
        // With a repeated uuid the first record keeps the entry and receives the rendered values.
        // The index is taken before the record is appended, and the uuid is read before the record
        // is moved away.
        if (!sheet.recordByUuid.contains(record.uuid))
            sheet.recordByUuid.insert(record.uuid, int(sheet.records.size()));
        sheet.records.push_back(std::move(record));
    }
}

// Brings each record up to date with the current render and returns whether anything shown has
// changed. It works in two passes: the first threads the rendered values into one list per record,
// the second assigns them to cells and builds the cell states.
bool ChannelSheetModel::updateRecords()
{
    Sheet &sheet = *m_sheet;
    CellEnv env;
    if (m_renderEngine) {
        // Copying the lists shares their data rather than duplicating it, which is what allows the
        // later checks to compare addresses.
        env.values = m_renderEngine->renderedValues().values;
        env.frames = m_renderEngine->frames();
    }
    env.store = DmxOutputOverride::instance();
    sheet.highlightRead = false;
    // The shortcut below does not compare the store's contents, so overridesChanged must be set
    // whenever an override changes; otherwise an unchanged render would hide it.
    env.anyOverride = env.store && !env.store->isEmpty();

    // Same render, same frames, same overrides: nothing can have changed.
    if (!sheet.recordsFresh && !sheet.overridesChanged && env.values.size() == sheet.shownValues.size()
        && env.values.constData() == sheet.shownValues.constData() && env.frames.isSharedWith(sheet.shownFrames)) {
        // Equal addresses prove an unchanged render because shownValues and shownFrames still hold
        // the last data, so a newer list cannot occupy the same memory. The change flags are
        // cleared here, or those of an earlier update would look current.
        for (Record &rec : sheet.records)
            rec.changed = rec.flagsChanged = false;
        return false;
    }
    const bool freshRecords = sheet.recordsFresh;
    sheet.recordsFresh = false;
    sheet.overridesChanged = false;
    sheet.shownFrames = env.frames;

    // Each record's rendered values, in render order.
    const QList<RenderedLightValue> &values = env.values;
    const size_t count = size_t(values.size());
    // These three arrays form a linked list per record without allocating one for each. If values
    // 0 and 2 belong to record 5, firstValue[5] is 0, nextValue[0] is 2, nextValue[2] is -1 and
    // lastValue[5] is 2.
    sheet.nextValue.assign(count, -1);
    sheet.firstValue.assign(sheet.records.size(), -1);
    sheet.lastValue.assign(sheet.records.size(), -1);
    // A place whose uuid is the very text of the last render's value there
    // (still alive in shownValues) belongs to the same record as then.
    const bool samePlaces = !freshRecords && sheet.placeUuids.size() == count;
    // samePlaces is worked out before this resize, since afterwards the sizes would match in any
    // case. Fresh records void it because their indices may have been dealt out anew.
    sheet.placeUuids.resize(count);
    sheet.placeRecords.resize(count);
    int record = -1;
    for (size_t i = 0; i < count; ++i) {
        const QString &uuid = values.at(qsizetype(i)).fixtureUuid;
        const void *text = uuid.constData();
        if (samePlaces && sheet.placeUuids[i] == text && !uuid.isEmpty()) {
            record = sheet.placeRecords[i];
        } else {
            // Values in a run with the same uuid keep the record found for the first of them, so
            // the hash is asked once per run.
            if (i == 0 || !sameText(uuid, values.at(qsizetype(i) - 1).fixtureUuid))
                record = sheet.recordByUuid.value(uuid, -1);
            sheet.placeUuids[i] = text;
            // A missing record is remembered as -1 too, so values of fixtures that are disabled or
            // filtered out skip the lookup next time.
            sheet.placeRecords[i] = record;
        }
        if (record < 0)
            continue;
        int &last = sheet.lastValue[size_t(record)];
        if (last < 0)
            sheet.firstValue[size_t(record)] = int(i);
        else
            sheet.nextValue[size_t(last)] = int(i);
        last = int(i);
    }

    bool anyChange = false;
    CellState state;
    for (size_t r = 0; r < sheet.records.size(); ++r) {
        Record &rec = sheet.records[r];
        bool changed = false;
        // Clears the link to the last render, so that after the loop -1 marks a cell the new
        // render does not mention.
        for (ChannelSheetCell &cell : rec.cells)
            cell.renderIndex = -1;
        bool hasError = false;
        QString errorText;
        size_t position = 0;
        for (int i = sheet.firstValue[r]; i >= 0; i = sheet.nextValue[size_t(i)], ++position) {
            const RenderedLightValue &value = values.at(i);
            // Renders list a fixture's parameters in the same order with the
            // same texts: remember which cell each place went to.
            if (position >= rec.chain.size())
                rec.chain.resize(position + 1);
            ChannelSheetRecord::ChainEntry &entry = rec.chain[position];
            int index = entry.cell;
            // A remembered index is used just if the text matches, the index is in range and the
            // cell there still has the key. The last test catches cells that were moved by an
            // insertion in this same loop.
            if (!sameText(entry.name, value.parameterName) || index < 0 || index >= int(rec.cells.size())
                || rec.cells[size_t(index)].keyId != entry.keyId) {
                entry.name = value.parameterName;
                entry.keyId = keyIdForName(value.parameterName);
                index = -1;
                if (entry.keyId >= 0) {
                    bool inserted = false;
                    index = cellFor(rec, entry.keyId, sheet.keys, &inserted);
                    changed = changed || inserted;
                }
                entry.cell = index;
            }
            if (index < 0)
                continue;
            // If two values lead to one cell, the later one in render order wins. The error text
            // likewise ends up as the last non-empty one.
            rec.cells[size_t(index)].renderIndex = i;
            if (!value.error.isEmpty()) {
                hasError = true;
                errorText = value.error;
            }
        }
        // A cell lives on through the patch or the current render. One that came from an earlier
        // render and is in neither goes away, and the key order of the rest is kept.
        const auto gone = std::remove_if(rec.cells.begin(), rec.cells.end(), [](const ChannelSheetCell &cell) {
            return !cell.fromPatch && cell.renderIndex < 0;
        });
        if (gone != rec.cells.end()) {
            rec.cells.erase(gone, rec.cells.end());
            changed = true;
            // Erasing shifted the cells, so remembered positions are dropped and looked up again
            // at the next render.
            for (ChannelSheetRecord::ChainEntry &entry : rec.chain)
                entry.cell = -1;
        }
        bool active = false;
        for (ChannelSheetCell &cell : rec.cells) {
            buildCell(cell, cell.renderIndex >= 0 ? &values.at(cell.renderIndex) : nullptr, env, state);
            // The index now counts in the new render while shownValues still holds the old one, so
            // renderedOf() must not be called between here and the end of this method.
            cell.shownIndex = cell.renderIndex;
            if (!state.sameAs(cell.state)) {
                // Swapping hands the old state back as scratch space for the next cell;
                // buildCell() resets it before use.
                std::swap(cell.state, state);
                changed = true;
            }
            active = active || cell.state.active;
        }
        rec.changed = changed;
        // Kept apart from changed because these flags affect the leading columns, which
        // refreshInPlace() announces separately.
        rec.flagsChanged = active != rec.active || hasError != rec.hasError || errorText != rec.errorText;
        rec.active = active;
        rec.hasError = hasError;
        rec.errorText = errorText;
        anyChange = anyChange || rec.changed || rec.flagsChanged;
    }
    // The values of the previous render usually die with this last
    // reference: let them go after the refresh, not inside it.
    if (!sheet.shownValues.isEmpty() && sheet.shownValues.constData() != values.constData()) {
        // A list still waiting here means a clear is already queued. The new one then takes its
        // place and no second call is queued.
        const bool scheduled = !sheet.retiredValues.isEmpty();
        sheet.retiredValues = std::move(sheet.shownValues);
        if (!scheduled) {
            // Passing this as context ties the queued call to the model's life: it does not run
            // once the model is gone.
            QMetaObject::invokeMethod(
                this, [this] { m_sheet->retiredValues.clear(); }, Qt::QueuedConnection);
        }
    }
    // This reference also keeps alive the texts whose addresses placeUuids and the cell prints
    // hold; releasing it early would let a new text reuse an old address and pass for unchanged.
    sheet.shownValues = values;
    return anyChange;
}

// Returns lists of record indices, one list per row, in record order and not yet sorted. A record
// lands in at most one list and no list is empty, which the methods taking these lists rely on.
QList<QList<int>> ChannelSheetModel::deriveRowMembers() const
{
    Sheet &sheet = *m_sheet;
    QList<QList<int>> groups;
    QHash<size_t, QList<int>> groupsByHash; // hash -> indices into groups
    for (size_t r = 0; r < sheet.records.size(); ++r) {
        Record &rec = sheet.records[r];
        // Filter mode 1 keeps active records. A record without cells gets no row in any mode.
        if ((m_filterMode == 1 && !rec.active) || rec.cells.empty())
            continue;
        if (m_groupingMode != 1 && m_groupingMode != 2) {
            groups.append(QList<int>{int(r)});
            continue;
        }
        rec.groupKey.clear();
        for (const ChannelSheetCell &cell : rec.cells) {
            // Levels are compared in thousandths: 0.5012 and 0.5014 both give 501 and group
            // together. A cell without a level has -1 and gives -1000, so it stays apart from one
            // at 0.
            const qint32 level = qint32(std::lround(cell.state.value * 1000.0));
            // Key id in the high half, level in the low half. The cast to quint32 keeps a negative
            // level from spilling into the key id. Cells are in key order, so records with the
            // same parameters produce comparable sequences.
            rec.groupKey.push_back((qint64(cell.keyId) << 32) | quint32(level));
            if (m_groupingMode == 2 && cell.state.hasSource()) {
                const QString source = cellSource(cell);
                int sourceId = sheet.sourceIds.value(source, -1);
                if (sourceId < 0) {
                    sourceId = int(sheet.sourceIds.size());
                    sheet.sourceIds.insert(source, sourceId);
                }
                // Bit 62 sets source entries apart from level entries, so a source id cannot be
                // mistaken for a level.
                rec.groupKey.push_back((qint64(1) << 62) | (qint64(cell.keyId) << 32) | quint32(sourceId));
            }
        }
        const size_t hash = qHashRange(rec.groupKey.cbegin(), rec.groupKey.cend());
        QList<int> &candidates = groupsByHash[hash];
        bool placed = false;
        for (int g : std::as_const(candidates)) {
            // The hash just narrows the search, since different keys can share one; the full
            // comparison decides. Checking the first member is enough because each member joined
            // on an equal key.
            if (sheet.records[size_t(groups.at(g).first())].groupKey == rec.groupKey) {
                groups[g].append(int(r));
                placed = true;
                break;
            }
        }
        if (!placed) {
            candidates.append(int(groups.size()));
            groups.append(QList<int>{int(r)});
        }
    }
    return groups;
}

QString ChannelSheetModel::rowNameOf(const QList<int> &members) const
{
    QStringList named;
    for (int member : members) {
        const QString &name = m_sheet->records[size_t(member)].name;
        if (!name.isEmpty())
            named << name;
    }
    // Nameless members are skipped, so "A", "" and "C" give "A-C". The list must not be empty, as
    // the first member is read without a check.
    if (named.isEmpty())
        return m_sheet->records[size_t(members.first())].name;
    if (named.size() == 1)
        return named.first();
    // Both names go into one arg() call, so a marker such as %2 inside the first name is not
    // replaced by the last.
    return QStringLiteral("%1-%2").arg(named.first(), named.last());
}

QList<QList<int>> ChannelSheetModel::sortedRows(const QList<QList<int>> &groups) const
{
    struct Entry
    {
        int number = -1;
        QString name;
        QList<int> members;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(groups.size()));
    for (const QList<int> &members : groups) {
        Entry entry;
        entry.members = members;
        entry.name = rowNameOf(members);
        // The first member with a number above 0 stands for the row; without one the row keeps -1
        // and sorts among the unnumbered.
        for (int member : members) {
            const int number = m_sheet->records[size_t(member)].userNumber;
            if (number > 0) {
                entry.number = number;
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
    // Numbered rows by their first number, then the others by name.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Rows numbered 7 and 2 and an unnumbered "Bar" come out as 2, 7, "Bar". The sort is
        // stable, so equal numbers or names keep the record order.
        const bool aNumbered = a.number > 0;
        const bool bNumbered = b.number > 0;
        if (aNumbered != bNumbered)
            return aNumbered;
        if (aNumbered)
            return a.number < b.number;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    QList<QList<int>> rows;
    rows.reserve(qsizetype(entries.size()));
    for (Entry &entry : entries)
        rows.append(std::move(entry.members));
    return rows;
}

// Fills members and names together so that both lists stay parallel, one name per row.
void ChannelSheetModel::setRowsFrom(const QList<QList<int>> &members)
{
    m_sheet->rowMembers = members;
    m_sheet->rowNames.clear();
    m_sheet->rowNames.reserve(members.size());
    for (const QList<int> &row : members)
        m_sheet->rowNames.append(rowNameOf(row));
}

// Tells whether the groups are the rows now shown, ignoring their order, since rows are sorted and
// groups are not. [[0,2],[1]] matches the rows [[1],[0,2]], but [[0],[1,2]] does not.
bool ChannelSheetModel::sameRows(const QList<QList<int>> &groups) const
{
    const QList<QList<int>> &current = m_sheet->rowMembers;
    if (groups.size() != current.size())
        return false;
    // A record is in one row at most, so its first member identifies a row. With equal counts and
    // distinct first members, finding each group proves that no row is left over.
    QHash<int, int> rowOfFirst;
    rowOfFirst.reserve(current.size());
    for (int row = 0; row < current.size(); ++row)
        rowOfFirst.insert(current.at(row).first(), row);
    for (const QList<int> &group : groups) {
        const auto it = rowOfFirst.constFind(group.first());
        if (it == rowOfFirst.cend() || current.at(*it) != group)
            return false;
    }
    return true;
}

void ChannelSheetModel::rebuild()
{
    // The reset opens before the records are touched and must be closed on both ways out, as views
    // may not read the model in between.
    beginResetModel();
    m_sheet->rowMembers.clear();
    m_sheet->rowNames.clear();
    // Expanded rows refer to the old arrangement and would point at other fixtures after the
    // rebuild.
    m_expandedRows.clear();
    if (!m_patch) {
        m_sheet->records.clear();
        m_sheet->recordByUuid.clear();
        endResetModel();
        return;
    }
    rebuildRecords();
    // The result is not needed because the reset makes views read everything again. The call must
    // come before rows are derived, as grouping and filtering read the cell states.
    updateRecords();
    setRowsFrom(sortedRows(deriveRowMembers()));
    // Stored for refresh(), which takes the in-place path while a newly built signature equals
    // this one.
    m_structureSignature = buildStructureSignature();
    m_rebuildNeeded = false;
    endResetModel();
    if (debugSheet()) {
        qCDebug(lcUi) << "ChannelSheetModel: rebuilt" << rowCount() << "rows from patch fixtures"
                      << m_patch->fixtures().size() << "rendered values"
                      << (m_renderEngine ? m_renderEngine->renderedValues().values.size() : 0);
    }
}

// Expects records that already match the patch. It updates the levels, then either announces the
// changed rows or, if records have moved between rows or the filter has changed their number,
// resets the model with newly sorted rows.
void ChannelSheetModel::refreshInPlace()
{
    if (!updateRecords()) {
        if (debugSheet() && logThrottleAllows(QStringLiteral("channelsheet_values_stable"), 5000))
            qCDebug(lcUi) << "[ChannelSheet] values-only refresh: no UI change";
        return;
    }
    const QList<QList<int>> groups = deriveRowMembers();
    if (!sameRows(groups)) {
        beginResetModel();
        m_expandedRows.clear();
        setRowsFrom(sortedRows(groups));
        endResetModel();
        return;
    }
    static const QList<int> roles = {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole};
    bool announced = false;
    for (int row = 0; row < m_sheet->rowMembers.size(); ++row) {
        const Record &record = m_sheet->records[size_t(m_sheet->rowMembers.at(row).first())];
        if (!record.changed && !record.flagsChanged)
            continue;
        // Covers the parameter columns through the DMX column in one signal per row, so unchanged
        // rows are not repainted.
        emit dataChanged(index(row, firstParameterColumn()), index(row, dmxColumn()), roles);
        // The first four columns show the row's active and error state.
        if (record.flagsChanged)
            emit dataChanged(index(row, 0), index(row, firstParameterColumn() - 1), roles);
        announced = true;
    }
    // Reached without an announcement when the changed records are not the ones the shown rows are
    // read from, for example when a filter hides them.
    if (!announced && debugSheet() && logThrottleAllows(QStringLiteral("channelsheet_values_stable"), 5000))
        qCDebug(lcUi) << "[ChannelSheet] values-only refresh: no UI change";
}

// Level changes cannot alter the rows when each record has its own and the active filter is off.
// With grouping or filter mode 1 they can, so those cases go through a rebuild.
bool ChannelSheetModel::canRefreshValuesOnly() const
{
    return m_patch && m_renderEngine && !m_sheet->rowMembers.isEmpty() && m_groupingMode == 0 && m_filterMode != 1;
}

// Checks neither the signature nor m_rebuildNeeded and does not emit modelRefreshed, so it suits
// callers that know just the levels have moved; otherwise refresh() is the one to call.
void ChannelSheetModel::refreshValuesOnly()
{
    if (!canRefreshValuesOnly()) {
        rebuild();
        return;
    }
    refreshInPlace();
}

void ChannelSheetModel::refresh()
{
    if (!m_patch || !m_renderEngine || m_rebuildNeeded) {
        rebuild();
    } else {
        const QString signature = buildStructureSignature();
        // An empty signature stands for a missing patch and must not count as a match.
        if (!signature.isEmpty() && signature == m_structureSignature)
            refreshInPlace();
        else
            rebuild();
    }
    // Emitted after either path, even when no cell has changed, so listeners must not read it as a
    // sign of new data.
    emit modelRefreshed();
}

// Joins the settings and fixture data that decide which records and columns exist. Levels are left
// out on purpose of the comparison: a changed level must not force a rebuild.
QString ChannelSheetModel::buildStructureSignature() const
{
    if (!m_patch)
        return QString();
    QStringList selected;
    // The selection matters just in filter mode 2; in other modes its count stays 0 and selecting
    // fixtures does not change the signature.
    if (m_selectionManager && m_filterMode == 2) {
        selected = m_selectionManager->selectedFixtureUuids();
        std::sort(selected.begin(), selected.end());
    }
    Sheet &sheet = *m_sheet;
    const QList<FixtureInstance> fixtures = m_patch->fixtures();
    // The patch hands out its own list: an unchanged patch shares it.
    const bool cached = m_filterMode != 2 && sheet.signatureEntriesValid && !fixtures.isEmpty()
                        && fixtures.constData() == sheet.signatureFixtures.constData()
                        && fixtures.size() == sheet.signatureFixtures.size();
    QStringList entries;
    if (cached) {
        entries = sheet.signatureEntries;
    } else {
        for (const FixtureInstance &fixture : fixtures) {
            if (fixture.uuid.trimmed().isEmpty() || !fixture.enabled)
                continue;
            if (m_filterMode == 2 && !selected.contains(fixture.uuid))
                continue;
            const FixtureMode *mode = fixture.selectedMode();
            // One entry per listed fixture, such as "id:Basic:1:101" for universe 1 and address
            // 101. A move to another address or mode name therefore changes the signature.
            entries << QStringLiteral("%1:%2:%3:%4")
                           .arg(fixture.uuid, mode ? mode->name : QString())
                           .arg(fixture.universe)
                           .arg(fixture.dmxAddress);
        }
        // Sorting keeps the order in which the patch lists its fixtures out of the signature.
        std::sort(entries.begin(), entries.end());
        // Entries made under the selection filter depend on more than the patch, so they are not
        // offered for reuse.
        sheet.signatureEntriesValid = m_filterMode != 2;
        // Holding the list keeps its memory taken, so an equal address at the next call means the
        // same list and not a new one in the same place.
        sheet.signatureFixtures = fixtures;
        sheet.signatureEntries = entries;
    }
    return QStringLiteral("g=%1|f=%2|d=%3|c=%4|p=%5|b=%6|count=%7|fixtures=%8")
        .arg(m_groupingMode)
        .arg(m_filterMode)
        .arg(m_showDimmer ? 1 : 0)
        .arg(m_showColor ? 1 : 0)
        .arg(m_showPosition ? 1 : 0)
        .arg(m_showBeam ? 1 : 0)
        .arg(selected.size())
        .arg(entries.join(QLatin1Char(';')));
}

} // namespace Orvalis::Light
