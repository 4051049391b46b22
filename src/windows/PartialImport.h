#pragma once

// The partial import's work on show objects: which components a show holds,
// and the merges of cue-table columns, mixer tracks, cells and scene rows
// from another show. Plain JSON in, new JSON out; no widget.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace PartialImport {

// One flag per importable component, in component order. Used for what a
// show holds, for what the user ticked and for what the open show holds.
struct ComponentFlags
{
    bool audioTracks = false;
    bool videoTracks = false;
    bool lightTracks = false;
    bool clips = false;
    bool palettes = false;
    bool audioPatch = false;
    bool lightPatch = false;
    bool masterScenes = false;
    bool midiMappings = false;
    bool oscMappings = false;
    bool projectPreferences = false;
    bool routingMatrices = false;
    bool audioInserts = false;

    bool operator==(const ComponentFlags &) const = default;
};
using ImportComponents = ComponentFlags;

// The thirteen component keys, in component order.
const QStringList &componentKeys();

ComponentFlags scanProject(const QJsonObject &project, const QString &tableName);
inline ComponentFlags detectShowComponents(const QJsonObject &project, const QString &tableName)
{
    return scanProject(project, tableName);
}
// The number of scenes ("tableRow") of the named cue table; 0 without one.
int sceneRowCount(const QJsonObject &project, const QString &tableName);
// cueSection is the show's "tableaucue" value.
bool tableHasClips(const QJsonObject &cueSection, const QString &tableName);
bool cellHasClip(const QJsonValue &cell);

// Exact, case-sensitive key; false for any other text.
bool componentFlag(const ComponentFlags &flags, const QString &key);
// Does nothing for a text that is no component key.
void setComponentFlag(ComponentFlags &flags, const QString &key, bool on);
QStringList selectedComponentKeys(const ComponentFlags &flags);
// Translated in the "QObject" context; unknown keys, "oscMappings" and
// "audioInserts" come back as they are.
QString componentSummaryLabel(const QString &key);
// The untranslated dialog label of a key (context "ImportPartielDialog");
// null for any other text.
const char *componentDialogLabelSource(const QString &key);

// 2 audio, 128 video, 68 light and light effects; 0 when no track kind.
int trackTypeMask(const ComponentFlags &selection);
bool typeMatches(int type, int mask);

// Empty when the key is missing or holds another JSON type.
QJsonObject objectValue(const QJsonObject &object, const QString &key);
QJsonArray arrayValue(const QJsonObject &object, const QString &key);

// A cue-table column with the mixer track at the same array position.
struct TrackEntry
{
    QJsonObject column;
    QJsonObject track; // empty when "pistes" is shorter
    QString trackId;
    int type = 0;
    int order = -1;
    int sourceIndex = -1;
};

// Sorted by display order, then array position.
QList<TrackEntry> collectTrackEntries(const QJsonObject &project, const QString &tableName);
QString resolveTrackId(const QJsonObject &column, const QJsonObject &track);
int trackOrder(const QJsonObject &column, const QJsonObject &track, int fallback);
void renumberTrackEntries(QList<TrackEntry> &entries, int rowCount);
// Renumbers a copy of the entries and writes them as the table's columns and
// the mixer's "pistes".
void writeTrackEntries(QJsonObject &project, const QString &tableName, QList<TrackEntry> entries, int rowCount);

// Columns and tracks whose type matches typeMask come from source, with their
// cells when withClips; the current show's scene rows stay.
QJsonObject mergeTracks(const QJsonObject &current, const QJsonObject &source, const QString &tableName,
                        int typeMask, bool withClips);
// The source's cells go into the matching current columns.
QJsonObject mergeClips(const QJsonObject &current, const QJsonObject &source, const QString &tableName);
// The source's scene rows replace the current ones; every column is sized to them.
QJsonObject mergeSceneRows(const QJsonObject &current, const QJsonObject &source, const QString &tableName);
inline QJsonObject mergeMasterScenes(const QJsonObject &current, const QJsonObject &source,
                                     const QString &tableName)
{
    return mergeSceneRows(current, source, tableName);
}
void resizeTableRows(QJsonObject &table, int rowCount);

// Cut at the end, or padded with empty objects, to count elements.
QJsonArray resizedArray(const QJsonArray &array, int count);
QJsonArray emptyObjectArray(int count);

} // namespace PartialImport
