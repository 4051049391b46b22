#pragma once

#include "tracks/Track.h"

// Mixer strip of an automation column (type 32, key "autom"). Its fader is
// the automation amount of its player (full level: curves act unscaled)
// and its ON button the player's bypass.
class AutomTrack : public Track
{
    Q_OBJECT
public:
    explicit AutomTrack(QWidget *parent = nullptr);

public slots:
    QString typeKey() const override;
    void setDefaultName() override;
    void setVolume(double x) override;
    void setOn(bool on) override;
    void onVolumeSliderChanged(qreal v);
};
