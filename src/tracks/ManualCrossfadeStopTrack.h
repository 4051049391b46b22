#pragma once

// What the mixer asks of a strip that stops its clips by following the
// manual crossfade (the video strip implements it).
class ManualCrossfadeStopTrack
{
public:
    // Arms the stop of the playing clips; it then follows the progress.
    virtual void armManualCrossfadeStop() = 0;
    virtual bool isManualCrossfadeStopActive() const = 0;
    virtual void setManualCrossfadeProgress(double progress) = 0;

protected:
    ~ManualCrossfadeStopTrack() = default;
};
