/*
 * Plays automation clips by sampling their curves against a clock and writing the results into
 * registered parameters. start() checks a clip, stores it in m_running and writes its first values
 * at once; after that a timer drives tick(), which gathers the weighted contributions of the
 * running clips per parameter and applies one blended value. Moves by hand arrive through
 * handleManualChange() and put a parameter under manual override, which keeps the curves off it
 * until backToAutomation() or a new start. m_applying marks the engine's own writes so that they
 * are not mistaken for such moves. Signal receivers may change m_running, so clips are looked up
 * again after emits.
 */
#include "automation/AutomationEngine.h"

#include "automation/AutomationRegistry.h"
#include "base/Logging.h"
#include "control/AutomationParameter.h"
#include "tracks/TrackClock.h"

#include <QDebug>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// Timer interval in milliseconds, about 50 ticks a second. It sets only how often curves are
// sampled; positions come from the clock, so a late tick does not slow a clip down.
constexpr int TickMs = 20;

// What the running clips add to one parameter during one tick. Numbers are averaged through
// weightedSum and totalWeight, while switches use boolValue and need totalWeight only to settle
// conflicts.
struct ParameterContribution
{
    double weightedSum = 0.0;
    double totalWeight = 0.0;
    bool boolValue = false;
    // Tells a first switch value from a later one, since false is also a legitimate boolValue.
    bool hasBool = false;
    // An entry can be touched and still have no weight, for instance when a switch has not
    // changed; such an entry is not applied.
    bool touched = false;
};

// Rejects values that do not convert to a number as well as NaN and infinities. On failure *out
// keeps its old content, so use it only after a true result.
bool finiteDouble(const QVariant &value, double *out = nullptr)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    if (out)
        *out = d;
    return true;
}

// Dereferences without a check: callers must have ruled out null first.
bool isBool(const AutomationParameter *parameter)
{
    return parameter->kind() == AutomationParameter::BoolValue;
}

// Last write time by rate key; lives until exit.
QHash<QString, qint64> &skipTimes()
{
    static QHash<QString, qint64> times;
    return times;
}

} // namespace

// Created on first use and never deleted; shutdown() ends its work instead. Being a QObject with a
// timer, it lives in the thread that makes the first call.
AutomationEngine *AutomationEngine::instance()
{
    static AutomationEngine *engine = new AutomationEngine;
    return engine;
}

// Only prepares the timer. start() sets it going and tick() stops it once no clip is left.
AutomationEngine::AutomationEngine(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &AutomationEngine::tick);
}

// With no clock set, the system clock is used. Start times in m_running are readings of the clock
// in use at that moment and are not converted here, so a switch during playback shifts the elapsed
// time of running clips.
void AutomationEngine::setClock(TrackClock *clock)
{
    m_clock = clock;
}

TrackClock *AutomationEngine::clock() const
{
    return m_clock ? m_clock.data() : TrackClock::system();
}

qint64 AutomationEngine::nowMs() const
{
    return clock()->nowMs();
}

// A negative playStartMs counts as not started and gives 0.
double AutomationEngine::elapsedSec(const RunningClip &running) const
{
    return running.playStartMs < 0 ? 0.0 : double(nowMs() - running.playStartMs) / 1000.0;
}

