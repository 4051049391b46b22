/*
 * Serves a plain public list of patches through AudioPatchSource, with the object itself as the
 * sender of patch signals. Editing the list emits nothing, so a test that changes it emits the
 * signals itself.
 */
#pragma once

#include "audio/AudioPatch.h"
#include "audio/AudioPatchSource.h"

#include <QObject>

// The show's patch list as the audio strips see it, for tests and benchmarks.
class TestPatchList : public QObject, public AudioPatchSource
{
    Q_OBJECT
public:
    QList<AudioPatch *> patches;

    int patchCount() const override { return int(patches.size()); }
    AudioPatch *patchAt(int index) const override
    {
        // Any index outside the list, such as -1 or the size itself, gives null.
        return index >= 0 && index < patches.size() ? patches.at(index) : nullptr;
    }
    QStringList patchNames() const override
    {
        QStringList names;
        for (AudioPatch *p : patches)
            names << p->name;
        return names;
    }
    QObject *patchSignals() override { return this; }

signals:
    void patchListChanged();
    void patchUpdated(AudioPatch *patch);
};
