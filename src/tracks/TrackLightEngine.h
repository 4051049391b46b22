#pragma once

// What the mixer and the master strip ask of the light render engine. The
// render engine implements it and installs itself with setInstance; until
// then instance() is null and the light steps are skipped.
class TrackLightEngine
{
public:
    virtual void setGrandMaster(double value) = 0;
    virtual void setBlackout(bool on) = 0;
    // Called right before a GO without fade that involves light.
    virtual void prepareGo() = 0;
    // Back to the manual crossfade's armed-at-zero state.
    virtual void resetManualCrossfade() = 0;

    static TrackLightEngine *instance();
    static void setInstance(TrackLightEngine *engine);

protected:
    ~TrackLightEngine() = default;
};
