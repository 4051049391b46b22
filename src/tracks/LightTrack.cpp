/*
 * Keeps a light column's master level and merge mode and signals real changes only, so that
 * repeated equal values cause no extra work in listeners.
 */
#include "tracks/LightTrack.h"

#include "core/LineEdit.h"
#include "core/Logging.h"

#include <cmath>

LightTrack::LightTrack(QWidget *parent) : Track(parent)
{
    setType(4);
    LightTrack::setDefaultName();
    qCDebug(lcLight) << "LightTrack created" << index();
}

void LightTrack::setLightMaster(double level)
{
    // NaN fails both comparisons and so ends as 0.
    const double x = level > 1.0 ? 1.0 : (level > 0.0 ? level : 0.0);
    // Relative comparison, so 0 equals only 0.
    if (std::abs(x - m_lightMaster) * 1e12 <= std::min(std::abs(x), std::abs(m_lightMaster)))
        return;
    // Stored before the signal, so a receiver that calls lightMaster() reads the new level.
    m_lightMaster = x;
    qCDebug(lcLight) << "LightTrack master changed" << index() << x;
    emit masterChanged(x);
}

void LightTrack::setMergeMode(int mode)
{
    // Returns before the signal when nothing changes. Any nonzero mode is logged as LTP.
    if (mode == m_mergeMode)
        return;
    m_mergeMode = mode;
    qCDebug(lcLight) << "LightTrack merge mode changed" << index() << (mode != 0 ? "LTP" : "HTP");
    emit mergeModeChanged(mode);
}

void LightTrack::freezeClipsForManualCrossfade()
{
}

QString LightTrack::typeKey() const
{
    return QStringLiteral("light");
}

void LightTrack::setDefaultName()
{
    m_name = tr("Light Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}
