// The master strip's manual crossfade: the two faders take a GO by hand.

#include "tracks/MasterTrack.h"

#include "base/Logging.h"
#include "core/controls/Slider.h"
#include "light/render/TrackLightEngine.h"
#include "tracks/CrossfadeCueTable.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// Two bits of the routing mask; either one being set counts as light routed. The default mask 198
// is 0xC6, and 0xC6 & 0x44 gives 0x44, so the default routing takes the light in.
constexpr int kLightMask = 0x44;

double clampUnit(double v)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also lands
    // on 0.
    if (!(v > 0))
        return 0.0;
    return std::min(v, 1.0);
}

// Tolerant test, so a fader resting at 0.00005 still counts as back at zero and can rearm the
// strip.
bool atZero(double v)
{
    return v <= MasterTrack::ZeroEpsilon;
}

bool atTop(double v)
{
    return v >= MasterTrack::TopThreshold;
}

// Extra lines written only while ORVALIS_DEBUG_MANUAL_CROSSFADE is set.
bool envTrace()
{
    return qEnvironmentVariableIsSet("ORVALIS_DEBUG_MANUAL_CROSSFADE");
}

bool lightRouted()
{
    return (MasterTrack::crossFadeType() & kLightMask) != 0;
}

QString actionName(ManualCellAction action)
{
    // No default case, so a compiler can warn when an enumerator is added without a name here;
    // values outside the enum fall through to Unknown.
    switch (action) {
    case ManualCellAction::EmptyKeepCurrent:
        return QStringLiteral("EmptyKeepCurrent");
    case ManualCellAction::PlayNewClip:
        return QStringLiteral("PlayNewClip");
    case ManualCellAction::StopTrack:
        return QStringLiteral("StopTrack");
    case ManualCellAction::AlreadyPlayingNoOp:
        return QStringLiteral("AlreadyPlayingNoOp");
    }
    return QStringLiteral("Unknown");
}

QString engineStateName(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("ArmedAtZero");
    case 1:
        return QStringLiteral("RunningUp");
    case 2:
        return QStringLiteral("FinishedAtOne");
    // Any value other than 0, 1 or 2 is named ReturningToZero, not just 3.
    default:
        return QStringLiteral("ReturningToZero");
    }
}

} // namespace

bool MasterTrack::isManualLightCrossfadeRunning()
{
    return s_manualCrossfadeRunning && lightRouted();
}

QString MasterTrack::controlName(int control)
{
    switch (control) {
    case ControlIn:
        return QStringLiteral("In");
    case ControlOut:
        return QStringLiteral("Out");
    case ControlBoth:
        return QStringLiteral("Both");
    default:
        return QStringLiteral("Unknown");
    }
}

// Changes and logs the state number only. The flags that go with a state, such as m_isFading,
// m_waitForRearm and m_goAlreadySent, are left to the caller.
void MasterTrack::setCrossfadeState(int state)
{
    if (m_crossfadeState == state)
        return;
    qCDebug(lcCrossfadeManual) << "[CrossfadeState]" << m_crossfadeState << "->" << state;
    m_crossfadeState = state;
}

// One fader moved: set it (and its linked twin) without signalling, then
// run the decision with both positions.
void MasterTrack::moveCrossFader(bool outFader, qreal value)
{
    const double v = clampUnit(value);
    Slider *moved = outFader ? m_crossOutSlider : m_crossInSlider;
    Slider *other = outFader ? m_crossInSlider : m_crossOutSlider;
    // Read before anything is written: without the link, the decision needs the position where the
    // other fader stands now.
    double otherValue = clampUnit(other->volume());
    {
        // The caller is already handling this move; a signal from setValue could bring the same
        // move in a second time.
        const QSignalBlocker blocker(moved);
        moved->setValue(v);
    }
    // Linked faders share one value and are reported as ControlBoth, so one decision covers the
    // pair instead of one for each fader.
    if (s_crossLink) {
        const QSignalBlocker blocker(other);
        other->setValue(v);
        otherValue = v;
    }
    const int control = s_crossLink ? ControlBoth : (outFader ? ControlOut : ControlIn);
    // applyCrossFade takes In first and Out second whichever fader moved, hence the swapped
    // arguments.
    const bool live = outFader ? applyCrossFade(otherValue, v, control) : applyCrossFade(v, otherValue, control);
    if (live && lightRouted())
        driveLightCrossfade(v, control);
}

void MasterTrack::setCrossFadeIn(qreal value)
{
    moveCrossFader(false, value);
}

void MasterTrack::setCrossFadeOut(qreal value)
{
    moveCrossFader(true, value);
}

