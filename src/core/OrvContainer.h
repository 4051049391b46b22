#pragma once

#include "core/OrvWidget.h"

// Base of composite framework widgets (clips, tracks, mixer, sliders).
class OrvContainer : public OrvWidget
{
    Q_OBJECT
public:
    explicit OrvContainer(QWidget *parent = nullptr);
    ~OrvContainer() override;
};
