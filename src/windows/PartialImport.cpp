/*
 * Examines the JSON of a project for the kinds of content it holds and merges tracks, clips or
 * scene rows of a source project into a copy of the current one. A track is split between a column
 * of the cue table and an entry of the mixer's list, paired by position; both halves are joined
 * into a TrackEntry, sorted, worked on together and written back in one order so that the pairing
 * holds. The merges return the current project unchanged when either side lacks the cue table. A
 * table of components ties each key to its flag and labels for the lookups.
 */
#include "windows/PartialImport.h"

#include "cues/DefaultTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>

namespace PartialImport {

namespace {

// One row per importable component. The pointer to member lets the functions below read or set any
// flag from its key without a branch for each.
struct Component
{
    const char *key;
    bool ComponentFlags::*flag;
    // Source text, not yet translated: the macro in the table merely marks it for the translation
    // tools. The context it is marked with must be the one used when translating.
    const char *dialogLabel;
    const char *summaryLabel; // null: the key itself
};

// The order of the rows is the order in which componentKeys and selectedComponentKeys list them.
// The size must match the number of rows: a size too large would leave rows with a null key and a
// null flag pointer, which the loops below would use.
const std::array<Component, 13> kComponents = {{
    {"audioTracks", &ComponentFlags::audioTracks, QT_TRANSLATE_NOOP("ImportPartielDialog", "Audio tracks"),
     QT_TRANSLATE_NOOP("QObject", "audio tracks")},
    {"videoTracks", &ComponentFlags::videoTracks, QT_TRANSLATE_NOOP("ImportPartielDialog", "Video tracks"),
     QT_TRANSLATE_NOOP("QObject", "video tracks")},
    {"lightTracks", &ComponentFlags::lightTracks, QT_TRANSLATE_NOOP("ImportPartielDialog", "Light tracks"),
     QT_TRANSLATE_NOOP("QObject", "light tracks")},
    {"clips", &ComponentFlags::clips, QT_TRANSLATE_NOOP("ImportPartielDialog", "Clips / cues"),
     QT_TRANSLATE_NOOP("QObject", "clips / cues")},
    {"palettes", &ComponentFlags::palettes, QT_TRANSLATE_NOOP("ImportPartielDialog", "Palettes"),
     QT_TRANSLATE_NOOP("QObject", "palettes")},
    {"audioPatch", &ComponentFlags::audioPatch, QT_TRANSLATE_NOOP("ImportPartielDialog", "Audio patch"),
     QT_TRANSLATE_NOOP("QObject", "audio patch")},
    {"lightPatch", &ComponentFlags::lightPatch, QT_TRANSLATE_NOOP("ImportPartielDialog", "Light patch"),
     QT_TRANSLATE_NOOP("QObject", "light patch")},
    {"masterScenes", &ComponentFlags::masterScenes,
     QT_TRANSLATE_NOOP("ImportPartielDialog", "Scenes / master tableau"), QT_TRANSLATE_NOOP("QObject", "master scenes")},
    {"midiMappings", &ComponentFlags::midiMappings, QT_TRANSLATE_NOOP("ImportPartielDialog", "MIDI mappings"),
     QT_TRANSLATE_NOOP("QObject", "MIDI mappings")},
    {"oscMappings", &ComponentFlags::oscMappings, QT_TRANSLATE_NOOP("ImportPartielDialog", "OSC mappings"), nullptr},
    {"projectPreferences", &ComponentFlags::projectPreferences,
     QT_TRANSLATE_NOOP("ImportPartielDialog", "Project preferences"),
     QT_TRANSLATE_NOOP("QObject", "project preferences")},
    {"routingMatrices", &ComponentFlags::routingMatrices,
     QT_TRANSLATE_NOOP("ImportPartielDialog", "Routing / matrices"), QT_TRANSLATE_NOOP("QObject", "routing / matrices")},
    {"audioInserts", &ComponentFlags::audioInserts,
     QT_TRANSLATE_NOOP("ImportPartielDialog", "Audio inserts / EQ / compressors"), nullptr},
}};

// The result points into the constant table, so it stays valid for the life of the program. An
// unknown key gives null, which each caller handles.
const Component *componentOf(const QString &key)
{
    for (const Component &component : kComponents) {
        if (key == QLatin1String(component.key))
            return &component;
    }
    return nullptr;
}

// Text such as "4" gives 0, and so does a number with a fraction, since toInt falls back to 0 for
// it. As a track type, 0 matches no mask.
int intOf(const QJsonValue &value)
{
    return value.isDouble() ? value.toInt() : 0;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool nonEmptyArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isArray() && !value.toArray().isEmpty();
}

// A missing step on the way down gives an empty object, so callers need just one isEmpty() test
// for the whole path.
QJsonObject cueTable(const QJsonObject &project, const QString &tableName)
{
    return objectValue(objectValue(project, QStringLiteral("tableaucue")), tableName);
}

// "trackId" as text, or "ID" when "trackId" is not a string.
QString idOf(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("trackId"));
    // The fall-back depends on the type, not the content: a "trackId" that is an empty string is
    // returned as it is, and "ID" is not looked at.
    return id.isString() ? id.toString() : object.value(QStringLiteral("ID")).toString();
}

} // namespace

