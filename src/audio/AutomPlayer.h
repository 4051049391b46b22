#pragma once

#include "audio/Player.h"

// Player of the automation track. Holds the track-level automation amount
// (0..1, the weight of the automation output) and its bypass; keeps the
// channel bookkeeping of play and Rec and otherwise only warns that
// playback is not implemented.
class AutomPlayer : public Player
{
    Q_OBJECT
public:
    explicit AutomPlayer(QObject *parent = nullptr);

    QString typeKey() override;
    double automationAmount() const { return m_amount; }
    bool isBypassed() const { return m_bypass; }

public slots:
    void refreshParameter() override;
    bool play(QVariantHash clip, bool withfade = true) override;
    void Rec(QVariantHash clip) override;
    void stop(qreal timeout = -1.0) override;
    void stopAll(qreal timeout = -1.0) override;
    void pause(bool pause = true) override;
    // Clamped to 0..1 (NaN gives 0).
    void setAutomationAmount(double amount);
    void setBypass(bool bypass);

private:
    double m_amount = 1.0;
    bool m_bypass = false;
};