// Logs why something was not played, at most about once a second for the same type, parameter and
// reason. The clip key is not part of the rate key, so two clips failing alike share one line.
// After a line at 5000 ms, a repeat at 5999 is dropped and one at 6000 is logged; dropped repeats
// do not extend the silence.
void AutomationEngine::reportSkip(const QString &type, const QString &clipKey, const QString &parameterKey,
                                  const QString &reason)
{
    const QString rateKey = QStringLiteral("automation.skip.%1.%2.%3").arg(type, parameterKey, reason);
    const qint64 now = nowMs();
    auto &times = skipTimes();
    const auto last = times.constFind(rateKey);
    // A clock put back (another clock installed) does not silence a key.
    if (last != times.cend() && now - last.value() <= 999 && now >= last.value())
        return;
    times.insert(rateKey, now);
    // The descriptor is read only for a key the registry contains; otherwise the log shows track
    // -1.
    const int trackIndex = parameterKey.isEmpty() ? -1 : [&]() {
        AutomationRegistry *registry = AutomationRegistry::instance();
        return registry->contains(parameterKey) ? registry->descriptor(parameterKey).trackIndex : -1;
    }();
    qWarning().nospace() << "[Automation] skip type=" << type << " clip=" << clipKey << " track=" << trackIndex
                         << " param=" << (parameterKey.isEmpty() ? QStringLiteral("<none>") : parameterKey)
                         << " reason=" << reason;
}

// Tells whether a curve can write to its parameter, and reports a failure once per key and running
// clip. The key stays in reportedKeys even if the parameter comes back, so a second loss during
// the same run is silent.
bool AutomationEngine::usable(RunningClip &running, const QString &type, const QString &clipKey, const QString &key,
                              AutomationParameter *parameter)
{
    if (parameter && parameter->isAvailable())
        return true;
    if (!running.reportedKeys.contains(key)) {
        running.reportedKeys.insert(key);
        reportSkip(type, clipKey, key,
                   parameter ? QStringLiteral("target-destroyed") : QStringLiteral("missing-parameter"));
    }
    return false;
}

QVariant AutomationEngine::fadeInBlend(const AutomationParameter *parameter, const QVariant &from, const QVariant &to,
                                       double weight)
{
    if (!parameter || !to.isValid())
        return {};
    if (!from.isValid())
        return to;
    // A switch has no halfway state: it keeps its start value until the weight reaches 1.
    if (isBool(parameter))
        return weight >= 1.0 ? to.toBool() : from.toBool();
    // Written so that a NaN weight fails both comparisons and ends up as 0.
    const double w = weight > 1.0 ? 1.0 : (weight > 0.0 ? weight : 0.0);
    double a = 0.0;
    double b = 0.0;
    if (!finiteDouble(from, &a) || !finiteDouble(to, &b))
        return {};
    const double r = a + (b - a) * w;
    // Whole-number kinds are rounded to the nearest step: from 2 to 5 at weight 0.5 is 3.5, which
    // becomes 4.
    if (parameter->kind() == AutomationParameter::IntValue || parameter->kind() == AutomationParameter::EnumValue)
        return int(std::round(r));
    return r;
}