const QStringList &componentKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const Component &component : kComponents)
            list << QString::fromLatin1(component.key);
        return list;
    }();
    return keys;
}

// Reports what a project has to offer by looking at its sections. Nothing is changed, and missing
// sections simply leave their flags unset.
ComponentFlags scanProject(const QJsonObject &project, const QString &tableName)
{
    ComponentFlags flags;
    const QJsonObject cue = objectValue(project, QStringLiteral("tableaucue"));
    const QJsonArray columns = arrayValue(objectValue(cue, tableName), QStringLiteral("tableColumn"));
    for (const QJsonValue &column : columns) {
        const int type = intOf(column.toObject().value(QStringLiteral("type")));
        // Each flag keeps a true from an earlier column, so one matching column is enough. The
        // bits must agree with trackTypeMask: a column of type 64, for example, meets 4 | 64 and
        // counts as light.
        flags.audioTracks = flags.audioTracks || typeMatches(type, 2);
        flags.videoTracks = flags.videoTracks || typeMatches(type, 128);
        flags.lightTracks = flags.lightTracks || typeMatches(type, 4 | 64);
    }
    flags.clips = tableHasClips(cue, tableName);

    const QJsonObject light = objectValue(project, QStringLiteral("light"));
    const QJsonObject dmx = objectValue(light, QStringLiteral("dmx"));
    flags.palettes = nonEmptyArray(light, QStringLiteral("palettes"));
    flags.lightPatch = !objectValue(light, QStringLiteral("patch")).isEmpty();
    // Routing data is accepted in the "dmx" section or directly under "light"; one array that is
    // not empty in any of the four places suffices.
    flags.routingMatrices = nonEmptyArray(dmx, QStringLiteral("universeRouting"))
                            || nonEmptyArray(dmx, QStringLiteral("interfaces"))
                            || nonEmptyArray(light, QStringLiteral("universeRouting"))
                            || nonEmptyArray(light, QStringLiteral("interfaces"));
    flags.audioPatch = nonEmptyArray(project, QStringLiteral("AudioPatches"));
    // Being an object is enough here, even an empty one, whereas the light patch above must have
    // content.
    flags.masterScenes = project.value(QStringLiteral("masterDockWidget")).isObject();
    flags.midiMappings = project.value(QStringLiteral("midiDockWidget")).isObject();
    flags.projectPreferences = project.value(QStringLiteral("shortcuts")).isObject()
                               || project.value(QStringLiteral("geo_data")).isString()
                               || project.value(QStringLiteral("layout_data")).isString();
    return flags;
}

// Counts the entries of "tableRow" and not the stored "rowCount", as the merges do.
int sceneRowCount(const QJsonObject &project, const QString &tableName)
{
    return int(arrayValue(cueTable(project, tableName), QStringLiteral("tableRow")).size());
}

