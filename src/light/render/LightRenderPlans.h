#pragma once

#include "light/programmer/ProgrammerEntry.h"
#include "light/programmer/ResolvedParameter.h"
#include "light/render/LightAutoFade.h"
#include "light/render/LightClipState.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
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
    int resolvedLtpId = -1; // of the resolved fixture and parameter
    bool intensityByName = false; // by the split parameter name
    bool intensityClass = false; // by the resolved type
    bool panOrTilt = false;
    bool htpMerge = false; // the merge treats the resolved type as HTP
};

// A table keyed by LTP key id, flat: the items in a dense list, and the
// position of each id's item. Lookup, insertion and the walk over the items
// hash nothing.
template <typename T>
struct LtpIdTable
{
    std::vector<T> items;
    std::vector<int> idOfItem;
    std::vector<int> positionOfId; // -1: absent

    bool isEmpty() const { return items.empty(); }
    qsizetype size() const { return qsizetype(items.size()); }
    void clear()
    {
        items.clear();
        idOfItem.clear();
        positionOfId.clear();
    }
    T *find(int id)
    {
        const int at = positionOf(id);
        return at < 0 ? nullptr : &items[size_t(at)];
    }
    const T *find(int id) const
    {
        const int at = positionOf(id);
        return at < 0 ? nullptr : &items[size_t(at)];
    }
    int positionOf(int id) const
    {
        return id >= 0 && size_t(id) < positionOfId.size() ? positionOfId[size_t(id)] : -1;
    }
    // Replaces the id's item, or adds it.
    T &insert(int id, const T &item)
    {
        if (T *found = find(id))
            return *found = item;
        if (size_t(id) >= positionOfId.size())
            positionOfId.resize(size_t(id) + 1, -1);
        positionOfId[size_t(id)] = int(items.size());
        idOfItem.push_back(id);
        items.push_back(item);
        return items.back();
    }
    // Removes the items for which remove(id, item) holds, keeping the order
    // of the others; returns how many went.
    template <typename Predicate>
    int removeIf(Predicate remove)
    {
        size_t kept = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const int id = idOfItem[i];
            if (remove(id, items[i])) {
                positionOfId[size_t(id)] = -1;
                continue;
            }
            if (kept != i) {
                items[kept] = std::move(items[i]);
                idOfItem[kept] = id;
            }
            positionOfId[size_t(id)] = int(kept);
            ++kept;
        }
        const int removed = int(items.size() - kept);
        items.resize(kept);
        idOfItem.resize(kept);
        return removed;
    }
};

// The plan of a track's LTP key, with the fields the cycle reads.
struct LtpKeyPlan
{
    int plan = -1; // -1: not planned
    int mergeSlot = -1;
    bool resolved = false;
    bool intensityClass = false;
    bool htpMerge = false;
    bool panOrTilt = false;
};

// One key of a clip's values with its plan.
struct ClipKeyPlan
{
    QString cueKey;
    QString fadeKey;
    int plan = -1;
    double value = 0.0;
    // Copies of the plan's fields the cycle reads, so that the walk over a
    // clip's keys reads one list in order.
    bool split = false;
    bool resolved = false;
    bool htpMerge = false;
    bool intensityClass = false;
    bool panOrTilt = false;
    int mergeSlot = -1;
    int ltpId = -1;
    int resolvedLtpId = -1;
    // The numbers of the key's automatic fade, copied from the fade table
    // at this version of the clip's fades (0: never).
    quint64 fadeEpoch = 0;
    AutoFadeTable::Hint fadeHint; // where the fade table holds the key's fade
    bool hasAutoFade = false;
    double fadeCurrent = 0.0;
    double fadeTarget = 0.0;
    double fadeProgress = 0.0;
};

// The plan of a clip's own cue values, with the values it was made from.
struct ClipPlan
{
    QList<ClipKeyPlan> keys;
    QHash<QString, double> values;
    // The clip was published again: the plan holds if the values are the
    // same table; the fade numbers are taken again.
    bool republished = false;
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

// One contribution to the merge, before any record is built: where it
// comes from and its numbers. The record is built only when the merged
// element it makes differs from the previous cycle's.
struct Contribution
{
    enum Kind : quint8 { Clip, TrackLtp, Programmer };
    Kind kind = Clip;
    bool htpType = false; // the merge treats the parameter type as HTP
    bool trackMasterScaled = false;
    bool hasFade = false;
    int plan = -1; // KeyPlan (clips, track values); ProgrammerKeyPlan index
    int source = -1; // index of the clip state or programmer entry; the track index
    int trackIndex = -1;
    quint64 id = 0; // stable across cycles for one source and key
    double value = 0.0;
    double target = 0.0;
    double fadeLevel = 1.0;
    double trackMaster = 1.0;
    qint64 order = 0;
    const QString *clipId = nullptr; // owner; null for none
};

// Where a final value goes on the wire, with the value: kept beside the
// final list so that writing the universes reads no record.
struct OutputSlot
{
    int universe = 0;
    int coarseChannel = -1;
    int fineChannel = -1;
    bool is16Bit = false;
    bool write = false; // active, and with a channel of its own
    double value = 0.0;
};

// One merged element: the contribution that made it, the one whose origin
// it took (a higher HTP value), and the merge's result.
struct MergedElement
{
    enum Mode : quint8 { Htp, Ltp, ProgrammerOverride };
    Contribution base;
    Contribution origin;
    int slot = -1;
    Mode mode = Ltp;
    bool htp = false;
    bool ltp = true;
    bool htpReplaced = false;
    double value = 0.0;
    qint64 order = 0;