// Runs the decision on the faders as they stand, as if both had moved. When the stroke is live,
// the light follows the In position.
void MasterTrack::checkGo()
{
    const double in = m_crossInSlider->volume();
    const double out = m_crossOutSlider->volume();
    if (applyCrossFade(in, out, ControlBoth) && lightRouted())
        driveLightCrossfade(in, ControlBoth);
}

// Decides what a pair of fader positions means. Linked faders at 0.3 start a stroke: one GO goes
// out and the result is true. At 1.0 the stroke ends through enterEmptyReturnMode and the result
// is false. On the way down 0.5 gives false and changes nothing, and at 0 the strip rearms, still
// with false. The next rise can then send a new GO. The blocked states are tested first, because
// each must swallow the move before any progress is stored or signalled.
bool MasterTrack::applyCrossFade(double in, double out, int control)
{
    // The guard is up while goWithoutFade is being emitted. A slot that moves a fader or calls
    // checkGo in that time stops here, before it can alter the stroke being started.
    if (s_decisionGuard) {
        qWarning() << "[GO TRACE] ignore duplicate re-entrant applyCrossFade";
        return false;
    }
    in = clampUnit(in);
    out = clampUnit(out);
    const QString name = controlName(control);
    const bool trace = envTrace();

    // Blocked until both faders are back at zero.
    if (m_emptyTarget) {
        if (atZero(in) && atZero(out)) {
            setCrossfadeState(Armed);
            m_goAlreadySent = false;
            m_emptyTarget = false;
            m_emptyStroke = false;
            if (trace)
                qCDebug(lcCrossfadeManual) << "[ManualCrossfade] NO OP rearmed at zero";
        }
        return false;
    }
    // m_emptyStroke alone, without m_emptyTarget, comes from resetManualCrossfade. The way out is
    // the same: both faders at zero, with this call itself still returning false.
    if (m_emptyStroke) {
        if (atZero(in) && atZero(out)) {
            setCrossfadeState(Armed);
            m_goAlreadySent = false;
            m_emptyStroke = false;
            if (trace)
                qCDebug(lcCrossfadeManual) << "[ManualCrossfade] empty NO OP stroke rearmed at zero";
        }
        return false;
    }

    TrackLightEngine *engine = TrackLightEngine::instance();
    const bool light = lightRouted();
    // Used for the log lines only; it has no part in the decision.
    const int activeFades = engine && light ? engine->activeFadeCount() : 0;
    if (trace)
        qCDebug(lcCrossfadeManual).noquote()
            << "[ManualCrossfadeAudit] control=" << name << "sliderIn=" << in << "sliderOut=" << out
            << "isFading=" << m_isFading << "waitingForRearm=" << m_waitForRearm
            << "manualRunning=" << s_manualCrossfadeRunning;

    // Set by enterEmptyReturnMode. One fader at zero is not enough: with In at 0 and Out at 0.4
    // the strip keeps waiting.
    if (m_waitForRearm) {
        const bool returned = atZero(in) && atZero(out);
        if (trace)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] waiting branch" << "fullyReturned=" << returned;
        if (!returned)
            return false;
        setCrossfadeState(Armed);
        m_waitForRearm = false;
        m_goAlreadySent = false;
        if (engine)
            engine->setManualCrossfadePosition(0.0);
        if (trace)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfade] rearmed at zero";
        return false;
    }

    const bool finished = atTop(in) && atTop(out);
    const bool outControl = control == ControlOut || control == ControlBoth;
    const bool inverted = outControl && atTop(in) && atZero(out);
    // The end depends on which fader moved. With In at 1 and Out at 0, a move of Out (or of both)
    // has arrived, since the faders then stand at opposite ends; a move of In has not, as it needs
    // both at the top.
    const bool reached = outControl ? atTop(in) && (atZero(out) || atTop(out)) : finished;
    qCDebug(lcCrossfadeManual).noquote()
        << "[CrossfadeDecision]" << "control=" << name << "inValue=" << in << "outValue=" << out
        << "isFading=" << m_isFading << "waitForRearm=" << m_waitForRearm << "crossFadeHasFinished=" << finished
        << "outControlAtInverted=" << inverted << "reachedDestination=" << reached;
    if (trace)
        qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] reachedDestination=" << reached
                                   << "crossFadeHasFinished=" << finished
                                   << "outControlAtInvertedDestination=" << inverted
                                   << "endpointEpsilon=" << ZeroEpsilon;

    // A jump from zero straight to the top plays nothing.
    if (!m_isFading && reached) {
        if (trace) {
            qCDebug(lcCrossfadeManual).noquote()
                << "[CrossfadeDecision] entered empty return from idle" << "control=" << name;
            qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] entering empty return from idle";
        }
        enterEmptyReturnMode(light);
        return false;
    }

    m_fadeIn = in;
    m_fadeOut = out;
    // The process-wide copy is updated before any signal goes out, so slots that read the static
    // progress see the same values as the signal carries.
    setManualFadeProgress(in, out);
    if (trace)
        qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] computed masters" << "fadeIn=" << m_fadeIn
                                   << "fadeOut=" << m_fadeOut;

    // One fader off zero is enough to start a stroke.
    const bool started = !atZero(in) || !atZero(out);
    const bool shouldStart = !m_isFading && started;
    if (trace)
        qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] shouldStart=" << shouldStart
                                   << "crossFadeHasStarted=" << started << "activeAutoFadeCount=" << activeFades;

    const bool emitsIn = control == ControlIn || control == ControlBoth;
    const bool emitsOut = control == ControlOut || control == ControlBoth;

    // A stroke under way always leaves through this branch. Pulling the faders back to zero before
    // the end therefore keeps it running, and raising them again sends no second GO.
    if (m_isFading) {
        if (reached) {
            qCDebug(lcCrossfadeManual).noquote()
                << "[CrossfadeDecision] endpoint reached while fading" << "control=" << name << "inValue=" << in
                << "outValue=" << out << "m_manualCrossfadeRunning=" << s_manualCrossfadeRunning;
            if (trace)
                qCDebug(lcCrossfadeManual) << "[ManualCrossfadeAudit] endpointReached while fading";
            // Called before the signals, so slots already find the stroke ended and the progress
            // at 1. It also hands the light its final position, which is why the result is false.
            enterEmptyReturnMode(light);
            // Sends exactly 1.0 whatever the fader reads: 0.99995 counts as the top, and Out may
            // have arrived at 0.
            if (emitsIn)
                emit fadeInChanged(1.0);
            if (emitsOut)
                emit fadeOutChanged(1.0);
            return false;
        }
        if (emitsIn)
            emit fadeInChanged(m_fadeIn);
        if (emitsOut)
            emit fadeOutChanged(m_fadeOut);
        return true;
    }

    if (atZero(in) && atZero(out))
        m_goAlreadySent = false;
    if (!shouldStart)
        return false;

    // Stroke start.
    if (m_crossfadeState == RunningManual) {
        if (trace)
            qCDebug(lcCrossfadeManual).noquote()
                << "[ManualCrossfade] state=" << "RunningManual" << "already active, skip shouldStart";
        return true;
    }
    // Comes before the GO, because a slot of that signal may run resetManualCrossfade, which calls
    // cancelManualLaunch on the same engine.
    if (engine)
        engine->clearLaunchCancelled();
    // State and flags are set before the GO, so its slots already see a manual crossfade running.
    setCrossfadeState(RunningManual);
    m_isFading = true;
    s_manualCrossfadeRunning = true;
    qCDebug(lcCrossfadeManual) << "[RuntimeCrossfadePath] shouldStart=true" << "goAlreadySent=" << m_goAlreadySent
                               << "activeAutoFadeCount=" << activeFades;
    if (trace) {
        qCDebug(lcCrossfadeManual) << "[ManualCrossfadeUI] slider pressed";
        qCDebug(lcCrossfadeManual) << "[ManualCrossfade] activeAutoFadeCount=" << activeFades;
    }

    if (m_goAlreadySent) {
        if (trace)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfade] GO already sent, ignoring repeat";
    } else {
        if (trace)
            qCDebug(lcCrossfadeManual) << "[ManualCrossfade] requesting GO/takeover decision";
        // Stays -1 when there is no cue table or it is not a CrossfadeCueTable. The GO is then
        // still sent, without the check for an empty row; the row itself is only logged.
        int row = -1;
        if (auto *table = dynamic_cast<CrossfadeCueTable *>(s_cueTable.data())) {
            row = table->presetRow();
            const ManualCrossfadeTarget target = table->rowClipIds(row);
            const int columns = target.cells ? int(target.cells->size()) : 0;
            if (trace)
                qCDebug(lcCrossfadeManual) << "[ManualTarget]" << "resolvedRow=" << row
                                           << "hasAnyClip=" << target.hasAnyClip << "columns=" << columns;
            if (target.cells) {
                for (const ManualCellTarget &cell : *target.cells)
                    qCDebug(lcCrossfadeManual).noquote()
                        << "[ManualCell] row=" << cell.row << "column=" << cell.column << "track=" << cell.track
                        << "action=" << actionName(cell.action) << "clip=" << cell.clipId;
            }
            // A row without clips cancels the stroke before the request is counted or sent. Both
            // empty flags then block the strip until the two faders are back at zero.
            if (!target.hasAnyClip) {
                if (trace)
                    qCDebug(lcCrossfadeManual) << "[ManualCrossfade] empty destination: NO OP" << "row=" << row;
                m_emptyTarget = true;
                m_emptyStroke = true;
                m_isFading = false;
                s_manualCrossfadeRunning = false;
                return false;
            }
            // Handed over before goWithoutFade, so the engine holds the target while the GO is
            // carried out.
            if (engine)
                engine->setManualTarget(target);
        }

        ++s_goRequestCounter;
        qCDebug(lcCrossfadeManual) << "[GO TRACE] requestId=" << s_goRequestCounter << "source=ManualCrossfade" << "row=" << row
                << "inValue=" << in << "outValue=" << out;
        // Set before the signal, so that a resetManualCrossfade run by a slot can clear it again
        // and is not overwritten afterwards.
        m_goAlreadySent = true;
        s_decisionGuard = true;
        emit goWithoutFade();
        s_decisionGuard = false;
        // It was false on entry, so true here means that resetManualCrossfade ran during the
        // signal. That call has already cleared the running flags; only the false result remains
        // to be given.
        if (m_emptyStroke) {
            if (trace)
                qCDebug(lcCrossfadeManual) << "[ManualCrossfade] GO cancelled (empty destination), aborting stroke";
            return false;
        }
    }

    // The first position is signalled after the GO, and only for the fader or faders that moved.
    if (emitsIn)
        emit fadeInChanged(m_fadeIn);
    if (emitsOut)
        emit fadeOutChanged(m_fadeOut);
    return true;
}

