#pragma once

#include "lightwindows/strips/LightTrack.h"

// Light-effect strip (type 64, key "lightfx"): a light track whose clips
// play through a light-effect player; its light player stays for the
// track master and the manual crossfade.
class LightFxTrack : public LightTrack
{
    Q_OBJECT
public:
    explicit LightFxTrack(QWidget *parent = nullptr);
    ~LightFxTrack() override;

public slots:
    QString typeKey() const override;
    void setDefaultName() override;
};
