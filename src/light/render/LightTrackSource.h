#pragma once

#include <QString>

#include <functional>

class QObject;

namespace Orvalis::Light {

// What the render engine reads of a light track and the manual crossfade
// calls it makes on it. The light track implements it; the engine knows
// no widget.
class LightTrackSource
{
public:
    virtual ~LightTrackSource() = default;

    // The object whose destruction drops the track from the engine.
    virtual QObject *sourceObject() = 0;
    virtual int sourceIndex() const = 0;
    // Braceless id text.
    virtual QString sourceId() const = 0;
    virtual double sourceMaster() const = 0;
    virtual bool sourceOn() const = 0;
    // True when the track merges latest-takes-precedence.
    virtual bool sourceLtp() const = 0;
    // Calls changed whenever master, on or merge mode change, for as long
    // as context lives; connections are made with context as receiver.
    virtual void watchSource(QObject *context, const std::function<void()> &changed) = 0;

    virtual void crossfadeIn(double position) = 0;
    virtual void crossfadeOut(double position) = 0;
    virtual void freezeForCrossfade() = 0;

protected:
    LightTrackSource() = default;
    LightTrackSource(const LightTrackSource &) = default;
    LightTrackSource &operator=(const LightTrackSource &) = default;
};

} // namespace Orvalis::Light