// Both progress values become 1 wherever the faders stand, and m_waitForRearm makes applyCrossFade
// ignore moves until both are at zero. With tellLightSide false the light engine is left as it is.
void MasterTrack::enterEmptyReturnMode(bool tellLightSide)
{
    setCrossfadeState(EmptyReturn);
    m_fadeIn = 1.0;
    m_fadeOut = 1.0;
    setManualFadeProgress(1.0, 1.0);
    s_manualCrossfadeRunning = false;
    m_goAlreadySent = false;
    m_isFading = false;
    m_waitForRearm = true;
    const bool trace = envTrace();
    TrackLightEngine *engine = TrackLightEngine::instance();
    if (tellLightSide && engine) {
        if (trace)
            qCDebug(lcCrossfadeManual).noquote()
                << "[CrossfadeDecision] enterEmptyReturnMode calling engine"
                << "engineMode=" << (engine->crossfadeMode() == 1 ? "Manual" : "Auto")
                << "engineState=" << engineStateName(engine->crossfadeState());
        // Goes straight to the engine: driveLightCrossfade would refuse, as m_waitForRearm is
        // already set.
        engine->setManualCrossfadePosition(1.0);
        engine->scheduleRender();
    }
    if (trace)
        qCDebug(lcCrossfadeManual) << "[ManualCrossfade] endpoint reached, return is empty" << "fadeIn=" << m_fadeIn
                                   << "fadeOut=" << m_fadeOut;
}

