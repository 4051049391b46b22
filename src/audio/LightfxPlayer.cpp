/*
 * Answers the player operations without producing any output. play and Rec log the payload and
 * move the channel bookkeeping on through noteChannel, while stop, stopAll and pause log a warning
 * and leave that bookkeeping alone.
 */
#include "audio/LightfxPlayer.h"

#include <QDebug>

namespace {
const char kNotImplemented[] = "Fonction not implemented yet.";
}

LightfxPlayer::LightfxPlayer(QObject *parent)
    : Player(parent)
{
}

QString LightfxPlayer::typeKey()
{
    return QStringLiteral("lightfx");
}

void LightfxPlayer::refreshParameter()
{
}

bool LightfxPlayer::play(QVariantHash clip, bool withfade)
{
    Q_UNUSED(withfade);
    // Flips the channel even for an empty payload, which then leaves the stored cells unchanged.
    noteChannel(clip);
    qWarning() << "virtual bool LightfxPlayer::play(QVariantHash, bool)" << kNotImplemented << clip;
    return true;
}

void LightfxPlayer::Rec(QVariantHash clip)
{
    noteChannel(clip);
    qWarning() << "virtual void LightfxPlayer::Rec(QVariantHash)" << kNotImplemented << clip;
}

void LightfxPlayer::stop(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void LightfxPlayer::stop(qreal)" << kNotImplemented;
}

void LightfxPlayer::stopAll(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void LightfxPlayer::stopAll(qreal)" << kNotImplemented;
}

void LightfxPlayer::pause(bool pause)
{
    Q_UNUSED(pause);
    qWarning() << "virtual void LightfxPlayer::pause(bool)" << kNotImplemented;
}
