#pragma once

#include "core/OrvWidget.h"

// Dock content of the palette pool; a placeholder for now.
class PresetPool : public OrvWidget
{
    Q_OBJECT
public:
    explicit PresetPool(QWidget *parent = nullptr);
    ~PresetPool() override;
};
