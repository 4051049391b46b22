/*
 * Holds what the player kinds share: default answers, the master switch and the A/B channel
 * bookkeeping.
 */
#include "audio/Player.h"

Player::Player(QObject *parent)
    : QObject(parent)
{
}

Player::~Player() = default;

bool Player::meterLevels(float *levels)
{
    Q_UNUSED(levels);
    return false;
}

QString Player::typeKey()
{
    return QStringLiteral("generic");
}

void Player::setMasterOn(bool on)
{
    // An unchanged value emits nothing, so listeners hear real changes only.
    if (masterOn == on)
        return;
    masterOn = on;
    emit masterOnChanged(on);
}

void Player::noteChannel(const QVariantHash &clip)
{
    // The flag starts false, so the first call names channel 1 and the second channel 0.
    channelFlag = !channelFlag;
    if (clip.isEmpty())
        return;
    const int c = channelFlag ? 1 : 0;
    bool ok = false;
    const auto row = clip.constFind(QStringLiteral("row"));
    if (row != clip.constEnd()) {
        // A value that does not convert keeps the cell of the channel's earlier clip.
        const int value = row->toInt(&ok);
        if (ok)
            channelRows[c] = value;
    }
    const auto column = clip.constFind(QStringLiteral("column"));
    if (column != clip.constEnd()) {
        const int value = column->toInt(&ok);
        if (ok)
            channelColumns[c] = value;
    }
}
