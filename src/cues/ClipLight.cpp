/*
 * Gives a light cell its default times and turns its cue into JSON and back. Saving inserts the
 * light keys and then lets Clip::save add its own to the same object; loading takes the light
 * keys, fills in the general time keys that are absent and passes the completed object to
 * Clip::load. The playing and paused flags together decide whether pause and resume do anything.
 * The track master goes through the same clamp whether a caller sets it or JSON supplies it.
 */
#include "cues/ClipLight.h"

#include "core/Utility.h"

#include <algorithm>
#include <cmath>

namespace {

// Comparisons with NaN are false, so std::clamp would hand it back unchanged; it is turned into 0
// first. 1.7 gives 1 and -0.2 gives 0.
double clampUnit(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

ClipLight::ClipLight(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Light);
    setIntime(50);
    setOuttime(50);
    setDelayin(0);
    setDelayout(0);
    setFilepath(QStringLiteral("lumiere"));
    setLegendeTime();
}

ClipLight::~ClipLight() = default;

void ClipLight::setTrackMaster(double master)
{
    m_trackMaster = clampUnit(master);
}

void ClipLight::pause()
{
    // A second pause, or one on an idle cell, emits nothing, so listeners hear one paused() for
    // each real change.
    if (!m_lightPlaying || m_lightPaused)
        return;
    m_lightPaused = true;
    emit paused();
    emit stateChanged();
}

void ClipLight::resume()
{
    if (!m_lightPlaying || !m_lightPaused)
        return;
    m_lightPaused = false;
    emit resumed();
    emit stateChanged();
}

void ClipLight::stopFadeTimers()
{
    m_lightFading = false;
}

QString ClipLight::save(QJsonObject &object)
{
    if (!isReadable())
        return QString();
    object.insert(QStringLiteral("lightCue"), m_lightCue);
    object.insert(QStringLiteral("lightCueActive"), m_lightCueActive);
    object.insert(QStringLiteral("lightCueTiming"), m_lightCueTiming);
    object.insert(QStringLiteral("lightCueSource"), m_cueSource == LinkedPalette
                                                        ? QStringLiteral("linkedPalette")
                                                        : QStringLiteral("fixedProgrammer"));
    object.insert(QStringLiteral("linkedPaletteId"), m_linkedPaletteId);
    // The times go under light keys of their own, which load falls back on when the general keys
    // are absent.
    object.insert(QStringLiteral("lightFadeInMs"), intime());
    object.insert(QStringLiteral("lightFadeOutMs"), outtime());
    object.insert(QStringLiteral("lightDelayMs"), delayin());
    // "lightTimeoutMs" carries the delay-out time.
    object.insert(QStringLiteral("lightTimeoutMs"), delayout());
    object.insert(QStringLiteral("lightDelayOutMs"), delayout());
    object.insert(QStringLiteral("lightTrackIndex"), m_trackIndex);
    object.insert(QStringLiteral("lightTrackMaster"), m_trackMaster);
    return Clip::save(object);
}

QString ClipLight::load(const QJsonObject &object)
{
    if (!isReadable())
        return Clip::load(object);
    if (object.isEmpty())
        return QObject::tr("impossible de restaurer le clip lumière") + QStringLiteral("\r\n");

    // A missing key reads as an empty object, so a cue held before is cleared, not kept.
    m_lightCue = object.value(QStringLiteral("lightCue")).toObject();
    m_lightCueActive = object.value(QStringLiteral("lightCueActive")).toObject();
    m_lightCueTiming = object.value(QStringLiteral("lightCueTiming")).toObject();
    // Any other text, or none, selects the fixed programmer.
    m_cueSource = object.value(QStringLiteral("lightCueSource")).toString() == QLatin1String("linkedPalette")
                      ? LinkedPalette
                      : FixedProgrammer;
    m_linkedPaletteId = object.value(QStringLiteral("linkedPaletteId")).toString();
    // Index and master differ from the cue fields: without a number in the object, the present
    // value stays.
    const QJsonValue index = object.value(QStringLiteral("lightTrackIndex"));
    if (index.isDouble())
        m_trackIndex = index.toInt(m_trackIndex);
    const QJsonValue master = object.value(QStringLiteral("lightTrackMaster"));
    if (master.isDouble())
        m_trackMaster = clampUnit(master.toDouble());

    // Older objects carry the times under the light keys only.
    QJsonObject completed = object;
    // Adds a general time key only if the object lacks it, from the number under the light key or
    // else from the clip's present time. An object with only lightFadeInMs 200 gains timein 200;
    // one with neither key gains the current fade-in, 50 on a fresh clip.
    auto complete = [&](const char *key, const char *lightKey, double current) {
        if (completed.contains(QLatin1String(key)))
            return;
        const QJsonValue light = object.value(QLatin1String(lightKey));
        completed.insert(QLatin1String(key), light.isDouble() ? light.toDouble() : current);
    };
    complete("timein", "lightFadeInMs", intime());
    complete("timeout", "lightFadeOutMs", outtime());
    complete("delayin", "lightDelayMs", delayin());
    complete("delayout", "lightTimeoutMs", delayout());
    return Clip::load(completed);
}