// Expects the "tableaucue" section and not the whole project, unlike sceneRowCount. It stops at
// the first cell that holds a clip.
bool tableHasClips(const QJsonObject &cueSection, const QString &tableName)
{
    const QJsonArray columns = arrayValue(objectValue(cueSection, tableName), QStringLiteral("tableColumn"));
    for (const QJsonValue &column : columns) {
        const QJsonArray cells = arrayValue(column.toObject(), QStringLiteral("clips"));
        if (std::any_of(cells.begin(), cells.end(), [](const QJsonValue &cell) { return cellHasClip(cell); }))
            return true;
    }
    return false;
}

// A cell without "clip", or with an empty one, holds no clip. The empty objects that resizedArray
// pads with therefore read as free cells.
bool cellHasClip(const QJsonValue &cell)
{
    return !objectValue(cell.toObject(), QStringLiteral("clip")).isEmpty();
}

bool componentFlag(const ComponentFlags &flags, const QString &key)
{
    const Component *component = componentOf(key);
    return component && flags.*(component->flag);
}

// An unknown key is ignored, and componentFlag answers false for it, so keys from elsewhere need
// no check beforehand.
void setComponentFlag(ComponentFlags &flags, const QString &key, bool on)
{
    if (const Component *component = componentOf(key))
        flags.*(component->flag) = on;
}

QStringList selectedComponentKeys(const ComponentFlags &flags)
{
    QStringList keys;
    for (const Component &component : kComponents) {
        if (flags.*(component.flag))
            keys << QString::fromLatin1(component.key);
    }
    return keys;
}

// Falls back to the key itself for an unknown key and for components without a summary label, such
// as oscMappings.
QString componentSummaryLabel(const QString &key)
{
    const Component *component = componentOf(key);
    if (!component || !component->summaryLabel)
        return key;
    return QCoreApplication::translate("QObject", component->summaryLabel);
}

// Returns the untranslated text, or null for an unknown key, so the caller has to test it and do
// the translation.
const char *componentDialogLabelSource(const QString &key)
{
    const Component *component = componentOf(key);
    return component ? component->dialogLabel : nullptr;
}

// Joins the type bits of the chosen kinds for typeMatches. Audio and light together give 2 | 4 |
// 64 = 70. With none chosen the mask is 0, which matches no track, so mergeTracks then imports
// none.
int trackTypeMask(const ComponentFlags &selection)
{
    int mask = 0;
    if (selection.audioTracks)
        mask |= 2;
    if (selection.videoTracks)
        mask |= 128;
    if (selection.lightTracks)
        mask |= 4 | 64;
    return mask;
}

bool typeMatches(int type, int mask)
{
    return (type & mask) != 0;
}

