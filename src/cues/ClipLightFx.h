#pragma once

#include "cues/Clip.h"

// Cell of a light-effect column.
class ClipLightFx : public Clip
{
    Q_OBJECT
public:
    explicit ClipLightFx(QWidget *parent = nullptr);
    ~ClipLightFx() override;
};
