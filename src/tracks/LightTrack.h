#pragma once

#include "tracks/Track.h"

// Mixer strip of a light column (type 4, key "light"). Carries the track's
// light master and its merge mode (0 HTP, 1 LTP), which the light render
// engine reads per track index and watches through the change signals.
class LightTrack : public Track
{
    Q_OBJECT
public:
    explicit LightTrack(QWidget *parent = nullptr);

    double lightMaster() const { return m_lightMaster; }
    int mergeMode() const { return m_mergeMode; }
    // Clamped to 0..1 (NaN gives 0); an equal level changes nothing.
    void setLightMaster(double level);
    void setMergeMode(int mode);

    // Stops the automatic fades of the track's clips so that a manual
    // crossfade stroke takes them over.
    virtual void freezeClipsForManualCrossfade();

public slots:
    QString typeKey() const override;
    void setDefaultName() override;

signals:
    void masterChanged(double level);
    void mergeModeChanged(int mode);

private:
    double m_lightMaster = 1.0;
    int m_mergeMode = 0;
};