// A missing key or a value of another type becomes an empty object, which lets nested lookups be
// chained without checks.
QJsonObject objectValue(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QJsonArray arrayValue(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

// ---- Tracks and columns ------------------------------------------------------

QJsonArray resizedArray(const QJsonArray &array, int count)
{
    // A negative count is treated as 0. Surplus entries are cut from the end and gaps are filled
    // with empty objects: three cells resized to 5 keep their places 0 to 2 and gain two empty
    // ones, and resized to 2 they lose the last.
    count = std::max(count, 0);
    QJsonArray result = array;
    while (result.size() > count)
        result.removeLast();
    while (result.size() < count)
        result.append(QJsonObject());
    return result;
}

QJsonArray emptyObjectArray(int count)
{
    return resizedArray(QJsonArray(), count);
}

// Tries the column's own id, then the copy of the track inside the column, then the mixer's track,
// and skips blank ones. The last is returned even when blank, so callers must test the result
// before using it as a key.
QString resolveTrackId(const QJsonObject &column, const QJsonObject &track)
{
    const QString own = column.value(QStringLiteral("trackId")).toString();
    if (!isBlank(own))
        return own;
    const QString copied = idOf(objectValue(column, QStringLiteral("track")));
    if (!isBlank(copied))
        return copied;
    return idOf(track);
}

int trackOrder(const QJsonObject &column, const QJsonObject &track, int fallback)
{
    const QString displayOrder = QStringLiteral("displayOrder");
    // The presence of the key decides, not its value: a "displayOrder" that is no number gives 0
    // and the search ends there. The column has precedence over the mixer's track, and the older
    // index keys serve when neither has the order.
    if (column.contains(displayOrder))
        return intOf(column.value(displayOrder));
    if (track.contains(displayOrder))
        return intOf(track.value(displayOrder));
    for (const QString &key : {QStringLiteral("visualIndex"), QStringLiteral("logicalIndex")}) {
        if (column.contains(key))
            return intOf(column.value(key));
    }
    return fallback;
}

// The columns set the number of entries, and each is paired with the mixer track at the same
// index. The pairing must be done before sorting, since the position is what links the two arrays.
QList<TrackEntry> collectTrackEntries(const QJsonObject &project, const QString &tableName)
{
    const QJsonArray columns = arrayValue(cueTable(project, tableName), QStringLiteral("tableColumn"));
    const QJsonArray tracks = arrayValue(objectValue(project, QStringLiteral("mixer")), QStringLiteral("pistes"));
    QList<TrackEntry> entries;
    entries.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        TrackEntry entry;
        entry.column = columns.at(i).toObject();
        // With fewer tracks than columns, the entry keeps an empty track object, which is later
        // written out so that both arrays have the same length.
        if (i < tracks.size())
            entry.track = tracks.at(i).toObject();
        entry.trackId = resolveTrackId(entry.column, entry.track);
        entry.type = intOf(entry.column.value(QStringLiteral("type")));
        entry.order = trackOrder(entry.column, entry.track, i);
        entry.sourceIndex = i;
        entries.append(entry);
    }
    // Equal orders fall back to the source position, which keeps the result definite although
    // std::sort is not stable. Orders 1, 0, 1 at positions 0, 1, 2 come out as positions 1, 0, 2.
    std::sort(entries.begin(), entries.end(), [](const TrackEntry &a, const TrackEntry &b) {
        return a.order != b.order ? a.order < b.order : a.sourceIndex < b.sourceIndex;
    });
    return entries;
}

// Makes the list order the truth: each entry's indexes are set to its place, and its cells are
// sized to the row count. Old orders with gaps or duplicates, which arise when two projects are
// mixed, disappear here.
void renumberTrackEntries(QList<TrackEntry> &entries, int rowCount)
{
    for (int p = 0; p < entries.size(); ++p) {
        TrackEntry &entry = entries[p];
        const bool hasId = !isBlank(entry.trackId);
        entry.order = p;
        QJsonObject &column = entry.column;
        column.insert(QStringLiteral("logicalIndex"), p);
        column.insert(QStringLiteral("visualIndex"), p);
        column.insert(QStringLiteral("displayOrder"), p);
        column.insert(QStringLiteral("clips"), resizedArray(arrayValue(column, QStringLiteral("clips")), rowCount));
        column.insert(QStringLiteral("items"), resizedArray(arrayValue(column, QStringLiteral("items")), rowCount));
        // A blank id is not written, so it does not replace whatever the column and track already
        // hold.
        if (hasId) {
            column.insert(QStringLiteral("trackId"), entry.trackId);
            entry.track.insert(QStringLiteral("trackId"), entry.trackId);
        }
        entry.track.insert(QStringLiteral("displayOrder"), p);
        if (column.value(QStringLiteral("track")).isObject()) {
            // JSON objects are values, so the nested track is taken out, changed and inserted
            // again. It must carry the same id and order as the column, because resolveTrackId may
            // read it later.
            QJsonObject copy = objectValue(column, QStringLiteral("track"));
            if (hasId)
                copy.insert(QStringLiteral("trackId"), entry.trackId);
            copy.insert(QStringLiteral("displayOrder"), p);
            column.insert(QStringLiteral("track"), copy);
        }
    }
}

// Takes the entries by value, so renumbering leaves the caller's list as it was. "tableRow" is not
// touched: the caller must pass a row count that agrees with it.
void writeTrackEntries(QJsonObject &project, const QString &tableName, QList<TrackEntry> entries, int rowCount)
{
    renumberTrackEntries(entries, rowCount);
    QJsonArray columns;
    QJsonArray tracks;
    for (const TrackEntry &entry : std::as_const(entries)) {
        columns.append(entry.column);
        tracks.append(entry.track);
    }
    // Other keys of the sections are preserved, as each section is copied, changed and put back
    // from the inside out. Leaving out one of the inserts would lose the change.
    QJsonObject cue = objectValue(project, QStringLiteral("tableaucue"));
    QJsonObject table = objectValue(cue, tableName);
    table.insert(QStringLiteral("tableColumn"), columns);
    table.insert(QStringLiteral("columnCount"), int(entries.size()));
    table.insert(QStringLiteral("rowCount"), std::max(rowCount, 0));
    cue.insert(tableName, table);
    project.insert(QStringLiteral("tableaucue"), cue);

    QJsonObject mixer = objectValue(project, QStringLiteral("mixer"));
    mixer.insert(QStringLiteral("pistes"), tracks);
    project.insert(QStringLiteral("mixer"), mixer);
}

// Replaces the current tracks of the chosen kinds with those of the source and keeps the others.
// The order follows the source, then come the kept tracks it does not name. With mask 2, current
// audio A and light L, and source L, B (audio), the result is the current L, then B.
QJsonObject mergeTracks(const QJsonObject &current, const QJsonObject &source, const QString &tableName,
                        int typeMask, bool withClips)
{
    QJsonObject result = current;
    const QJsonObject currentTable = cueTable(current, tableName);
    if (currentTable.isEmpty() || cueTable(source, tableName).isEmpty())
        return result;
    // The current table sets the number of rows. Imported columns are cut or padded to it, since
    // this merge leaves the scene rows alone.
    const int rowCount = int(arrayValue(currentTable, QStringLiteral("tableRow")).size());
    const QList<TrackEntry> cur = collectTrackEntries(current, tableName);
    const QList<TrackEntry> src = collectTrackEntries(source, tableName);

    // Only current tracks of the other kinds can be kept: those of the chosen
    // kinds are replaced whatever their id.
    QHash<QString, int> byId;
    for (int i = 0; i < cur.size(); ++i) {
        if (!isBlank(cur.at(i).trackId) && !typeMatches(cur.at(i).type, typeMask))
            byId.insert(cur.at(i).trackId, i);
    }

    QList<TrackEntry> out;
    QSet<QString> placed;
    for (const TrackEntry &entry : src) {
        if (typeMatches(entry.type, typeMask)) {
            TrackEntry imported = entry;
            const QJsonArray cells = arrayValue(imported.column, QStringLiteral("clips"));
            // Without clips the imported track still needs one cell per row, so it gets empty
            // ones.
            imported.column.insert(QStringLiteral("clips"),
                                   withClips ? resizedArray(cells, rowCount) : emptyObjectArray(rowCount));
            imported.column.insert(QStringLiteral("items"),
                                   resizedArray(arrayValue(imported.column, QStringLiteral("items")), rowCount));
            out.append(imported);
        } else if (!isBlank(entry.trackId) && byId.contains(entry.trackId) && !placed.contains(entry.trackId)) {
            // A current track is taken once, even when the source repeats its id.
            out.append(cur.at(byId.value(entry.trackId)));
            placed.insert(entry.trackId);
        }
    }
    // The second pass adds the current tracks not yet placed. Those without an id cannot be
    // matched to the source, so this is where they are kept.
    for (const TrackEntry &entry : cur) {
        if (typeMatches(entry.type, typeMask) || (!isBlank(entry.trackId) && placed.contains(entry.trackId)))
            continue;
        out.append(entry);
    }
    writeTrackEntries(result, tableName, out, rowCount);
    return result;
}

// Copies cells into the tracks already there; no track is added or removed. Tracks are matched by
// id first, and by position when the id is blank or unknown to the source.
QJsonObject mergeClips(const QJsonObject &current, const QJsonObject &source, const QString &tableName)
{
    QJsonObject result = current;
    const QJsonObject currentTable = cueTable(current, tableName);
    const QJsonObject sourceTable = cueTable(source, tableName);
    if (currentTable.isEmpty() || sourceTable.isEmpty())
        return result;
    const int curRows = int(arrayValue(currentTable, QStringLiteral("tableRow")).size());
    const int srcRows = int(arrayValue(sourceTable, QStringLiteral("tableRow")).size());
    // Just the rows both tables have are copied. With 5 current rows and 3 in the source, rows 0
    // to 2 are replaced and rows 3 and 4 keep their clips.
    const int rows = std::min(curRows, srcRows);
    QList<TrackEntry> cur = collectTrackEntries(current, tableName);
    const QList<TrackEntry> src = collectTrackEntries(source, tableName);
    QHash<QString, int> byId;
    for (int i = 0; i < src.size(); ++i) {
        if (!isBlank(src.at(i).trackId))
            byId.insert(src.at(i).trackId, i);
    }

    for (int i = 0; i < cur.size(); ++i) {
        TrackEntry &entry = cur[i];
        const TrackEntry *match = nullptr;
        const auto byIdMatch = isBlank(entry.trackId) ? byId.constEnd() : byId.constFind(entry.trackId);
        if (byIdMatch != byId.constEnd()) {
            // Matched by id to another kind: no fall-back to the position.
            if (src.at(*byIdMatch).type == entry.type)
                match = &src.at(*byIdMatch);
        } else if (i < src.size() && src.at(i).type == entry.type) {
            // The position is the place in the sorted lists, not in the stored arrays, and the
            // type must be equal, so an audio track does not receive a light track's clips.
            match = &src.at(i);
        }
        // A track without a counterpart keeps its clips unchanged.
        if (!match)
            continue;
        QJsonArray cells = resizedArray(arrayValue(entry.column, QStringLiteral("clips")), curRows);
        const QJsonArray imported = resizedArray(arrayValue(match->column, QStringLiteral("clips")), srcRows);
        // Empty source cells are copied too, so a current clip is cleared where the matched track
        // has none.
        for (int r = 0; r < rows; ++r)
            cells.replace(r, imported.at(r));
        entry.column.insert(QStringLiteral("clips"), cells);
    }
    writeTrackEntries(result, tableName, cur, curRows);
    return result;
}

// Takes over the source's scene rows and fits the current columns to their number. The clips stay
// with their row index: going from 5 rows to 3 drops the cells of the last two, and going up adds
// empty ones.
QJsonObject mergeSceneRows(const QJsonObject &current, const QJsonObject &source, const QString &tableName)
{
    QJsonObject result = current;
    QJsonObject table = cueTable(current, tableName);
    const QJsonObject sourceTable = cueTable(source, tableName);
    if (table.isEmpty() || sourceTable.isEmpty())
        return result;
    QJsonArray rows = arrayValue(sourceTable, QStringLiteral("tableRow"));
    // Rows past what a cue table loads would only be padded out and dropped.
    if (rows.size() > DefaultTable::MaxLoadedRows) {
        QJsonArray kept;
        for (qsizetype i = 0; i < DefaultTable::MaxLoadedRows; ++i)
            kept.append(rows.at(i));
        rows = kept;
    }
    table.insert(QStringLiteral("tableRow"), rows);
    // Must follow the change of "tableRow", with the count after the cut, so that rows, cells and
    // "rowCount" agree.
    resizeTableRows(table, int(rows.size()));
    QJsonObject cue = objectValue(result, QStringLiteral("tableaucue"));
    cue.insert(tableName, table);
    result.insert(QStringLiteral("tableaucue"), cue);
    return result;
}

// Changes the table it is given, while the caller has to put that table back into the project. The
// "tableRow" entries are left to the caller as well.
void resizeTableRows(QJsonObject &table, int rowCount)
{
    QJsonArray columns = arrayValue(table, QStringLiteral("tableColumn"));
    // Each column is copied, changed and assigned back through the iterator, and the array is then
    // inserted again; changing the copy alone would have no effect on the table.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        QJsonObject column = it->toObject();
        column.insert(QStringLiteral("clips"), resizedArray(arrayValue(column, QStringLiteral("clips")), rowCount));
        column.insert(QStringLiteral("items"), resizedArray(arrayValue(column, QStringLiteral("items")), rowCount));
        *it = column;
    }
    table.insert(QStringLiteral("tableColumn"), columns);
    table.insert(QStringLiteral("rowCount"), std::max(rowCount, 0));
}

} // namespace PartialImport
