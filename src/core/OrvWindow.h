#pragma once

#include "core/OrvWidget.h"

// Top-level tool window that stays on top of the main window.
// Its factory serves the window's parent, so the base save writes the parent.
class OrvWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit OrvWindow(QWidget *parent = nullptr);
    ~OrvWindow() override;
};
