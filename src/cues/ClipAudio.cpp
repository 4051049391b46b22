/*
 * Tags a clip with the audio type; everything else is inherited.
 */
#include "cues/ClipAudio.h"

#include "core/Utility.h"

ClipAudio::ClipAudio(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::Audio);
}

ClipAudio::~ClipAudio() = default;
