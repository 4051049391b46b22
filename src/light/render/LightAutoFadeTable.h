#pragma once

#include "light/render/LightAutoFade.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>

namespace Orvalis::Light {

// The render engine's automatic fades by fade key (clip id, "/", cue key).
// Every change goes through here and is counted for the clip that owns the
// fade, so a copy of a clip's fade numbers knows when it is out of date: a
// version read with versionOf() changes whenever one of the clip's fades
// came, went or was replaced.
class AutoFadeTable
{
public:
    using Hash = QHash<QString, LightAutoFade>;

    const Hash &all() const { return m_fades; }
    Hash::const_iterator constFind(const QString &fadeKey) const { return m_fades.constFind(fadeKey); }
    Hash::const_iterator constBegin() const { return m_fades.constBegin(); }
    Hash::const_iterator constEnd() const { return m_fades.constEnd(); }
    Hash::const_iterator cbegin() const { return m_fades.cbegin(); }
    Hash::const_iterator cend() const { return m_fades.cend(); }
    Hash::const_iterator begin() const { return m_fades.cbegin(); }
    Hash::const_iterator end() const { return m_fades.cend(); }
    qsizetype size() const { return m_fades.size(); }
    bool isEmpty() const { return m_fades.isEmpty(); }
    bool contains(const QString &fadeKey) const { return m_fades.contains(fadeKey); }

    // Where a fade lay when last looked up by its key (null: absent); it
    // holds while no fade came or went, so a repeated lookup hashes nothing.
    struct Hint
    {
        quint64 layout = 0;
        const LightAutoFade *at = nullptr;
    };
    const LightAutoFade *find(const QString &fadeKey, Hint &hint) const
    {
        if (hint.layout != m_layout) {
            const auto found = m_fades.constFind(fadeKey);
            hint.at = found == m_fades.cend() ? nullptr : &*found;
            hint.layout = m_layout;
        }
        return hint.at;
    }
    // Whether any fade runs on the light clock (LightAutoFade::timed).
    bool hasTimed() const { return m_timed > 0; }

    // Never 0, so that 0 can stand for "never taken".
    quint64 versionOf(const QString &clipId) const
    {
        return std::max(m_versions.value(clipId, 0), m_clearedAt);
    }
    // Counts every change of the table.
    quint64 changes() const { return m_counter; }