    bool sameSourceAs(const MergedElement &other) const
    {
        return slot == other.slot && mode == other.mode && htp == other.htp && ltp == other.ltp
            && htpReplaced == other.htpReplaced
            && base.kind != Contribution::Programmer && base.id == other.base.id
            && base.trackIndex == other.base.trackIndex && origin.id == other.origin.id
            && origin.trackIndex == other.origin.trackIndex;
    }
    // Of an element with the same source: the numbers of its record are the same.
    bool sameNumbersAs(const MergedElement &other) const
    {
        return value == other.value && order == other.order && base.value == other.base.value
            && base.target == other.base.target && base.fadeLevel == other.base.fadeLevel
            && base.trackMaster == other.base.trackMaster && base.trackMasterScaled == other.base.trackMasterScaled;
    }
};

// The merge of one render cycle on flat arrays indexed by merge slot, so that
// merging thousands of values builds no record and hashes no key.
struct CycleMerge
{
    // What the contributions point into, held for the cycle.
    QList<LightClipState> clips; // in play order
    QList<ProgrammerEntry> entries;
    const QString programmerId = QStringLiteral("programmer");
    std::vector<MergedElement> elements; // in merge order
    std::vector<qsizetype> positionOfSlot; // -1: not merged yet
    // Elements before the programmer: their count, and the originals of
    // those it replaced.
    qsizetype playbackCount = 0;
    QHash<qsizetype, MergedElement> replacedByProgrammer;

    void reset(size_t slotCount);
    qsizetype &position(int slot);
    // The value merged under the slot; -1.0 when absent.
    double valueAt(int slot) const
    {
        const qsizetype at = existing(slot);
        return at < 0 ? -1.0 : elements[size_t(at)].value;
    }
    // Index of the value merged under the slot; -1 when absent.
    qsizetype existing(int slot) const
    {
        return slot >= 0 && size_t(slot) < positionOfSlot.size() ? positionOfSlot[size_t(slot)] : -1;
    }
    // The rules of mergeValue (LightValueMerge.h) on contributions.
    enum Outcome { Appended, HtpMerged, LtpReplaced, LtpKept };
    Outcome merge(const Contribution &contribution, int slot);
    // The programmer's override: replaces whatever the slot holds.
    void applyProgrammer(const Contribution &contribution, int slot);
    // Removes the elements whose owner is the clip.
    void removeClipValues(const QString &clipId);
};

// A clip whose values are merged in a cycle.
inline bool clipTakesPart(const LightClipState &state)
{
    return state.isPlaying && !state.paused && state.phase != LightClipState::NotStarted
        && state.phase != LightClipState::Released;
}

// A clip whose values its track remembers in a cycle (paused ones too).
inline bool clipRemembersValues(const LightClipState &state)
{
    return state.isPlaying && state.phase != LightClipState::NotStarted && state.phase != LightClipState::Released
        && state.trackIndex >= 0 && !state.cueValues.isEmpty();
}

// The numbers of a merged value's record that an element of the same source
// may change from cycle to cycle.
void setRecordNumbers(RenderedLightValue &record, const MergedElement &element, const QDateTime &stamp);

// One contribution as a full cycle merged it, chained to the next one of its
// merge slot: a cycle that merges only some slots again replays their chains.
// Small, so that logging every contribution costs the full cycle little:
// the contribution itself is made again from its source.
struct LoggedContribution
{
    double master = 1.0; // the track's level; below 1 it scales the value
    int source = -1; // index of the clip state or programmer entry; the track index
    int ref = -1; // clip: index of the key in the clip's plan; track: LTP key id; programmer: its plan
    int slot = -1;
    int next = -1; // next contribution of the slot, once linked; -1: the last
    Contribution::Kind kind = Contribution::Clip;
    bool intensityClass = false;
};

// The inputs of the last cycle that a cycle merging only what changed must
// find as they were, and the contributions of every merge slot.
struct ContributionLog
{
    struct TrackLevel
    {
        int trackIndex = -1;
        double level = 1.0;
        bool on = true;
    };
    struct ClipInputs
    {
        quint64 fadesVersion = 0;
        double fadeValue = 0.0;
        double trackMaster = 1.0;
    };
    bool valid = false;
    // What makes every cycle a full one while it holds.
    bool unresolved = false; // a clip key that does not resolve reports each cycle
    bool channelShared = false; // two values write one channel
    bool transitionDriven = false; // a clip value came from a track's transition
    bool overrides = false;
    bool blackout = false;
    double grandMaster = 1.0;
    bool programmerLive = false;
    const void *programmer = nullptr;
    QList<int> routedUniverses;
    qsizetype lightTrackCount = 0;
    quint64 ltpVersion = 0;
    std::vector<TrackLevel> trackLevels;
    std::vector<ClipInputs> clipInputs; // by index of the merge's clips
    // In merge order; chained by slot only when a partial cycle needs it, so
    // that the full cycle only appends.
    std::vector<LoggedContribution> entries;
    bool linked = false;
    std::vector<int> firstOfSlot;
    std::vector<int> lastOfSlot;
    // (dimmer slot, index of the merged value it scales), sorted.
    std::vector<std::pair<int, qsizetype>> dimmed;

