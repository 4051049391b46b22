/*
 * Turns the operator's hand moves into curve points on a working copy of a clip. startRecording
 * copies the cell's clip, fills in what it lacks and takes the start time. The registry then
 * passes each hand move to recordPoint, which edits the copy and hands it back to the cell, and
 * stopRecording settles length and loop bounds before a last hand-over. The cell is held by a weak
 * pointer: if it is deleted during a pass, points still gather in the copy but are no longer
 * written back.
 */
#include "automation/AutomationRecorder.h"

#include "automation/AutomationEngine.h"
#include "automation/AutomationRegistry.h"
#include "base/Logging.h"
#include "cues/ClipAutom.h"
#include "tracks/TrackClock.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The order of sortAutomationPoints: by time, a time that is not a number last.
bool earlier(const AutomationPoint &a, const AutomationPoint &b)
{
    // Two NaN times count as equal. A bare < with NaN would break the strict weak ordering that
    // the sorted test and the binary search rely on.
    if (std::isnan(a.timeSec) || std::isnan(b.timeSec))
        return !std::isnan(a.timeSec) && std::isnan(b.timeSec);
    return a.timeSec < b.timeSec;
}

// A sorted curve takes the point in place, after those of equal time; a
// curve that came in unsorted is sorted whole.
void insertSorted(QList<AutomationPoint> &points, const AutomationPoint &point)
{
    if (std::is_sorted(points.cbegin(), points.cend(), earlier)) {
        // With times 1, 2, 3, a new point at 2 goes in at index 2, behind the older one, so points
        // of one instant keep their order of arrival.
        points.insert(std::upper_bound(points.cbegin(), points.cend(), point, earlier) - points.cbegin(), point);
        return;
    }
    points.append(point);
    sortAutomationPoints(points);
}

} // namespace

AutomationRecorder *AutomationRecorder::instance()
{
    static AutomationRecorder *recorder = new AutomationRecorder;
    return recorder;
}

AutomationRecorder::AutomationRecorder(QObject *parent)
    : QObject(parent)
{
    TrackAutomationRecorder::setInstance(this);
}

void AutomationRecorder::setClock(TrackClock *clock)
{
    m_clock = clock;
}

double AutomationRecorder::elapsedSec() const
{
    // The start is -1 until the first recording. stopRecording leaves it set, so m_recording, not
    // this value, tells whether a pass is running.
    if (m_startMs < 0)
        return 0.0;
    const TrackClock *clock = m_clock ? m_clock.data() : TrackClock::system();
    return double(clock->nowMs() - m_startMs) / 1000.0;
}

void AutomationRecorder::startRecording(ClipAutom *cell, const QString &parameterId)
{
    m_boundClip = cell;
    m_clip = cell ? cell->automationClip() : AutomationClip();
    if (!parameterId.isEmpty())
        m_clip.parameterId = parameterId;
    // The map is sorted by key, so this picks the lowest key, not the curve that was recorded
    // first.
    if (m_clip.parameterId.isEmpty() && !m_clip.curvesByOscAddress.isEmpty())
        m_clip.parameterId = m_clip.curvesByOscAddress.firstKey();
    // Points are recorded under current keys: a curve that names its track
    // by its name takes its current key first.
    AutomationRegistry::instance()->useCurrentKeys(m_clip);
    // The negated test also catches a NaN duration, which fails every comparison; <= 0.0 would let
    // it through.
    if (!(m_clip.duration > 0.0))
        m_clip.duration = 5.0;
    if (m_clip.loopCount < 0)
        m_clip.loopCount = 1;
    if (const AutomationRegistry::ParameterPtr parameter =
            AutomationRegistry::instance()->parameter(m_clip.parameterId)) {
        m_clip.parameterName = parameter->name();
        m_clip.ownerName = parameter->ownerLabel();
    }
    if (m_boundClip)
        m_clip.ownerId = m_boundClip->id().toString(QUuid::WithoutBraces);
    // Kept apart from m_boundClip, which turns null when the cell is deleted: stopRecording must
    // still know that the pass began with one.
    m_intoCell = cell != nullptr;
    m_passEnds.clear();
    m_recording = true;
    const TrackClock *clock = m_clock ? m_clock.data() : TrackClock::system();
    m_startMs = clock->nowMs();
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationRecorder] start recording" << m_clip.parameterId;
    emit recordingChanged(true);
}

