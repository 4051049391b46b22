#pragma once

struct ManualCrossfadeTarget;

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

    // The master strip's crossfade faders (0..1) and the destination row of
    // a manual GO stroke.
    virtual void setManualCrossfadeInPosition(double value) = 0;
    virtual void setManualCrossfadeOutPosition(double value) = 0;
    virtual void setManualCrossfadePosition(double value) = 0;
    virtual void setManualTarget(const ManualCrossfadeTarget &target) = 0;
    virtual void cancelManualLaunch() = 0;
    virtual void scheduleRender() = 0;
    virtual void clearLaunchCancelled() = 0;
    // 0 Auto, 1 Manual; the stroke state (0 armed at zero .. 3 returning).
    virtual int crossfadeMode() const = 0;
    virtual int crossfadeState() const = 0;
    virtual int activeFadeCount() const = 0;

    static TrackLightEngine *instance();
    static void setInstance(TrackLightEngine *engine);

protected:
    ~TrackLightEngine() = default;
};
