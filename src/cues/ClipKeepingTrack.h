#pragma once

class Clip;

// A strip that keeps the clips of its column (the light strips): the cue
// table hands it every clip placed in or resolved to its column. The cue
// table finds it on the column's track with dynamic_cast.
class ClipKeepingTrack
{
public:
    // Clips of other kinds are ignored.
    virtual void keepClip(Clip *clip) = 0;

protected:
    ~ClipKeepingTrack() = default;
};
