#pragma once

#include "light/programmer/ProgrammerEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTimer;

namespace Orvalis::Light {

class LightPatch;
class LightSelectionManager;
struct LightCueState;
struct PaletteTiming;

// The console-style programmer: the live values the operator sets by hand,
// one entry per fixture parameter, filed under entryKey(). Values are written
// at once or faded in over the programmer fade time in 10 ms steps; clears
// with a fade time take an entry from the rendered level to what the playing
// cues alone give, then remove it. The render engine merges the active
// entries into the output unless blind mode is on. GUI thread only.
class LightProgrammer : public QObject
{
    Q_OBJECT
public:
    // One running fade of one entry.
    struct ParameterFade
    {
        QString key;
        QString fixtureUuid;   // trimmed
        QString parameterName; // canonical
        QString origin;
        double startValue = 0.0;
        double targetValue = 0.0;
        double currentValue = 0.0;
        qint64 fadeMs = 0;
        qint64 delayMs = 0;
        qint64 startedAtMs = 0;
        bool removeWhenDone = false;
        bool finished = false;
    };

    static constexpr int MaxFadeMs = 999000;
    static constexpr int FadeTickMs = 10;

    explicit LightProgrammer(QObject *parent = nullptr);
    ~LightProgrammer() override;

    // Not owned. Setting the patch resolves nothing again.
    void setPatch(LightPatch *patch);
    LightPatch *patch() const;
    void setSelectionManager(LightSelectionManager *manager);
    LightSelectionManager *selectionManager() const;

    void setBlindMode(bool enabled);
    bool blindMode() const { return m_blindMode; }
    // Clamped to 0 .. 999000; running fades keep their own duration.
    void setFadeMs(int ms);
    int fadeMs() const { return m_fadeMs; }

    // Monotonic milliseconds read by the fades; null restores the process
    // clock. For tests that step time by hand.
    void setFadeClock(std::function<qint64()> nowMs);

    // Trimmed fixture id (case kept), "::", lower-cased canonical name.
    static QString entryKey(const QString &fixtureUuid, const QString &parameterName);
    // Key of the existing entry for the fixture parameter, matched
    // tolerantly; a null text when there is none.
    QString findEntryKey(const QString &fixtureUuid, const QString &parameterName) const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    int activeEntryCount() const;
    bool hasActiveEntries() const { return activeEntryCount() > 0; }
    // Every entry, active or not, in entry order.
    QList<ProgrammerEntry> entries() const;
    // The entries as programmed: a fading entry at the level its fade ends
    // on, one fading out to removal left out. What a saved show keeps.
    QList<ProgrammerEntry> programmedEntries() const;
    bool hasEntry(const QString &fixtureUuid, const QString &parameterName) const;
    // The level of the entry filed under key (an entryKey() text); none
    // when there is no such entry. For callers that look one parameter up
    // often.
    std::optional<double> entryLevel(const QString &key) const;
    // -1.0 when there is no entry.
    double parameterValue(const QString &fixtureUuid, const QString &parameterName) const;
    // A default entry when there is none.
    ProgrammerEntry entry(const QString &fixtureUuid, const QString &parameterName) const;
    QHash<QString, QHash<QString, double>> activeValuesByFixture() const;
    QHash<QString, double> activeValuesForFixture(const QString &fixtureUuid) const;
    QSet<QString> activeFixtureUuids() const;
    // The active entries as a state named "Programmer".
    LightCueState toCueState() const;

    // Writes at once with a fade time below 1 ms, else fades in.
    void setParameter(const QString &fixtureUuid, const QString &parameterName, double value,
                      const QString &origin);
    void setProgrammerParameter(const QString &fixtureUuid, const QString &parameterName, double value);
    void setParameterImmediate(const QString &fixtureUuid, const QString &parameterName, double value,
                               const QString &origin);
    // Uses the timing's fade-in and delay-in; refuses an invalid timing.
    void setParameterWithTiming(const QString &fixtureUuid, const QString &parameterName, double value,
                                const PaletteTiming &timing, const QString &origin);
    // Sets every fixture of the group and stamps the entries with the group.
    void setGroupParameter(const QString &groupUuid, const QString &parameterName, double value,
                           const QString &origin);
    void setEntryActive(const QString &fixtureUuid, const QString &parameterName, bool active);

