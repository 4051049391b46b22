#pragma once

class QObject;

// What a clip asks of the track it plays on. The track strip implements it.
class ClipTrack
{
public:
    // The track's player; null when it has none.
    virtual QObject *clipPlayer() const = 0;

protected:
    ~ClipTrack() = default;
};
