#pragma once

#include "cues/Clip.h"

// Cell of a MIDI column.
class ClipMidi : public Clip
{
    Q_OBJECT
public:
    explicit ClipMidi(QWidget *parent = nullptr);
    ~ClipMidi() override;
};