// Works on a copy: keys are brought up to date, the curves are tidied, then each target is
// checked. One usable target is enough for the clip to run; with none, m_running stays as it was.
// A clip already running under the same key is replaced without a clipStopped.
void AutomationEngine::start(const AutomationClip &source, double fadeInSec, const QString &clipKey)
{
    if (m_shutDown)
        return;
    static const QString type = QStringLiteral("start");
    if (m_projectLoading) {
        reportSkip(type, clipKey, source.parameterId, QStringLiteral("project-loading"));
        return;
    }
    if (source.parameterId.isEmpty() && source.curvesByOscAddress.isEmpty() && source.points.isEmpty()) {
        reportSkip(type, clipKey, source.parameterId, QStringLiteral("invalid-clip"));
        return;
    }
    AutomationClip clip = source;
    // A clip that names its tracks by their names runs under their ids, so
    // that a hand on the fader finds it.
    AutomationRegistry::instance()->useCurrentKeys(clip);
    QString key = clipKey.isEmpty() ? clip.parameterId : clipKey;

    // The playing code reads only curvesByOscAddress, so a clip's plain points become the curve of
    // its own parameter, unless that curve already exists.
    if (!clip.parameterId.isEmpty() && !clip.points.isEmpty()
        && !clip.curvesByOscAddress.contains(clip.parameterId))
        clip.curveRef(clip.parameterId).points = clip.points;

    // Removes curves that have no address or no points. erase() returns the next entry, so the
    // iterator advances only in the other branch.
    for (auto it = clip.curvesByOscAddress.begin(); it != clip.curvesByOscAddress.end();) {
        if (it.key().trimmed().isEmpty() || it.value().points.isEmpty()) {
            reportSkip(type, key, it.key(), QStringLiteral("empty-curve"));
            it = clip.curvesByOscAddress.erase(it);
        } else {
            it.value().oscAddress = it.key();
            ++it;
        }
    }
    if (key.isEmpty() && !clip.curvesByOscAddress.isEmpty())
        key = clip.curvesByOscAddress.firstKey();
    if (key.isEmpty() || clip.curvesByOscAddress.isEmpty()) {
        reportSkip(type, key, clip.parameterId, QStringLiteral("no-playable-curve"));
        return;
    }

    RunningClip running;
    // Kept for the final report, because parameterId is about to be overwritten with the running
    // key.
    const QString originalId = clip.parameterId;
    running.clip = clip;
    running.clip.parameterId = key;
    running.fadeInSec = fadeInSec > 0.0 ? fadeInSec : 0.0;
    running.playStartMs = nowMs();

    AutomationRegistry *registry = AutomationRegistry::instance();
    // Elapsed time 0 need not be curve time 0, so the clip itself converts it.
    const double startTime = running.clip.curveTimeAt(0.0);
    int targets = 0;
    for (auto it = running.clip.curvesByOscAddress.cbegin(); it != running.clip.curvesByOscAddress.cend(); ++it) {
        const QString &k = it.key();
        const AutomationRegistry::ParameterPtr parameter = registry->parameter(k);
        if (!parameter) {
            reportSkip(type, key, k, QStringLiteral("missing-parameter"));
            continue;
        }
        if (!parameter->isAvailable()) {
            reportSkip(type, key, k, QStringLiteral("target-destroyed"));
            continue;
        }
        const QVariant current = parameter->currentValue();
        const QVariant curveValue = running.clip.valueAt(k, startTime);
        if (!current.isValid() || !curveValue.isValid()) {
            reportSkip(type, key, k, QStringLiteral("invalid-value"));
            continue;
        }
        if (!isBool(parameter.data()) && (!finiteDouble(current) || !finiteDouble(curveValue))) {
            reportSkip(type, key, k, QStringLiteral("non-numeric-value"));
            continue;
        }
        // The fade-in starts from this value. Targets skipped above get none, so one that becomes
        // available later joins its curve without a fade.
        running.startValues.insert(k, current);
        // A fresh start takes the parameter back from a hand that held it.
        parameter->setManualOverride(false);
        ++targets;
    }
    if (targets == 0) {
        reportSkip(type, key, originalId, QStringLiteral("no-registered-target"));
        return;
    }
    // Counted here because the next line moves the clip out of running.
    const int curveCount = int(running.clip.curvesByOscAddress.size());
    m_running.insert(key, std::move(running));
    if (!m_timer.isActive())
        m_timer.start();
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] start" << key << curveCount << "curves"
                        << "fadeInSec=" << fadeInSec;
    // A receiver may stop the clip right here; applyClipState() then finds no such key and
    // returns.
    emit clipStarted(key);
    emit manualOverrideStateChanged(hasManualOverride());
    // Writes the first values now rather than up to one tick later.
    applyClipState(key, 0.0);
}

