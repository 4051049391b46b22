#pragma once

#include <QString>

// A cell that may be linked to a light palette (a light cue): the cue
// table paints it in the palette's colour. The cue table finds it on the
// clip with dynamic_cast.
class PaletteLinkedClip
{
public:
    // Empty when the cell is not linked to a palette.
    virtual QString linkedPaletteId() const = 0;

protected:
    ~PaletteLinkedClip() = default;
};
