#pragma once

// Process-wide state of the cue grid, shared by every table: the preset
// (standby) row the next GO plays, the active row GO played last (both
// logical; -1 or past the last row make GO play nothing) and whether new
// clips show their time caption.
class CueGridState
{
public:
    static int presetRowIndex();
    static void setPresetRow(int row);
    static int activeRow();
    static void setActiveRow(int row);
    static bool isTimeVisible();
    static void setTimeIsVisible(bool visible);

private:
    CueGridState() = delete;
};