// Writes one clip's values for the given elapsed time directly, without blending other clips and
// without regard to amount or bypass. Parameters under manual override are left alone, though
// their positions are still announced.
void AutomationEngine::applyClipState(const QString &clipKey, double elapsed)
{
    static const QString type = QStringLiteral("applyClipState");
    if (m_projectLoading) {
        reportSkip(type, clipKey, clipKey, QStringLiteral("project-loading"));
        return;
    }
    if (m_shutDown || !m_running.contains(clipKey))
        return;
    // Restored at the end instead of cleared, because this can run inside a tick when a receiver
    // starts a clip; clearing it would drop the tick's own guard.
    const bool wasApplying = m_applying;
    m_applying = true;
    AutomationRegistry *registry = AutomationRegistry::instance();
    // Receivers may start or stop clips: look the clip up for every curve.
    const QStringList curveKeys = m_running.value(clipKey).clip.curvesByOscAddress.keys();
    for (const QString &k : curveKeys) {
        auto it = m_running.find(clipKey);
        if (it == m_running.end())
            break;
        const double t = it->clip.curveTimeAt(elapsed);
        emit playbackPositionChanged(clipKey, k, t, elapsed, it->clip.effectiveDuration());
        // The emit may have changed the map, so the iterator from before it must not be used
        // again.
        it = m_running.find(clipKey);
        if (it == m_running.end())
            break;
        RunningClip &running = *it;
        const AutomationRegistry::ParameterPtr parameter = registry->parameter(k);
        // usable() has to come first: it returns false for null, which keeps isManualOverride()
        // from being called on a missing parameter.
        if (!usable(running, type, clipKey, k, parameter.data()) || parameter->isManualOverride())
            continue;
        QVariant v = running.clip.valueAt(k, t);
        if (!isBool(parameter.data()) && !finiteDouble(v)) {
            reportSkip(type, clipKey, k, QStringLiteral("non-numeric-value"));
            continue;
        }
        // A fade-in heads for the curve as it moves, not for its start.
        if (running.fadeInSec > 0.0 && elapsed < running.fadeInSec) {
            v = fadeInBlend(parameter.data(), running.startValues.value(k), v, elapsed / running.fadeInSec);
            if (!v.isValid()) {
                reportSkip(type, clipKey, k, QStringLiteral("invalid-fade-value"));
                continue;
            }
        }
        if (isBool(parameter.data())) {
            // Switches are written only when they change. The value is remembered in the running
            // clip, so the following ticks skip it too.
            const QVariant last = running.lastBoolValues.value(k);
            if (last.isValid() && last.toBool() == v.toBool())
                continue;
            running.lastBoolValues.insert(k, v.toBool());
        }
        parameter->apply(v, true);
    }
    m_applying = wasApplying;
}

