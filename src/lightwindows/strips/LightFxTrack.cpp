/*
 * Sets up a light track around a LightfxPlayer parented to it, relays that player's isPlayed
 * signal as the track's own, and builds the track's name from its index.
 */
#include "lightwindows/strips/LightFxTrack.h"

#include "audio/LightfxPlayer.h"
#include "core/controls/LineEdit.h"

LightFxTrack::LightFxTrack(QWidget *parent) : LightTrack(parent)
{
    setType(64);
    LightFxTrack::setDefaultName();
    auto *player = new LightfxPlayer(this);
    setPlayer(player);
    connect(player, &Player::isPlayed, this, &Track::isPlayed);
}

LightFxTrack::~LightFxTrack() = default;

QString LightFxTrack::typeKey() const
{
    return QStringLiteral("lightfx");
}

void LightFxTrack::setDefaultName()
{
    // Index 0 is shown as number 1.
    m_name = tr("LightFx Track") + QLatin1Char(' ') + QString::number(index() + 1);
    setWindowTitle(m_name);
    nameEdit()->setText(m_name);
}