    // Drops every fade and entry, then stores the given entries as they are.
    void replaceEntries(const QList<ProgrammerEntry> &entries);
    // Stores the active ones of the given entries over the existing ones.
    void mergeEntries(const QList<ProgrammerEntry> &entries);

    // Immediate removals, whatever the fade time.
    void removeEntry(const QString &fixtureUuid, const QString &parameterName);
    void removeFixtureEntries(const QString &fixtureUuid);
    // As removeFixtureEntries() without the final programmerChanged().
    void removeFixtureEntriesSilently(const QString &fixtureUuid);

    // Clears fade out over the fade time when it is 1 ms or more.
    void clearParameter(const QString &fixtureUuid, const QString &parameterName);
    void clearParameterEntry(const QString &fixtureUuid, const QString &parameterName, bool notify);
    void clearParameterForSelection(const QString &parameterName);
    void clearFixture(const QString &fixtureUuid);
    void clearGroup(const QString &groupUuid);
    void clearAll();
    void clearImmediately();
    // Drops the running fades; the entries keep the levels reached.
    void clearFades();
    // Deprecated: does nothing but warn.
    void applyToPatch();

    // Fades. A new fade of an entry replaces its running one.
    void startParameterFade(const QString &fixtureUuid, const QString &parameterName, double targetValue,
                            qint64 fadeMs, qint64 delayMs, bool removeWhenDone, const QString &origin);
    void cancelFade(const QString &key);
    // Runs the fade timer exactly while fades exist.
    void updateFadeTimer();
    // One fade tick, run by the fade timer.
    void advanceFades();

signals:
    void programmerChanged();
    void entryChanged(const Orvalis::Light::ProgrammerEntry &entry);
    void entryRemoved(const QString &fixtureUuid, const QString &parameterName);
    void programmerCleared();
    void blindModeChanged(bool enabled);
    void programmerFadeChanged(int fadeMs);
    void valueChanged(const QString &fixtureUuid, const QString &parameterName, double value);
    void cleared();

private:
    void writeEntryImmediate(const QString &fixtureUuid, const QString &parameterName, double value,
                             const QString &origin);
    // Places the entry in the patch; false (with the entry's error set) on
    // failure.
    bool resolveEntry(ProgrammerEntry &entry) const;
    void storeEntry(const ProgrammerEntry &entry);
    // Keys of the fixture's entries, by the "id::" prefix.
    QStringList fixtureKeys(const QString &fixtureUuid) const;
    // Drops every fade and entry and announces the cleared programmer.
    void dropEverything();
    // Takes the entry out and announces it; false when it was not there.
    bool takeEntry(const QString &key);
    // False when the entry could not be resolved; nothing changed then.
    bool startFade(const QString &fixtureUuid, const QString &parameterName, double targetValue, qint64 fadeMs,
                   qint64 delayMs, bool removeWhenDone, const QString &origin);
    // Fades the entry to the playback level and removes it at the end.
    void fadeOutEntry(const QString &key);
    void ensureFadeTimer();
    qint64 nowMs() const;

    QPointer<LightPatch> m_patch;
    QPointer<LightSelectionManager> m_selectionManager;
    QHash<QString, ProgrammerEntry> m_entries;
    // The last answer of entries() and the table it was sorted from.
    mutable QList<ProgrammerEntry> m_sortedEntries;
    mutable QHash<QString, ProgrammerEntry> m_sortedFrom;
    QHash<QString, ParameterFade> m_fades;
    bool m_blindMode = false;
    int m_fadeMs = 0;
    QPointer<QTimer> m_fadeTimer;
    std::function<qint64()> m_clock;
};

} // namespace Orvalis::Light