// One step of playback in three passes: collect contributions per parameter, apply one value for
// each, then remove the clips whose fade-out is over. Applying after the collecting is what lets
// several clips share a parameter.
void AutomationEngine::tick()
{
    if (m_running.isEmpty()) {
        m_timer.stop();
        return;
    }
    if (m_shutDown || m_projectLoading)
        return;
    m_applying = true;
    AutomationRegistry *registry = AutomationRegistry::instance();
    static const QString type = QStringLiteral("tick");
    const QStringList snapshot = m_running.keys();
    QMap<QString, ParameterContribution> contributions;
    QStringList finished;
    // Read once, so that all clips in this tick are measured at the same instant.
    const qint64 now = nowMs();

    for (const QString &key : snapshot) {
        // The snapshot can be out of date: a receiver called for an earlier clip may have removed
        // this one.
        if (!m_running.contains(key))
            continue;
        double e = 0.0;
        {
            const RunningClip &running = m_running[key];
            e = running.playStartMs < 0 ? 0.0 : double(now - running.playStartMs) / 1000.0;
            // A clip that is fading out is ended by its fade alone; the end of its curve is not
            // checked any more.
            if (running.stopping) {
                if (running.stopStartMs < 0 || double(now - running.stopStartMs) / 1000.0 >= running.fadeOutSec) {
                    finished << key;
                    continue;
                }
            } else if (hasReachedEnd(running.clip, e)) {
                // Removes the clip at once, which leaves the reference running dangling; nothing
                // may read it before the continue.
                stop(key, 0.0);
                continue;
            }
        }
        // Positions first: the receivers may change the running set.
        const AutomationClip clipCopy = m_running.value(key).clip;
        const double t = clipCopy.curveTimeAt(e);
        const double d = clipCopy.effectiveDuration();
        for (auto c = clipCopy.curvesByOscAddress.cbegin(); c != clipCopy.curvesByOscAddress.cend(); ++c)
            emit playbackPositionChanged(key, c.key(), t, e, d);
        auto it = m_running.find(key);
        if (it == m_running.end())
            continue;
        RunningClip &running = *it;
        // Comes after the position signals, so a bypassed or silent clip keeps moving and still
        // reaches its end. The negated test also turns away NaN.
        if (running.bypass || !(running.amount > 0.0))
            continue;
        double w = running.amount;
        if (running.stopping) {
            const double stopSec = running.stopStartMs < 0 ? 0.0 : double(now - running.stopStartMs) / 1000.0;
            // The weight falls in a straight line: with amount 0.8 and a fade of 2 s, after 0.5 s
            // q is 0.25 and w is 0.6. The lower bound keeps the division sound for tiny fades.
            const double q = stopSec / std::max(running.fadeOutSec, 0.001);
            w *= q > 1.0 ? 0.0 : 1.0 - q;
            if (!(w > 0.0))
                continue;
        }
        const bool fadingIn = running.fadeInSec > 0.0 && e < running.fadeInSec;
        for (auto c = running.clip.curvesByOscAddress.cbegin(); c != running.clip.curvesByOscAddress.cend(); ++c) {
            const QString &k = c.key();
            const AutomationRegistry::ParameterPtr parameter = registry->parameter(k);
            if (!usable(running, type, key, k, parameter.data()) || parameter->isManualOverride())
                continue;
            // Creates an empty entry on first use. If the value is then rejected, the entry keeps
            // zero weight and is passed over below.
            ParameterContribution &contribution = contributions[k];
            contribution.touched = true;
            QVariant v = running.clip.valueAt(k, t);
            if (!isBool(parameter.data()) && !finiteDouble(v)) {
                reportSkip(type, key, k, QStringLiteral("non-numeric-value"));
                continue;
            }
            if (fadingIn) {
                v = fadeInBlend(parameter.data(), running.startValues.value(k), v, e / running.fadeInSec);
                if (!v.isValid()) {
                    reportSkip(type, key, k, QStringLiteral("invalid-fade-value"));
                    continue;
                }
            }
            if (isBool(parameter.data())) {
                const bool b = v.toBool();
                const QVariant last = running.lastBoolValues.value(k);
                if (last.isValid() && last.toBool() == b)
                    continue;
                running.lastBoolValues.insert(k, b);
                // The first clip sets the switch; a later one that disagrees wins only if it
                // outweighs all that came before. True at 0.3 followed by false at 0.5 gives
                // false, and a further true at 0.6 loses against the sum of 0.8.
                if (!contribution.hasBool) {
                    contribution.boolValue = b;
                    contribution.hasBool = true;
                } else if (contribution.boolValue != b && w > contribution.totalWeight) {
                    contribution.boolValue = b;
                }
                contribution.totalWeight += w;
            } else {
                contribution.weightedSum += v.toDouble() * w;
                contribution.totalWeight += w;
            }
        }
    }

    // Walks the collected contributions and not m_running, so changes to the running set caused by
    // apply() do not disturb this loop.
    for (auto it = contributions.cbegin(); it != contributions.cend(); ++it) {
        const ParameterContribution &contribution = it.value();
        if (!contribution.touched || !(contribution.totalWeight > 0.0))
            continue;
        const AutomationRegistry::ParameterPtr parameter = registry->parameter(it.key());
        if (!parameter) {
            reportSkip(QStringLiteral("apply"), QString(), it.key(), QStringLiteral("missing-parameter"));
            continue;
        }
        if (!parameter->isAvailable()) {
            reportSkip(QStringLiteral("apply"), QString(), it.key(), QStringLiteral("target-destroyed"));
            continue;
        }
        // A weighted mean: 1.0 at weight 0.6 with 0.0 at weight 0.2 gives 0.6 / 0.8 = 0.75.
        // Weights are therefore relative, and a lone clip yields its own value whatever its
        // weight.
        const QVariant value = isBool(parameter.data())
                                   ? QVariant(contribution.boolValue)
                                   : QVariant(contribution.weightedSum / contribution.totalWeight);
        parameter->apply(value, true);
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationEngine] apply" << it.key() << "value=" << value
                            << "blended weight=" << contribution.totalWeight;
    }
    m_applying = false;

    if (finished.isEmpty())
        return;
    // Removal waits until here so that the receivers of clipStopped run after the tick's writes,
    // with m_applying already cleared.
    for (const QString &key : std::as_const(finished)) {
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationEngine] removing clip" << key;
        m_running.remove(key);
        emit clipStopped(key);
    }
    emit manualOverrideStateChanged(hasManualOverride());
}

