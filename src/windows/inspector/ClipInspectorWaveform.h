#pragma once

#include "windows/inspector/WaveformItem.h"

#include <QList>
#include <QString>

// What a background waveform preparation hands back to the clip inspector.
struct WaveformPreparedResult
{
    bool valid = false;
    double durationSeconds = 0.0;
    QList<WaveformChannelLevels> levels;
    QList<WaveformChannelLanes> paths;
};
