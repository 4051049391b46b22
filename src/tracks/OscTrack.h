#pragma once

#include "tracks/Track.h"

// Mixer strip holding an OSC player (type 256, key "osc").
class OscTrack : public Track
{
    Q_OBJECT
public:
    explicit OscTrack(QWidget *parent = nullptr);

public slots:
    QString typeKey() const override;
    void setDefaultName() override;
};