void AutomationRecorder::stopRecording()
{
    if (!m_recording)
        return;
    // A pass lengthens a cell's clip to cover what it recorded, never
    // shortens it; a clip without a cell is as long as the pass.
    const double length = std::max(elapsedSec(), 0.001);
    m_clip.inPoint = 0.0;
    m_clip.setDuration(m_intoCell ? std::max(m_clip.duration, length) : length);
    // After a 4 s pass, a cell's clip of 10 s stays at 10 s, and an out point of 3 moves to 4. The
    // loop bounds come afterwards because they are checked against the final out point.
    m_clip.outPoint = std::max(m_clip.outPoint, length);
    if (m_clip.loopStart < 0.0 || m_clip.loopStart > m_clip.outPoint)
        m_clip.loopStart = 0.0;
    if (!(m_clip.loopEnd > 0.0) || m_clip.loopEnd > m_clip.outPoint)
        m_clip.loopEnd = m_clip.outPoint;
    if (m_clip.parameterId.isEmpty() && !m_clip.curvesByOscAddress.isEmpty())
        m_clip.parameterId = m_clip.curvesByOscAddress.firstKey();
    if (!m_clip.parameterId.isEmpty())
        m_clip.points = m_clip.curveRef(m_clip.parameterId).points;
    if (m_boundClip)
        m_boundClip->setAutomationClip(m_clip);
    if (lcPerf().isDebugEnabled()) {
        qsizetype points = 0;
        for (const AutomationCurve &curve : std::as_const(m_clip.curvesByOscAddress))
            points += curve.points.size();
        qCDebug(lcPerf) << "[AutomationRecorder] stop recording" << m_clip.parameterId << "duration=" << length
                        << "curves=" << m_clip.curvesByOscAddress.size() << "points=" << points;
    }
    // Receivers still see the recording flag and the bound cell here; both are cleared before
    // recordingChanged(false).
    emit clipUpdated();
    m_recording = false;
    m_boundClip = nullptr;
    emit recordingChanged(false);
}

void AutomationRecorder::recordPoint(QObject *source, double value)
{
    // The engine's own writes move the same controls and would otherwise come back as recorded
    // points.
    if (!m_recording || AutomationEngine::instance()->isApplying())
        return;
    // JSON keeps no NaN or infinity.
    if (!std::isfinite(value))
        return;
    const AutomationRegistry::ParameterPtr parameter = AutomationRegistry::instance()->parameterForTarget(source);
    if (!parameter || parameter->id().isEmpty()) {
        if (lcPerf().isDebugEnabled())
            qCDebug(lcPerf) << "[AutomationRecorder] ignored unregistered manual source" << source << value;
        return;
    }
    const QString id = parameter->id();
    const double t = elapsedSec();
    if (m_clip.duration < t)
        m_clip.setDuration(t);
    if (m_clip.parameterId.isEmpty())
        m_clip.parameterId = id;
    if (m_clip.parameterName.isEmpty())
        m_clip.parameterName = parameter->name();
    AutomationCurve &curve = m_clip.curveRef(id);
    // The pass replaces the curve's earlier points from its first move on;
    // the points it recorded itself all lie at or before its last time.
    const auto last = m_passEnds.constFind(id);
    const bool firstMove = last == m_passEnds.constEnd();
    const double from = firstMove ? t : last.value();
    // Old points at 1, 2, 3, 4: a first move at 2 removes the one at 2; a next move at 3.5 removes
    // the one at 3. The strict > then spares the pass's own point at 2, and the one at 4 stays
    // until the pass gets there.
    curve.points.removeIf([&](const AutomationPoint &p) {
        return (firstMove ? p.timeSec >= from : p.timeSec > from) && p.timeSec <= t;
    });
    // The mark never goes back: at a time before it, the range to remove is empty and no recorded
    // point is lost.
    m_passEnds.insert(id, std::max(from, t));
    AutomationPoint point;
    point.timeSec = t;
    point.value = value;
    insertSorted(curve.points, point);
    if (id == m_clip.parameterId)
        m_clip.points = curve.points;
    if (m_boundClip)
        m_boundClip->setAutomationClip(m_clip);
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationRecorder] point" << id << "t=" << t << "v=" << value;
    emit clipUpdated();
}

void AutomationRecorder::backToAutomation(const QString &parameterKey)
{
    if (!m_boundClip)
        return;
    if (lcPerf().isDebugEnabled())
        qCDebug(lcPerf) << "[AutomationRecorder] back to automation" << parameterKey;
    AutomationEngine::instance()->backToAutomation(parameterKey);
}
