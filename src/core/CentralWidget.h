#pragma once

#include "core/OrvWidget.h"

// Central widget of the main window's form.
class CentralWidget : public OrvWidget
{
    Q_OBJECT
public:
    explicit CentralWidget(QWidget *parent = nullptr);
    ~CentralWidget() override;
};
