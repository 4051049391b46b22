/*
 * Holds the standby row, the active row and the time-caption switch in plain variables, so each
 * table of the process reads and changes the same values.
 */
#include "cues/CueGridState.h"

namespace {
int s_presetRow = 0;
int s_activeRow = 0;
bool s_timeIsVisible = true;
} // namespace

int CueGridState::presetRowIndex() { return s_presetRow; }
void CueGridState::setPresetRow(int row) { s_presetRow = row; }
int CueGridState::activeRow() { return s_activeRow; }
void CueGridState::setActiveRow(int row) { s_activeRow = row; }
bool CueGridState::isTimeVisible() { return s_timeIsVisible; }
void CueGridState::setTimeIsVisible(bool visible) { s_timeIsVisible = visible; }
