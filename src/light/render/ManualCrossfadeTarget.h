#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QString>

// What a manual crossfade does with one column of the destination row.
enum class ManualCellAction : int {
    EmptyKeepCurrent = 0, // no clip: the track keeps what it plays
    PlayNewClip = 1,      // a clip other than a stop clip
    StopTrack = 2,        // a stop clip
    AlreadyPlayingNoOp = 3,
};

// One cell of the destination row of a manual crossfade.
struct ManualCellTarget
{
    int row = -1;
    int column = -1;
    int track = -1;  // the column's track index
    QString clipId;  // uuid without braces; empty for an empty cell
    ManualCellAction action = ManualCellAction::EmptyKeepCurrent;
};

// The row a manual crossfade goes to, as the cue table answers it.
struct ManualCrossfadeTarget
{
    int row = -1;
    bool hasAnyClip = false;
    // Column to cell, shared between the copies of the target.
    QSharedPointer<const QMap<int, ManualCellTarget>> cells;
};
