/*
 * Gives a plain Clip the MIDI type; the rest is inherited.
 */
#include "cues/ClipMidi.h"

#include "core/Utility.h"

ClipMidi::ClipMidi(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Midi);
}

ClipMidi::~ClipMidi() = default;
