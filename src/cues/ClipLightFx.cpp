/*
 * Gives a plain Clip the light-effect type; the rest is inherited.
 */
#include "cues/ClipLightFx.h"

#include "core/Utility.h"

ClipLightFx::ClipLightFx(QWidget *parent)
    : Clip(parent)
{
    setType(Utility::LightFx);
}

ClipLightFx::~ClipLightFx() = default;
