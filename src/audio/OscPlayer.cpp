/*
 * Stands in the player interface with bookkeeping and warnings only. play and Rec hand their
 * payload to noteChannel before logging it; the stop and pause operations ignore their argument
 * and change no state.
 */
#include "audio/OscPlayer.h"

#include <QDebug>

namespace {
const char kNotImplemented[] = "Fonction not implemented yet.";
}

OscPlayer::OscPlayer(QObject *parent)
    : Player(parent)
{
}

QString OscPlayer::typeKey()
{
    return QStringLiteral("osc");
}

void OscPlayer::refreshParameter()
{
}

bool OscPlayer::play(QVariantHash clip, bool withfade)
{
    Q_UNUSED(withfade);
    // Two plays in a row fill both channels, so the earlier clip's cell remains readable until the
    // third.
    noteChannel(clip);
    qWarning() << "virtual bool OscPlayer::play(QVariantHash, bool)" << kNotImplemented << clip;
    return true;
}

void OscPlayer::Rec(QVariantHash clip)
{
    noteChannel(clip);
    qWarning() << "virtual void OscPlayer::Rec(QVariantHash)" << kNotImplemented << clip;
}

void OscPlayer::stop(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void OscPlayer::stop(qreal)" << kNotImplemented;
}

void OscPlayer::stopAll(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void OscPlayer::stopAll(qreal)" << kNotImplemented;
}

void OscPlayer::pause(bool pause)
{
    Q_UNUSED(pause);
    qWarning() << "virtual void OscPlayer::pause(bool)" << kNotImplemented;
}