    void reset();
    // Chains the entries of each slot, in merge order.
    void link(size_t slotCount);
    void add(int slot, Contribution::Kind kind, int source, int ref, double master, bool intensityClass);
    void noteTrack(int trackIndex, double level, bool on);
};

// The render engine's caches. Plans, merge slots, clip and dimmer plans
// hold for one patch; the ids of LTP keys live as long as the engine.
struct RenderPlans
{
    std::deque<KeyPlan> plans; // stable references while growing
    QHash<QString, int> planOfCueKey;
    std::vector<LtpKeyPlan> planOfLtpId;
    QHash<QString, int> mergeSlots;
    std::vector<int> dimmerSlotOfSlot; // -2: not known yet, -1: none
    QHash<QString, ClipPlan> clipPlans;
    QHash<QString, DimmerPlan> dimmerPlans;
    QHash<QString, int> programmerPlanOf; // by uuid "\n" parameter
    std::vector<ProgrammerKeyPlan> programmerPlans;
    // The plan of each entry of the programmer's list they were taken for:
    // they hold while the programmer hands out that same list.
    QList<ProgrammerEntry> plannedEntries;
    std::vector<int> planOfEntry;
    // Universes of the enabled patched fixtures; valid when known.
    QList<int> patchUniverses;
    bool patchUniversesKnown = false;
    QHash<CueKey, int> ltpIds;
    QHash<QString, QHash<QString, int>> ltpIdsByFixture; // the same by fixture, then parameter as given
    QList<CueKey> ltpKeys; // by id
    QHash<QString, int> clipNumbers; // stable numbers of clip ids
    // The light tracks' remembered LTP values and their transitions, by
    // track, then LTP key id: they outlive the patch, as the ids do.
    QHash<int, LtpIdTable<TrackLtpValue>> trackLtp;
    QHash<int, LtpIdTable<LtpTransition>> transitions;
    // Scratch of the output stage, by universe number; kept between cycles
    // so that no cycle allocates them.
    std::vector<char> universeWanted;
    std::vector<int> universeIndex;
    // The wire of each value of the last final list, and the output level
    // flags it was made with.
    std::vector<OutputSlot> lastOutput;
    // The last cycle's merge: the contributions of its elements point into
    // its lists. Null before the first cycle and once forgotten.
    std::unique_ptr<CycleMerge> lastMerge;
    ContributionLog log;
    // Bumped by every change of the tracks' LTP tables outside a cycle.
    quint64 ltpVersion = 0;
    quint64 fullCycles = 0;
    // Scratch of the cycles that merge only what changed.
    CycleMerge scratchMerge;
    std::vector<char> slotMarked;
    std::vector<int> markedSlots;
    // The buffers of a cycle's merge, kept for the next one.
    std::vector<MergedElement> spareElements;
    std::vector<qsizetype> sparePositions;
    bool lastGrandMasterScaled = false;
    bool lastBlackout = false;
    // No fade of the table is finished with its clip gone: set by the purge,
    // cleared by a clip that stopped or was published stopped.
    bool noFinishedFades = false;
    // The fade table's change count at which no fade of it ran on the clock;
    // 0: not known.
    quint64 idleFadesAt = 0;
    // The plan of a clip's palette values, made anew each time.
    QList<ClipKeyPlan> scratchPlan;
    // A fade key being built: its buffer is kept between publications.
    QString fadeKeyScratch;
    // Bumped when the plans are forgotten: the ids of the last cycle's
    // contributions mean nothing any more.
    quint64 generation = 1;

    void forgetPatch();
    int slotOf(const QString &mergeKey);
    int ltpIdOf(const QString &fixtureId, const QString &parameter);
    int ltpIdOfKey(const CueKey &key);
    int clipNumberOf(const QString &clipId);
};

} // namespace Orvalis::Light
