#pragma once

#include "light/LightAutoFade.h"
#include "light/RenderedLightState.h"
#include "light/ResolvedParameter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace Orvalis::Light {

// What a cue key (or a track's LTP key) resolves to with the current patch.
struct KeyPlan
{
    bool split = false;
    QString fixtureId; // as split from the key
    QString parameter;
    bool resolved = false;
    ResolvedParameter resolution;
    int mergeSlot = -1; // of the resolved value's merge key
    int ltpId = -1; // of the split parts
    bool intensityByName = false; // by the split parameter name
    bool intensityClass = false; // by the resolved type
    bool panOrTilt = false;
    bool htpMerge = false; // the merge treats the resolved type as HTP
};

// One key of a clip's values with its plan.
struct ClipKeyPlan
{
    QString cueKey;
    QString fadeKey;
    int plan = -1;
    double value = 0.0;
    // The automatic fade under fadeKey as last looked up, valid while the
    // fade table's version is unchanged. Written through shared copies of
    // the plan on purpose: every holder sees the same answer.
    mutable const LightAutoFade *autoFade = nullptr;
    mutable quint64 autoFadeVersion = 0;
};

// What a programmer entry's fixture and parameter resolve to.
struct ProgrammerKeyPlan
{
    bool resolved = false;
    ResolvedParameter resolution;
    int mergeSlot = -1; // of the value the entry gives, resolved or not
};

// A fixture's virtual dimmer: its parameter and the canonical lower-case
// names it controls; an empty name when the fixture's mode has none.
struct DimmerPlan
{
    QString dimmerName;
    QString dimmerCanonical;
    QString dimmerKey; // merge key of the dimmer parameter
    QStringList controlled;
};

// The values one render cycle merges, with the place of each merge slot, so
// that merging thousands of values builds and hashes no key.
struct CycleMerge
{
    RenderedLightState state;
    std::vector<int> slotOfElement;
    std::vector<qsizetype> positionOfSlot; // -1: not merged yet
    // Values before the programmer: their count, and the originals of
    // those it replaced.
    qsizetype playbackCount = 0;
    QHash<qsizetype, RenderedLightValue> replacedByProgrammer;

    void reset(size_t slotCount);
    qsizetype &position(int slot);
    // The value merged under the slot; -1.0 when absent.
    double valueAt(int slot) const;
    // Index of the value merged under the slot; -1 when absent.
    qsizetype existing(int slot) const
    {
        return slot >= 0 && size_t(slot) < positionOfSlot.size() ? positionOfSlot[size_t(slot)] : -1;
    }
    void merge(RenderedLightValue value, int slot);
    void applyProgrammer(const RenderedLightValue &value, int slot);
    void removeClipValues(const QString &clipId);
};

// The render engine's caches. Plans, merge slots, clip and dimmer plans
// hold for one patch; the ids of LTP keys live as long as the engine.
struct RenderPlans
{
    std::deque<KeyPlan> plans; // stable references while growing
    QHash<QString, int> planOfCueKey;
    std::vector<int> planOfLtpId; // -1: not planned
    QHash<QString, int> mergeSlots;
    std::vector<int> dimmerSlotOfSlot; // -2: not known yet, -1: none
    QHash<QString, QList<ClipKeyPlan>> clipPlans;
    QHash<QString, DimmerPlan> dimmerPlans;
    QHash<QString, ProgrammerKeyPlan> programmerPlans; // by uuid "\n" parameter
    // Universes of the enabled patched fixtures; valid when known.
    QList<int> patchUniverses;
    bool patchUniversesKnown = false;
    QHash<QString, int> ltpIds;
    QList<QString> ltpKeys; // trackLtpKey by id

    void forgetPatch();
    int slotOf(const QString &mergeKey);
    int ltpIdOf(const QString &fixtureId, const QString &parameter);
};

} // namespace Orvalis::Light
