#pragma once

// What a track's mixer sends to its device, read as the output meter reads
// it: peak levels of the left and right channels (0..1), -1 when the track
// has no audio mixer.

#include "audio/PlayerAudio.h"
#include "tracks/Mixer.h"
#include "tracks/Track.h"

#include <cmath>

struct Levels
{
    double left = -1;
    double right = -1;
};

inline Levels trackLevels(Track *track)
{
    auto *audio = track ? qobject_cast<PlayerAudio *>(track->player().data()) : nullptr;
    if (!audio || !audio->trackMixHandle())
        return {};
    const DWORD word = BASS_Mixer_ChannelGetLevel(audio->trackMixHandle());
    if (word == DWORD(-1))
        return {};
    return {double(word & 0xFFFF) / 32768.0, double(word >> 16) / 32768.0};
}

inline Levels trackLevels(int column)
{
    return trackLevels(Mixer::trackAt(column).data());
}

inline bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.02;
}