// Tells whether the elapsed time x covers the whole run, loops included. The in and out points are
// first forced into the duration, then the loop into that range. A range that ends up empty has
// length 0 and is over at once.
bool AutomationEngine::hasReachedEnd(const AutomationClip &clip, double x)
{
    // Loops without a positive count go on until they are stopped.
    if (clip.loopEnabled && clip.loopCount <= 0)
        return false;
    const double d = std::max(clip.effectiveDuration(), 0.001);
    double in = 0.0;
    double out = d;
    if (clip.inPoint > d) {
        in = out = d;
    } else {
        in = clip.inPoint > 0.0 ? clip.inPoint : 0.0;
        out = clip.outPoint > 0.0 ? std::min(d, clip.outPoint) : d;
        if (!(out > in))
            out = in;
    }
    // Negative and NaN times count as 0.
    if (!(x > 0.0))
        x = 0.0;
    if (clip.loopEnabled) {
        // Unset loop points fall back to the in and out points.
        double s = clip.loopStart > 0.0 ? clip.loopStart : in;
        if (s > out)
            s = out;
        if (!(s > in))
            s = in;
        const double e = clip.loopEnd > 0.0 ? std::min(out, clip.loopEnd) : out;
        if (e > s) {
            // Lead-in, then loopCount + 1 passes, then the tail. With in 1, out 9, a loop from 3
            // to 5 and loopCount 2 that is 2 + 3 * 2 + 4 = 12 s; without the loop it would be 8 s.
            const double length = std::max(s - in, 0.0) + (clip.loopCount + 1) * std::max(e - s, 0.001)
                                  + std::max(out - e, 0.0);
            return x >= length;
        }
    }
    return x >= out - in;
}

// Returns the running key of the first clip found that names the parameter as its own or has a
// curve for it, or an empty string. The key is converted first, so older spellings of it match as
// well.
QString AutomationEngine::findClipFor(const QString &key) const
{
    // Running clips hold current keys.
    const QString parameterKey = AutomationRegistry::instance()->currentKey(key);
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        if (it->clip.parameterId == parameterKey || it->clip.curvesByOscAddress.contains(parameterKey))
            return it.key();
    }
    return {};
}

// Accepts a running key or a parameter's key, the running key taking precedence. With a fade time
// the clip is only marked, and tick() lowers its weight and later emits clipStopped; without one
// it goes at once, even in the middle of a fade.
void AutomationEngine::stop(const QString &key, double fadeOutSec)
{
    if (m_shutDown)
        return;
    if (m_projectLoading) {
        reportSkip(QStringLiteral("stop"), key, key, QStringLiteral("project-loading"));
        return;
    }
    const QString clipKey = m_running.contains(key) ? key : findClipFor(key);
    if (clipKey.isEmpty())
        return;
    if (fadeOutSec > 0.0) {
        RunningClip &running = m_running[clipKey];
        running.stopping = true;
        running.fadeOutSec = fadeOutSec;
        // The fade is timed from this moment, so a repeated call begins it again.
        running.stopStartMs = nowMs();
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationEngine] stop fade" << key << "clipKey=" << clipKey
                            << "fadeOutSec=" << fadeOutSec;
        return;
    }
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] stop" << key << "clipKey=" << clipKey;
    m_running.remove(clipKey);
    emit clipStopped(clipKey);
    emit manualOverrideStateChanged(hasManualOverride());
}