// Static, and works without a strip: the process-wide values and the engine are reset either way.
void MasterTrack::resetManualCrossfade()
{
    MasterTrack *strip = s_instance.data();
    if (strip)
        strip->setCrossfadeState(Armed);
    s_manualCrossfadeRunning = false;
    setManualFadeProgress(0.0, 0.0);
    if (strip) {
        strip->m_goAlreadySent = false;
        strip->m_isFading = false;
        // Marks the stroke still under the faders as dead. Without it, the next move above zero
        // would start a new stroke and send another GO.
        strip->m_emptyStroke = true;
    }
    if (TrackLightEngine *engine = TrackLightEngine::instance())
        engine->cancelManualLaunch();
}

void MasterTrack::driveLightCrossfade(double value, int control)
{
    // Repeats the blocked states of applyCrossFade, since this method is public and can be called
    // without that decision.
    if (m_emptyTarget || m_emptyStroke || m_waitForRearm)
        return;
    value = clampUnit(value);
    if (!lightRouted())
        return;
    TrackLightEngine *engine = TrackLightEngine::instance();
    if (!engine)
        return;
    switch (control) {
    case ControlIn:
        engine->setManualCrossfadeInPosition(value);
        break;
    case ControlOut:
        engine->setManualCrossfadeOutPosition(value);
        break;
    case ControlBoth:
        engine->setManualCrossfadePosition(value);
        break;
    default:
        // An unknown control leaves before scheduleRender, so no render is requested for a
        // position that was not passed on.
        return;
    }
    engine->scheduleRender();
    if (envTrace())
        qCDebug(lcCrossfadeManual) << "[ManualCrossfade] sliderValue=" << value;
}
