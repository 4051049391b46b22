#pragma once

#include "core/OrvWidget.h"

// Content of the "DMX Sheet" dock; empty for now.
class DmxSheetWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit DmxSheetWidget(QWidget *parent = nullptr);
    ~DmxSheetWidget() override;
};
