#pragma once

#include "cues/Clip.h"

// Cell of an OSC column.
class ClipOsc : public Clip
{
    Q_OBJECT
public:
    explicit ClipOsc(QWidget *parent = nullptr);
    ~ClipOsc() override;
};