    void insert(const QString &clipId, const QString &fadeKey, const LightAutoFade &fade)
    {
        moveLayout();
        const auto held = std::as_const(m_fades).constFind(fadeKey);
        if (held != m_fades.cend())
            m_timed -= held->timed;
        m_timed += fade.timed;
        m_fades.insert(fadeKey, fade);
        m_owners.insert(fadeKey, clipId);
        m_versions.insert(clipId, ++m_counter);
    }
    // As insert(), for a clip publishing its fades: a fade already held for
    // the same clip is overwritten in place, an equal one left alone, and the
    // clip's version is left to touch(), once for all its fades. Whether the
    // table changed; *previous, when given, tells whether a fade was held
    // and what seen (called with it) said of it.
    template<typename Seen = bool (*)(const LightAutoFade &)>
    bool put(const QString &clipId, const QString &fadeKey, const LightAutoFade &fade, bool *previous = nullptr,
             Seen seen = [](const LightAutoFade &) { return true; })
    {
        // Writing a table shared with a copy moves it.
        if (!m_fades.isDetached())
            moveLayout();
        const auto held = m_fades.find(fadeKey);
        if (previous)
            *previous = held != m_fades.end() && seen(*held);
        if (held == m_fades.end()) {
            moveLayout();
            m_timed += fade.timed;
            m_fades.insert(fadeKey, fade);
            m_owners.insert(fadeKey, clipId);
            return true;
        }
        const auto owner = m_owners.find(fadeKey);
        const bool sameOwner = owner != m_owners.end() && (owner->isSharedWith(clipId) || *owner == clipId);
        const bool moved = held->currentValue != fade.currentValue || held->progress != fade.progress;
        if (sameOwner && !moved && *held == fade)
            return false;
        m_timed += int(fade.timed) - int(held->timed);
        overwrite(*held, fade);
        if (!sameOwner)
            m_owners.insert(fadeKey, clipId);
        return true;
    }
    // Counts a change of the clip's fades (see put()).
    void touch(const QString &clipId) { m_versions.insert(clipId, ++m_counter); }
    // Removes the fades the predicate holds for (it takes the fade); the
    // number removed. The table is left alone when none is, so that a shared
    // one is not copied.
    template<typename Predicate>
    qsizetype removeIf(Predicate pred)
    {
        if (std::none_of(m_fades.cbegin(), m_fades.cend(), pred))
            return 0;
        moveLayout();
        return m_fades.removeIf([&](const auto &it) {
            if (!pred(it.value()))
                return false;
            m_timed -= it.value().timed;
            m_versions.insert(m_owners.take(it.key()), ++m_counter);
            return true;
        });
    }
    // Calls step on each fade, in place; every fade it reports moved counts
    // as a change of its owning clip. The number moved.
    template<typename Step>
    qsizetype advance(Step step)
    {
        qsizetype moved = 0;
        if (!m_fades.isDetached())
            moveLayout();
        QVarLengthArray<QString, 8> owners; // counted already
        for (auto it = m_fades.begin(); it != m_fades.end(); ++it) {
            const bool timed = it->timed;
            const bool stepped = step(it.value());
            m_timed += int(it->timed) - int(timed);
            if (!stepped)
                continue;
            ++moved;
            const auto owner = m_owners.constFind(it.key());
            if (owner == m_owners.cend() || std::find(owners.cbegin(), owners.cend(), *owner) != owners.cend())
                continue;
            owners.append(*owner);
        }
        if (!owners.isEmpty())
            ++m_counter;
        for (const QString &owner : owners)
            m_versions.insert(owner, m_counter);
        return moved;
    }
    // The fades of one clip: those whose key begins with its id and "/".
    qsizetype removeClip(const QString &clipId)
    {
        const QString prefix = clipId + QLatin1Char('/');
        qsizetype removed = 0;
        for (auto it = m_owners.begin(); it != m_owners.end();) {
            if (it.key().startsWith(prefix)) {
                moveLayout();
                const auto held = std::as_const(m_fades).constFind(it.key());
                if (held != m_fades.cend())
                    m_timed -= held->timed;
                m_fades.remove(it.key());
                m_versions.insert(it.value(), ++m_counter);
                it = m_owners.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void clear()
    {
        moveLayout();
        m_timed = 0;
        m_fades.clear();
        m_owners.clear();
        m_versions.clear();
        m_clearedAt = ++m_counter;
    }

    // Writes fade over held. A step of a fade moves its numbers and flags:
    // the strings held already shares with it are left, sparing their
    // reference counts.
    static void overwrite(LightAutoFade &held, const LightAutoFade &fade)
    {
        static_assert(sizeof(LightAutoFade) == 336, "a field was added: copy it below");
        const auto keep = [](QString &to, const QString &from) {
            if (!to.isSharedWith(from))
                to = from;
        };
        keep(held.fixtureId, fade.fixtureId);
        keep(held.parameter, fade.parameter);
        keep(held.auxText, fade.auxText);
        keep(held.startSource, fade.startSource);
        keep(held.origin, fade.origin);
        keep(held.clipId, fade.clipId);
        keep(held.trackText, fade.trackText);
        held.startValue = fade.startValue;
        held.initialStart = fade.initialStart;
        held.targetValue = fade.targetValue;
        held.currentValue = fade.currentValue;
        held.initialCurrent = fade.initialCurrent;
        held.durationMs = fade.durationMs;
        held.delayMs = fade.delayMs;
        held.startedAtMs = fade.startedAtMs;
        held.progress = fade.progress;
        held.appliedProgress = fade.appliedProgress;
        held.effectiveProgress = fade.effectiveProgress;
        held.fadeInMs = fade.fadeInMs;
        held.fadeOutMs = fade.fadeOutMs;
        held.fadeInOverrideMs = fade.fadeInOverrideMs;
        held.fadeOutOverrideMs = fade.fadeOutOverrideMs;
        held.delayInMs = fade.delayInMs;
        held.delayOutMs = fade.delayOutMs;
        held.done = fade.done;
        held.noChange = fade.noChange;
        held.cancelled = fade.cancelled;
        held.interpolate = fade.interpolate;
        held.engineLevel = fade.engineLevel;
        held.curve = fade.curve;
        held.playOrder = fade.playOrder;
        held.settled = fade.settled;
        held.takeoverProgress = fade.takeoverProgress;
        held.timed = fade.timed;
    }

private:
    Hash m_fades;
    QHash<QString, QString> m_owners; // clip id by fade key
    QHash<QString, quint64> m_versions; // by clip id
    quint64 m_counter = 1;
    quint64 m_clearedAt = 1;
    // Moves whenever a held fade may have moved; drawn from one counter for
    // every table (never 0), so a hint never matches a table it was not
    // taken from.
    static quint64 nextLayout()
    {
        static std::atomic<quint64> layouts{0};
        return layouts.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    void moveLayout() { m_layout = nextLayout(); }
    quint64 m_layout = nextLayout();
    qsizetype m_timed = 0; // fades with timed set
};

} // namespace Orvalis::Light
