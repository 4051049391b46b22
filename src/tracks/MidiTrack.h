#pragma once

#include "tracks/Track.h"

// Mixer strip holding a MIDI player (type 8, key "midi").
class MidiTrack : public Track
{
    Q_OBJECT
public:
    explicit MidiTrack(QWidget *parent = nullptr);

public slots:
    QString typeKey() const override;
    void setDefaultName() override;
};
