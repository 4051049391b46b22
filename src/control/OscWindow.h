#pragma once

#include "core/OrvWidget.h"

class QVBoxLayout;

// An empty framework widget of the OSC area: a form without controls.
class OscWindow : public OrvWidget
{
    Q_OBJECT
public:
    explicit OscWindow(QWidget *parent = nullptr);

public slots:
    void retranslateUi() override;

private:
    QVBoxLayout *m_verticalLayout = nullptr;
};
