/*
 * Moves programmer entries from one level to another over time. startFade() stores the entry at
 * its starting level and a fade record under the same key; the timer then calls advanceFades(),
 * which works each level out from the clock and writes it into the entry. Clears take the same
 * path: fadeOutEntry() aims at the playback level and marks the fade to remove its entry at the
 * end. Whether the timer runs depends on m_fades, so code that adds or drops a fade calls
 * updateFadeTimer() afterwards. Listeners may call back into the programmer, so no iterator into
 * either table is used again after a signal.
 */
#include "light/programmer/LightProgrammer.h"

#include "light/model/ParameterType.h"
#include "light/render/LightRenderEngine.h"
#include "light/render/RenderedLightValue.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace Orvalis::Light {

namespace {

// Tolerance for telling the start and target of a fade apart; closer levels settle without fading.
constexpr double kFadeEpsilon = 0.0001;

// One monotonic clock for every fade of the process, started on first read.
qint64 processClockMs()
{
    // The static is initialised once, on the first call. Fades use only differences between
    // readings, so the starting point does not matter.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace

// Running fades keep the start time they read from the former clock, so swap clocks while none is
// running.
void LightProgrammer::setFadeClock(std::function<qint64()> nowMs)
{
    m_clock = std::move(nowMs);
}

qint64 LightProgrammer::nowMs() const
{
    return m_clock ? m_clock() : processClockMs();
}

void LightProgrammer::startParameterFade(const QString &fixtureUuid, const QString &parameterName, double targetValue,
                                         qint64 fadeMs, qint64 delayMs, bool removeWhenDone, const QString &origin)
{
    startFade(fixtureUuid, parameterName, targetValue, fadeMs, delayMs, removeWhenDone, origin);
}

bool LightProgrammer::startFade(const QString &fixtureUuid, const QString &parameterName, double targetValue,
                                qint64 fadeMs, qint64 delayMs, bool removeWhenDone, const QString &origin)
{
    const QString id = fixtureUuid.trimmed();
    const QString name = canonicalParameterName(parameterName);
    const QString key = entryKey(id, name);

    // From what the last render gave the parameter, else the entry's level,
    // else darkness: a parameter the render does not give is at 0 on stage.
    // The level is taken before grand master and blackout: they scale the
    // output, not what is programmed.
    const LightRenderEngine *engine = LightRenderEngine::instance();
    double start = engine->renderedValues().value(id, name);
    // A negative value means that the render does not give the parameter.
    if (start >= 0.0) {
        const double programmed = engine->mergedValues().value(id, name);
        if (programmed >= 0.0)
            start = programmed;
    } else {
        const auto it = m_entries.constFind(key);
        start = (it != m_entries.cend() && it->normalizedValue >= 0.0) ? it->normalizedValue : 0.0;
    }
    start = ProgrammerEntry::clampLevel(start);
    const double target = ProgrammerEntry::clampLevel(targetValue);

    // Starts from a copy of the stored entry, or a default one, so fields not set here survive a
    // new fade.
    auto prepared = [&](double level) {
        ProgrammerEntry e = m_entries.value(key);
        e.fixtureUuid = id;
        e.parameterName = name;
        e.source = QStringLiteral("Programmer");
        e.normalizedValue = level;
        e.active = true;
        e.origin = origin;
        return e;
    };

    if (fuzzyDiffers(start, target, kFadeEpsilon)) {
        // The entry must exist before its fade does, since advanceFades() drops a fade without an
        // entry. Resolving comes first so that a failure leaves both tables as they were.
        ProgrammerEntry e = prepared(start);
        if (!resolveEntry(e)) {
            qWarning() << "[LightProgrammer] resolve failed" << id << name;
            return false;
        }
        storeEntry(e);

        ParameterFade fade;
        fade.key = key;
        fade.fixtureUuid = id;
        fade.parameterName = name;
        fade.origin = origin;
        fade.startValue = start;
        fade.targetValue = target;
        fade.currentValue = start;
        fade.fadeMs = std::max<qint64>(0, fadeMs);
        fade.delayMs = std::max<qint64>(0, delayMs);
        // Both the delay and the fade are measured from this moment.
        fade.startedAtMs = nowMs();
        fade.removeWhenDone = removeWhenDone;
        m_fades.insert(key, fade);

        emit entryChanged(e);
        emit programmerChanged();
        // Comes after the signals and looks at m_fades afresh, so it also holds when a listener
        // has cancelled the fade.
        updateFadeTimer();
        return true;
    }

    // Nothing would move: settle at once.
    cancelFade(key);
    // Already at the level the fade would end on, so the entry goes now. The result is true even
    // when there was no entry, as nothing is left to do.
    if (removeWhenDone) {
        if (takeEntry(key)) {
            emit programmerChanged();
            if (m_entries.isEmpty())
                emit programmerCleared();
        }
        return true;
    }
    ProgrammerEntry e = prepared(target);
    if (!resolveEntry(e)) {
        qWarning() << "[LightProgrammer] resolve failed" << id << name;
        return false;
    }
    storeEntry(e);
    emit entryChanged(e);
    emit programmerChanged();
    return true;
}

void LightProgrammer::fadeOutEntry(const QString &key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return;
    // Copied because startFade() stores into m_entries, which may invalidate the iterator.
    const QString fixtureUuid = it->fixtureUuid;
    const QString parameterName = it->parameterName;
    const double target =
        ProgrammerEntry::clampLevel(LightRenderEngine::instance()->playbackValue(fixtureUuid, parameterName));
    if (startFade(fixtureUuid, parameterName, target, m_fadeMs, 0, true, QStringLiteral("ProgrammerClear")))
        return;
    // An entry that no longer resolves cannot fade; a clear still removes it.
    if (takeEntry(key)) {
        emit programmerChanged();
        if (m_entries.isEmpty())
            emit programmerCleared();
    }
}

// The entry stays at the level it has reached; only its movement ends.
void LightProgrammer::cancelFade(const QString &key)
{
    if (m_fades.remove(key))
        updateFadeTimer();
}

void LightProgrammer::ensureFadeTimer()
{
    if (m_fadeTimer)
        return;
    m_fadeTimer = new QTimer(this);
    // Levels come from elapsed time and not from counting ticks, so a late tick makes a larger
    // step and does not lengthen the fade.
    m_fadeTimer->setTimerType(Qt::PreciseTimer);
    m_fadeTimer->setInterval(FadeTickMs);
    m_fadeTimer->setSingleShot(false);
    connect(m_fadeTimer, &QTimer::timeout, this, &LightProgrammer::advanceFades);
}

void LightProgrammer::updateFadeTimer()
{
    ensureFadeTimer();
    // Starting a QTimer that already runs restarts its interval, so frequent calls would keep
    // pushing the next tick back.
    if (!m_fades.isEmpty() && !m_fadeTimer->isActive())
        m_fadeTimer->start();
    else if (m_fades.isEmpty() && m_fadeTimer->isActive())
        m_fadeTimer->stop();
}

void LightProgrammer::advanceFades()
{
    if (m_fades.isEmpty()) {
        updateFadeTimer();
        return;
    }
    const qint64 now = nowMs();

    // Signals wait until the loop is over, because a listener that starts or cancels a fade would
    // change m_fades under the iterator.
    QList<ProgrammerEntry> changed;
    QStringList done;
    for (auto it = m_fades.begin(); it != m_fades.end(); ++it) {
        ParameterFade &fade = it.value();
        const auto entryIt = m_entries.find(fade.key);
        if (entryIt == m_entries.end()) {
            fade.finished = true;
            done.append(fade.key);
            continue;
        }
        // The entry itself is brought to the target, or removed, in the last pass below.
        if (!fuzzyDiffers(fade.startValue, fade.targetValue, kFadeEpsilon)) {
            fade.currentValue = fade.targetValue;
            fade.finished = true;
            done.append(fade.key);
            continue;
        }
        const qint64 elapsed = std::max<qint64>(0, now - fade.startedAtMs);
        // Progress stays 0 during the delay, so the entry is held at its start level. From 0.2 to
        // 1.0 with a delay of 500 ms and a fade of 2000 ms, 1500 ms elapsed gives (1500 - 500) /
        // 2000 = 0.5 and a level of 0.6. A fade below 1 ms jumps to the end, which also avoids
        // dividing by zero.
        double progress = 0.0;
        if (elapsed >= fade.delayMs) {
            progress = fade.fadeMs < 1
                           ? 1.0
                           : std::clamp(double(elapsed - fade.delayMs) / double(fade.fadeMs), 0.0, 1.0);
        }
        fade.currentValue = fade.startValue + (fade.targetValue - fade.startValue) * progress;
        ProgrammerEntry &stored = entryIt.value();
        stored.setLevel(fade.currentValue);
        stored.updatedAt = QDateTime::currentDateTimeUtc();
        stored.source = QStringLiteral("Programmer");
        changed.append(stored);
        if (progress >= 1.0) {
            fade.finished = true;
            done.append(fade.key);
        }
    }

    for (const ProgrammerEntry &e : std::as_const(changed))
        emit entryChanged(e);

    if (done.isEmpty()) {
        emit programmerChanged();
        updateFadeTimer();
        return;
    }

    bool removed = false;
    for (const QString &key : std::as_const(done)) {
        const auto fadeIt = m_fades.constFind(key);
        // A listener may have replaced the fade meanwhile: that one goes on.
        if (fadeIt == m_fades.cend() || !fadeIt->finished)
            continue;
        // Copied and erased before any signal of this pass, so a fade that a listener then starts
        // under the same key is not taken out with the old one.
        const ParameterFade fade = fadeIt.value();
        m_fades.erase(fadeIt);
        if (fade.removeWhenDone) {
            const auto entryIt = m_entries.constFind(key);
            if (entryIt != m_entries.cend()) {
                const ProgrammerEntry gone = entryIt.value();
                m_entries.erase(entryIt);
                removed = true;
                emit entryRemoved(gone.fixtureUuid, gone.parameterName);
            }
        } else {
            const auto entryIt = m_entries.find(key);
            if (entryIt != m_entries.end()) {
                // Sets the exact target, as the interpolated level can be off by a rounding error.
                entryIt->setLevel(fade.targetValue);
                entryIt->updatedAt = QDateTime::currentDateTimeUtc();
            }
        }
    }
    emit programmerChanged();
    if (removed && m_entries.isEmpty())
        emit programmerCleared();
    updateFadeTimer();
}

} // namespace Orvalis::Light
