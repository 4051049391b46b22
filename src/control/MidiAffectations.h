#pragma once

#include "core/OrvWidget.h"

// The MIDI mapping page hosted in the MIDI dock.
class MidiAffectations : public OrvWidget
{
    Q_OBJECT
public:
    explicit MidiAffectations(QWidget *parent = nullptr);
};
