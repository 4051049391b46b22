#include "audio/AutomPlayer.h"

#include <QDebug>

namespace {
const char kNotImplemented[] = "Fonction not implemented yet.";
}

AutomPlayer::AutomPlayer(QObject *parent)
    : Player(parent)
{
}

QString AutomPlayer::typeKey()
{
    return QStringLiteral("autom");
}

void AutomPlayer::refreshParameter()
{
}

bool AutomPlayer::play(QVariantHash clip, bool withfade)
{
    Q_UNUSED(withfade);
    noteChannel(clip);
    qWarning() << "virtual bool AutomPlayer::play(QVariantHash, bool)" << kNotImplemented << clip;
    return true;
}

void AutomPlayer::Rec(QVariantHash clip)
{
    noteChannel(clip);
    qWarning() << "virtual void AutomPlayer::Rec(QVariantHash)" << kNotImplemented << clip;
}

void AutomPlayer::stop(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void AutomPlayer::stop(qreal)" << kNotImplemented;
}

void AutomPlayer::stopAll(qreal timeout)
{
    Q_UNUSED(timeout);
    qWarning() << "virtual void AutomPlayer::stopAll(qreal)" << kNotImplemented;
}

void AutomPlayer::pause(bool pause)
{
    Q_UNUSED(pause);
    qWarning() << "virtual void AutomPlayer::pause(bool)" << kNotImplemented;
}

void AutomPlayer::setAutomationAmount(double amount)
{
    m_amount = amount > 1.0 ? 1.0 : (amount > 0.0 ? amount : 0.0);
}

void AutomPlayer::setBypass(bool bypass)
{
    m_bypass = bypass;
}
