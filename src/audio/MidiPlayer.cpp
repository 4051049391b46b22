/*
 * Logs each transport request in place of performing it. Only play and Rec change state:
 * noteChannel flips the channel and stores the payload's cell there.
 */
#include "audio/MidiPlayer.h"

#include <QDebug>

namespace {
const char kNotImplemented[] = "Fonction not implemented yet.";
}

MidiPlayer::MidiPlayer(QObject *parent)
    : Player(parent)
{
}

QString MidiPlayer::typeKey()
{
    return QStringLiteral("midi");
}

void MidiPlayer::refreshParameter()
{
}

bool MidiPlayer::play(QVariantHash clip, bool withfade)
{
    Q_UNUSED(withfade);
    noteChannel(clip);
    qWarning() << "virtual bool MidiPlayer::play(QVariantHash, bool)" << kNotImplemented << clip;
    return true;
}

void MidiPlayer::Rec(QVariantHash clip)
{
    // Rec shares the alternation with play, so a Rec after a play lands on the other channel and
    // leaves the first one's cell in place.
    noteChannel(clip);
    qWarning() << "virtual void MidiPlayer::Rec(QVariantHash)" << kNotImplemented << clip;
}

void MidiPlayer::stop(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void MidiPlayer::stop(qreal)" << kNotImplemented;
}

void MidiPlayer::stopAll(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void MidiPlayer::stopAll(qreal)" << kNotImplemented;
}

void MidiPlayer::pause(bool pause)
{
    Q_UNUSED(pause);
    qWarning() << "virtual void MidiPlayer::pause(bool)" << kNotImplemented;
}
