/*
 * Turns the entries of a light cue into sorted table rows and reads back the text of a timing
 * cell. For each entry, resolveLightCueRows fills a row and a RowPlace side by side, looking up
 * the fixture, then its selected mode, then the parameter; the first lookup that fails leaves its
 * message in the row's error, and the row is kept. The places then decide the order of the rows
 * and are dropped. parseTimingCell stands apart and shares no state with this.
 */
#include "lightwindows/cueeditor/LightCueRows.h"

#include "light/model/DmxValueMapper.h"
#include "light/model/FixtureInstance.h"
#include "light/model/FixtureMode.h"
#include "light/model/LightPatch.h"
#include "light/model/ParameterType.h"
#include "light/render/LightClipState.h"
#include "light/render/LightCue.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace Orvalis::Light {

namespace {

// Where a row goes: patched fixtures by number (unnumbered ones after),
// then fixtures that are not patched; within a fixture its parameters in
// channel order, unresolved ones after them by name; the key breaks ties.
struct RowPlace
{
    int patched = 1; // 0: patched
    int fixtureId = std::numeric_limits<int>::max();
    QString fixture;
    int resolved = 1; // 0: the parameter is in the fixture's mode
    int channel = 0;
    int parameterIndex = 0;
    QString parameter;

    // The tuple holds references, to the members and to the caller's key, so it must be compared
    // while both still exist. The order of the members here is the sort order.
    auto tie(const QString &key) const
    {
        return std::tie(patched, fixtureId, fixture, resolved, channel, parameterIndex, parameter, key);
    }
};

} // namespace

QList<LightCueEntryRow> resolveLightCueRows(const LightCue &cue, const LightPatch *patch)
{
    QList<LightCueEntryRow> rows;
    if (!patch)
        return rows;
    const bool paletteLinked = cue.isPaletteLinked();
    rows.reserve(cue.state.entries.size());
    QList<RowPlace> places;
    places.reserve(cue.state.entries.size());
    for (const ProgrammerEntry &entry : cue.state.entries) {
        LightCueEntryRow row;
        RowPlace place;
        row.key = entry.key();
        row.fixtureUuid = entry.fixtureUuid;
        row.fixtureName = entry.fixtureName;
        row.groupUuid = entry.groupUuid;
        row.groupName = entry.groupName;
        row.parameterName = entry.parameterName;
        row.entryParameterName = entry.parameterName;
        row.category = entry.parameterType;
        row.normalizedValue = entry.normalizedValue;
        row.fadeInMs = entry.fadeInMs;
        row.fadeOutMs = entry.fadeOutMs;
        row.delayInMs = entry.delayInMs;
        row.delayOutMs = entry.delayOutMs;
        row.hasCustomFadeIn = entry.hasCustomFadeIn;
        row.hasCustomFadeOut = entry.hasCustomFadeOut;
        row.hasCustomDelay = entry.hasCustomDelay;
        row.dmx8Value = DmxValueMapper::toDmx8(entry.normalizedValue);
        row.dmx16Value = DmxValueMapper::toDmx16(entry.normalizedValue);
        row.active = entry.active;
        row.paletteLinked = paletteLinked;

        // Lookups and sorting use the trimmed texts, while the row keeps the uuid and
        // entryParameterName exactly as the entry stores them.
        const QString uuid = entry.fixtureUuid.trimmed();
        const QString parameterName = entry.parameterName.trimmed();
        const FixtureInstance *fixture = nullptr;
        const FixtureMode *mode = nullptr;
        const FixtureParameter *parameter = nullptr;
        if (uuid.isEmpty() || parameterName.isEmpty()) {
            row.error = QStringLiteral("Entrée cue invalide");
        } else if (!(fixture = patch->findFixture(uuid))) {
            row.error = QStringLiteral("Fixture manquante dans le patch");
        } else {
            // From here the fixture counts as patched, even if its mode or parameter is missing:
            // such a row still sorts with its fixture and shows its address. A number below 1
            // leaves the sort number at the maximum, though the row shows it as it is.
            place.patched = 0;
            if (fixture->userNumber >= 1)
                place.fixtureId = fixture->userNumber;
            row.fixtureName = fixture->name.isEmpty() ? fixture->uuid : fixture->name;
            row.fixtureId = fixture->userNumber;
            row.universe = fixture->universe;
            row.dmxAddress = fixture->dmxAddress;
            if (!(mode = fixture->selectedMode()))
                row.error = QStringLiteral("Mode manquant");
            else if (!(parameter = mode->findParameter(parameterName)))
                row.error = QStringLiteral("Paramètre absent du mode");
        }
        place.fixture = uuid;
        place.parameter = parameterName.toLower();
        if (parameter) {
            // Named as the fixture's mode names it, not as the key stores it.
            if (!parameter->name.trimmed().isEmpty())
                row.parameterName = parameter->name;
            // Unresolved parameters keep resolved at 1 and channel at 0, so among them the
            // lower-case name decides.
            place.resolved = 0;
            place.channel = std::max(parameter->coarseChannel, 0);
            // The index comes from pointer distance, so findParameter must return an element of
            // this same parameters list. It orders parameters that share a coarse channel.
            place.parameterIndex = int(parameter - mode->parameters.constData());
            row.category = parameterTypeToString(parameter->type);
            // Channels count from 1 within the fixture: at address 101, coarse channel 3 gives 101
            // + 2 = 103 and fine channel 4 gives 104. A coarse channel of 0 gives 101 itself.
            row.coarseAddress = row.dmxAddress + std::max(parameter->coarseChannel - 1, 0);
            row.is16Bit = parameter->fineChannel > 0;
            row.fineAddress = row.is16Bit ? row.dmxAddress + parameter->fineChannel - 1 : -1;
        }
        rows.append(row);
        places.append(place);
    }
    // Indexes are sorted instead of rows, because rows and places are matched by position and must
    // not move during the sort.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return places.at(a).tie(rows.at(a).key) < places.at(b).tie(rows.at(b).key);
    });
    QList<LightCueEntryRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in order, so each row is moved from once.
    for (qsizetype index : std::as_const(order))
        sorted.append(std::move(rows[index]));
    return sorted;
}

// Both outputs may be null. " 250 " gives custom and 250, "-20" gives custom and 0, while "1.5" or
// a number too large for int returns false.
bool parseTimingCell(const QString &text, bool *custom, int *ms)
{
    const QString trimmed = text.trimmed();
    bool isCustom = false;
    int value = 0;
    if (!trimmed.isEmpty() && trimmed.compare(QLatin1String("Inherit"), Qt::CaseInsensitive) != 0
        && trimmed.compare(QLatin1String("Clip"), Qt::CaseInsensitive) != 0) {
        bool ok = false;
        const int number = trimmed.toInt(&ok, 10);
        if (!ok)
            return false;
        isCustom = true;
        value = std::max(number, 0);
    }
    // Written only after the text has been accepted, so that a refused text changes neither
    // output.
    if (custom)
        *custom = isCustom;
    if (ms)
        *ms = value;
    return true;
}

} // namespace Orvalis::Light
