#pragma once

#include <QStringList>

class AudioPatch;
class QObject;

// What the audio strips need of the show's patch list owner: the ordered
// patch list and its names, and an object that emits patchListChanged()
// (the list changed) and patchUpdated(AudioPatch*) (a patch's device, size
// or gains changed). The patch list owner implements it.
class AudioPatchSource
{
public:
    virtual int patchCount() const = 0;
    // Null outside 0..count-1.
    virtual AudioPatch *patchAt(int index) const = 0;
    // Names of the non-null patches, in list order.
    virtual QStringList patchNames() const = 0;
    // The QObject that emits the two signals (and whose life the strips follow).
    virtual QObject *patchSignals() = 0;

protected:
    ~AudioPatchSource() = default;
};
