#pragma once

#include "audio/waveform/WaveformLevels.h"

#include <QList>
#include <QString>

// The peaks of a whole media, per block of kWaveformBlockFrames frames, in
// the four levels of each channel.
struct WaveformPeaks
{
    bool valid = false;
    double durationSeconds = 0.0;
    QList<WaveformChannelLevels> levels;
};

// Decodes a media file through the audio library; one decode at a time, for
// the whole program. Invalid when the file cannot be opened, has no length
// or gives no block.
WaveformPeaks scanMediaPeaks(const QString &mediaPath);

// Headerless signed 16-bit little-endian frames; a partial last frame is
// left out. Invalid for a missing file, one without a whole frame, or a rate
// or channel count below 1.
WaveformPeaks scanRawS16lePeaks(const QString &rawPath, int sampleRate, int channels);
