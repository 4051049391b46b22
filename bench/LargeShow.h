/*
 * Builds the JSON of a cue table in memory, without creating any sound file. Default objects are
 * saved once as templates, then copied and adjusted for each cell and column. The clips are laid
 * out in one grid first, and that grid is written out twice, once by rows and once by columns, so
 * both views must describe the same cells. Track ids are settled before any clip is made, because
 * each clip stores the id of its column's track.
 */
#pragma once

// A large show's "tableaucue" section as the cue table writes it: audio
// tracks with a clip in every second cell.

#include "cues/ClipAudio.h"
#include "tracks/AudioTrack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <functional>

namespace LargeShow {

// columns, when given, are the "tableColumn" entries of a table that holds
// `tracks` audio tracks: their tracks and ids are kept, so the section fits
// the rest of the show they were saved with. fileFor, when given, names the
// sound of a cell (a file that need not exist otherwise).
inline QJsonObject cueSection(int scenes, int tracks, const QJsonArray &columns = QJsonArray(),
                              const std::function<QString(int, int)> &fileFor = {})
{
    // Whatever save() writes and clipAt does not overwrite is the same in each clip; the file path
    // set here is replaced for each cell.
    ClipAudio prototype;
    prototype.setFilepath(QStringLiteral("/show/audio/cue.wav"));
    prototype.setIntime(1000);
    prototype.setOuttime(2500);
    QJsonObject clipTemplate;
    prototype.save(clipTemplate);

    AudioTrack trackPrototype;
    QJsonObject trackTemplate;
    trackPrototype.save(trackTemplate);

    QStringList trackIds;
    for (int c = 0; c < tracks; ++c) {
        // Indexing past the end of a QJsonArray gives an undefined value, which reads as an empty
        // object and then an empty string. Missing columns therefore need no check and get a fresh
        // id.
        const QString given = columns.at(c).toObject().value(QStringLiteral("trackId")).toString();
        trackIds << (given.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : given);
    }
    // As the program writes them: each clip names its column's track.
    auto clipAt = [&](int row, int column) {
        QJsonObject clip = clipTemplate;
        clip.insert(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        clip.insert(QStringLiteral("name"), QStringLiteral("Cue %1.%2").arg(row).arg(column));
        // An empty answer from fileFor falls back to the made-up path, so a caller can name files
        // for some cells only.
        const QString file = fileFor ? fileFor(row, column) : QString();
        clip.insert(QStringLiteral("filepath"),
                    file.isEmpty() ? QStringLiteral("/show/audio/cue_%1_%2.wav").arg(row).arg(column) : file);
        clip.insert(QStringLiteral("row"), row);
        clip.insert(QStringLiteral("column"), column);
        clip.insert(QStringLiteral("savedTrackId"), trackIds.at(column));
        return QJsonObject{{QStringLiteral("type"), 2},
                           {QStringLiteral("row"), row},
                           {QStringLiteral("column"), column},
                           {QStringLiteral("clip"), clip}};
    };
    auto itemAt = [](int row, int column) {
        return QJsonObject{{QStringLiteral("row"), row}, {QStringLiteral("column"), column}, {QStringLiteral("text"), QString()}};
    };
    // Counts cells row by row and takes the even ones. With 3 tracks, row 0 has clips in columns 0
    // and 2 and row 1 in column 1; with 8 tracks, each row has them in columns 0, 2, 4 and 6.
    auto hasClip = [tracks](int row, int column) { return (row * tracks + column) % 2 == 0; };

    // Each clip is made once and kept, because clipAt draws a new random ID on each call; calling
    // it again for the column view would give the same cell two different IDs. Cells without a
    // clip stay empty objects.
    QList<QList<QJsonObject>> clips(scenes, QList<QJsonObject>(tracks));
    for (int r = 0; r < scenes; ++r)
        for (int c = 0; c < tracks; ++c)
            if (hasClip(r, c))
                clips[r][c] = clipAt(r, c);

    QJsonArray rows;
    for (int r = 0; r < scenes; ++r) {
        QJsonArray rowClips;
        QJsonArray rowItems;
        for (int c = 0; c < tracks; ++c) {
            // Empty cells are appended too, so a clip's position in the array equals its column.
            rowClips.append(clips[r][c]);
            rowItems.append(itemAt(r, c));
        }
        rows.append(QJsonObject{{QStringLiteral("sceneGridId"), QStringLiteral("tableCue")},
                                {QStringLiteral("visualIndex"), r},
                                {QStringLiteral("logicalIndex"), r},
                                {QStringLiteral("clips"), rowClips},
                                {QStringLiteral("items"), rowItems}});
    }
    QJsonArray tableColumns;
    for (int c = 0; c < tracks; ++c) {
        QJsonArray columnClips;
        QJsonArray columnItems;
        // The same grid read the other way round: here the position in the array is the row.
        for (int r = 0; r < scenes; ++r) {
            columnClips.append(clips[r][c]);
            columnItems.append(itemAt(r, c));
        }
        const QJsonObject given = columns.at(c).toObject();
        // A given column keeps its other entries, such as width and name; insert replaces just its
        // clips and items.
        if (!given.isEmpty()) {
            QJsonObject column = given;
            column.insert(QStringLiteral("clips"), columnClips);
            column.insert(QStringLiteral("items"), columnItems);
            tableColumns.append(column);
            continue;
        }
        // The id goes into both the track object and the column around it, and matches the
        // savedTrackId of the column's clips.
        QJsonObject track = trackTemplate;
        const QString id = trackIds.at(c);
        track.insert(QStringLiteral("trackId"), id);
        track.insert(QStringLiteral("name"), QStringLiteral("Audio %1").arg(c + 1));
        track.insert(QStringLiteral("displayOrder"), c);
        tableColumns.append(QJsonObject{{QStringLiteral("logicalIndex"), c},
                                        {QStringLiteral("visualIndex"), c},
                                        {QStringLiteral("Width"), 120},
                                        {QStringLiteral("Name"), QStringLiteral("Audio %1").arg(c + 1)},
                                        {QStringLiteral("clips"), columnClips},
                                        {QStringLiteral("items"), columnItems},
                                        {QStringLiteral("type"), 2},
                                        {QStringLiteral("trackId"), id},
                                        {QStringLiteral("displayOrder"), c},
                                        {QStringLiteral("track"), track}});
    }
    const QJsonObject inner{{QStringLiteral("tableRow"), rows},
                            {QStringLiteral("tableColumn"), tableColumns},
                            {QStringLiteral("rowCount"), scenes},
                            {QStringLiteral("columnCount"), tracks}};
    return QJsonObject{{QStringLiteral("tableCue"), inner}};
}

} // namespace LargeShow
