#pragma once

#include "audio/Player.h"

// Player of the OSC track: keeps the channel bookkeeping of play and Rec
// and otherwise only warns that playback is not implemented.
class OscPlayer : public Player
{
    Q_OBJECT
public:
    explicit OscPlayer(QObject *parent = nullptr);

    QString typeKey() override;

public slots:
    void refreshParameter() override;
    bool play(QVariantHash clip, bool withfade = true) override;
    void Rec(QVariantHash clip) override;
    void stop(qreal timeout = -1.0) override;
    void stopAll(qreal timeout = -1.0) override;
    void pause(bool pause = true) override;
};
