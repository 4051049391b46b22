#pragma once

#include "core/OrvWidget.h"

class QLabel;

// The MIDI mapping page hosted in the MIDI dock.
class MidiAffectations : public OrvWidget
{
    Q_OBJECT
public:
    explicit MidiAffectations(QWidget *parent = nullptr);

    void retranslateUi() override;

private:
    QLabel *m_titleLabel = nullptr;
};
