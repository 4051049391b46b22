#pragma once

// Rows of a cue grid in screen order: every row has a logical index (the
// one stored and passed around) and a visual index (its place on screen).
class CueRowOrder
{
public:
    virtual int rowCount() const = 0;
    // Visual index of a logical row; -1 when the row does not exist.
    virtual int visualRowOf(int logicalRow) const = 0;
    // Logical row shown at a visual index; -1 when nothing is shown there.
    virtual int logicalRowAt(int visualRow) const = 0;

protected:
    ~CueRowOrder() = default;
};
