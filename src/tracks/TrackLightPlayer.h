#pragma once

// What the mixer strips ask of a light player (the player of the light
// kinds). The light player implements it; the strips find it on their
// player with dynamic_cast.
class TrackLightPlayer
{
public:
    // True when one of the light cues the player holds came from that row.
    virtual bool hasClipAtRow(int row) const = 0;
    // Stops the light clips of one row, or all of them, with a fade-out
    // time and a delay in milliseconds.
    virtual void stopRow(int row, double timeout, double delayOut) = 0;
    virtual void stopAll(double timeout, double delayOut) = 0;

protected:
    ~TrackLightPlayer() = default;
};
