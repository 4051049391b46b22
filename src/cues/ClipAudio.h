#pragma once

#include "cues/Clip.h"

// Cell of an audio column: plays an audio file on the column's track.
class ClipAudio : public Clip
{
    Q_OBJECT
public:
    explicit ClipAudio(QWidget *parent = nullptr);
    ~ClipAudio() override;
};
