/*
 * Gives a plain Clip the OSC type; the rest is inherited.
 */
#include "cues/ClipOsc.h"

#include "core/Utility.h"

ClipOsc::ClipOsc(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Osc);
}

ClipOsc::~ClipOsc() = default;
