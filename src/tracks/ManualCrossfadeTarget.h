#pragma once

#include <QMap>
#include <QString>

// What the master strip decided for one column of a manual GO's
// destination row.
enum ManualCellAction : int {
    EmptyKeepCurrent = 0,
    PlayNewClip = 1,
    StopTrack = 2,
    AlreadyPlayingNoOp = 3,
};

// One column of the destination row of a manual crossfade stroke.
struct ManualCellTarget
{
    int row = -1;
    int column = -1;
    int trackIndex = -1; // the light track of the column
    QString clipId; // the clip placed there, may be empty
    int action = EmptyKeepCurrent;
};

// The destination of a manual crossfade stroke, by column.
struct ManualCrossfadeTarget
{
    int row = -1;
    bool hasAnyClip = false;
    QMap<int, ManualCellTarget> cells;
};
