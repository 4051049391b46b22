#pragma once

#include <QList>

#include <array>

// Peaks of one level of detail of one channel: per block of audio, first
// (time in s, highest sample), then (the same time, lowest sample).
struct WaveformLevel
{
    QList<double> times;
    QList<double> peaks;
};

// Level 0 holds every block; levels 1, 2 and 3 every 4th, 16th and 64th.
using WaveformChannelLevels = std::array<WaveformLevel, 4>;