void AutomationEngine::stopAll()
{
    if (m_shutDown) {
        m_running.clear();
        return;
    }
    // Must be asked before clearing, because the answer is derived from the running clips.
    const bool hadOverride = hasManualOverride();
    if (!m_running.isEmpty() && lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] stop all";
    // The map is emptied before the first signal, so receivers see no clip running. The timer is
    // left alone; the next tick finds nothing and stops it.
    const QStringList keys = m_running.keys();
    m_running.clear();
    for (const QString &key : keys)
        emit clipStopped(key);
    if (hadOverride)
        emit manualOverrideStateChanged(false);
}

// Final: the flag is never reset here, and later calls that start, stop or change clips do
// nothing.
void AutomationEngine::shutdown()
{
    if (m_shutDown)
        return;
    // Set before stopAll(), which therefore takes its short branch and drops the clips without
    // emitting clipStopped.
    m_shutDown = true;
    m_timer.stop();
    stopAll();
    disconnect(this, nullptr, this, nullptr);
}

// Entering the loading state ends what is playing. Leaving it does not start those clips again.
void AutomationEngine::setProjectLoading(bool loading)
{
    if (m_projectLoading == loading)
        return;
    if (loading)
        stopAll();
    m_projectLoading = loading;
}

// Computed afresh from the running clips on each call. An override on a parameter that no running
// clip has a curve for does not count.
bool AutomationEngine::hasManualOverride() const
{
    AutomationRegistry *registry = AutomationRegistry::instance();
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        for (auto c = it->clip.curvesByOscAddress.cbegin(); c != it->clip.curvesByOscAddress.cend(); ++c) {
            const AutomationRegistry::ParameterPtr parameter = registry->parameter(c.key());
            if (parameter && parameter->isManualOverride())
                return true;
        }
    }
    return false;
}

// Records a value set by hand and, if a running clip drives the parameter, takes it away from the
// curves. The signal goes out only when the override begins, not for each further step of the same
// movement.
void AutomationEngine::handleManualChange(QObject *source, double value)
{
    // While the engine writes, a control's change report is its own echo; without this test
    // automation would override itself.
    if (m_shutDown || m_applying)
        return;
    const AutomationRegistry::ParameterPtr parameter = AutomationRegistry::instance()->parameterForTarget(source);
    if (!parameter)
        return;
    // Stored even when no clip is running, so that a later start() can fade from the value the
    // user left.
    parameter->setCurrentValue(value);
    if (findClipFor(parameter->id()).isEmpty())
        return;
    if (parameter->isManualOverride())
        return;
    parameter->setManualOverride(true);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] manual override" << parameter->id();
    emit manualOverrideStateChanged(true);
}

// Gives one parameter back to its clip and sets it to the curve's present value at once, without
// fade-in or blending. The next ticks carry on from there.
void AutomationEngine::backToAutomation(const QString &key)
{
    if (m_shutDown)
        return;
    const QString parameterKey = AutomationRegistry::instance()->currentKey(key);
    if (m_projectLoading) {
        reportSkip(QStringLiteral("backToAutomation"), QString(), parameterKey, QStringLiteral("project-loading"));
        return;
    }
    const QString clipKey = findClipFor(parameterKey);
    if (clipKey.isEmpty())
        return;
    if (const AutomationRegistry::ParameterPtr parameter = AutomationRegistry::instance()->parameter(parameterKey)) {
        const RunningClip &running = m_running[clipKey];
        const double v = running.clip.valueAt(parameterKey, running.clip.curveTimeAt(elapsedSec(running)));
        // The setters' own change signals must not come back as a hand move.
        const bool wasApplying = m_applying;
        m_applying = true;
        parameter->setManualOverride(false);
        parameter->setCurrentValue(v);
        parameter->apply(v, true);
        m_applying = wasApplying;
    }
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] back to automation" << parameterKey;
    emit manualOverrideStateChanged(hasManualOverride());
}

