#pragma once

// What a stop cell asks while the master strip's manual crossfade runs: to
// have the light of its track released when the crossfade reaches its end.
// The main window installs one (ClipStop::setCrossfadeCleanup).
class ManualCrossfadeCleanup
{
public:
    virtual bool isManualCrossfadeRunning() const = 0;
    virtual void markTrackForCleanup(int trackIndex) = 0;

protected:
    ~ManualCrossfadeCleanup() = default;
};