// Does the same for all overridden parameters of the running clips, with one signal at the end.
void AutomationEngine::backToAutomationAll()
{
    if (m_shutDown || m_running.isEmpty())
        return;
    m_applying = true;
    AutomationRegistry *registry = AutomationRegistry::instance();
    bool cleared = false;
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        const double t = it->clip.curveTimeAt(elapsedSec(*it));
        for (auto c = it->clip.curvesByOscAddress.cbegin(); c != it->clip.curvesByOscAddress.cend(); ++c) {
            const AutomationRegistry::ParameterPtr parameter = registry->parameter(c.key());
            // Where two clips share a parameter, the first one met clears the override, so the
            // second skips it here; the next tick blends them again.
            if (!parameter || !parameter->isManualOverride())
                continue;
            parameter->setManualOverride(false);
            const double v = it->clip.valueAt(c.key(), t);
            parameter->setCurrentValue(v);
            parameter->apply(v, true);
            cleared = true;
        }
    }
    m_applying = false;
    if (cleared)
        emit manualOverrideStateChanged(hasManualOverride());
}

// Sets the clip's weight in the blend, from the next tick on. The exact running key is needed; a
// parameter's key is not looked up.
void AutomationEngine::setClipAmount(const QString &clipKey, double amount)
{
    if (m_shutDown)
        return;
    auto it = m_running.find(clipKey);
    if (it == m_running.end())
        return;
    // NaN is handled apart because std::clamp would pass it through.
    it->amount = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
}

// A bypassed clip writes nothing in tick(), but its time runs on, so it rejoins at the current
// position.
void AutomationEngine::setClipBypass(const QString &clipKey, bool bypass)
{
    if (m_shutDown)
        return;
    auto it = m_running.find(clipKey);
    if (it != m_running.end())
        it->bypass = bypass;
}

// Returns 0 for an unknown key too, so the result does not tell whether the clip is running.
double AutomationEngine::clipAmount(const QString &clipKey) const
{
    const auto it = m_running.constFind(clipKey);
    return it == m_running.cend() ? 0.0 : it->amount;
}

// Swaps the curves under a running clip. Start time, fades, amount and bypass stay, so playback
// continues at the same elapsed time. The curves must already be in curvesByOscAddress, as
// start()'s conversion of plain points is not repeated here.
void AutomationEngine::updateClipByKey(const QString &clipKey, const AutomationClip &clip)
{
    if (m_shutDown)
        return;
    auto it = m_running.find(clipKey);
    if (it == m_running.end())
        return;
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationEngine] updateClipByKey" << clipKey;
    it->clip = clip;
    // Needed because findClipFor() compares against current keys.
    AutomationRegistry::instance()->useCurrentKeys(it->clip);
}

// Replaces the whole clip, not just one curve, in each running clip that has a curve for the
// parameter. The map's keys are untouched, so the loop's iterator stays valid.
void AutomationEngine::updateClipForParameter(const QString &key, const AutomationClip &clip)
{
    if (m_shutDown)
        return;
    const QString parameterKey = AutomationRegistry::instance()->currentKey(key);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (!it->clip.curvesByOscAddress.contains(parameterKey))
            continue;
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationEngine] updateClipForParameter" << parameterKey << it.key();
        it->clip = clip;
        AutomationRegistry::instance()->useCurrentKeys(it->clip);
    }
}
