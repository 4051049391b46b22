/*
 * Moves the preset and active rows around the playing of a row. The moves look up a neighbour in
 * screen order, store its logical index as the preset and hand that to the caller's function. The
 * rows live in CueGridState, so sequencers of several tables share them, while the row order is
 * held by reference and must outlive the sequencer.
 */
#include "cues/CueGoSequencer.h"

#include "cues/CueGridState.h"
#include "cues/CueRowOrder.h"

namespace {
bool s_goRowBusy = false;
} // namespace

CueGoSequencer::CueGoSequencer(const CueRowOrder &order, PlayRow playRow)
    : m_order(order)
    , m_playRow(std::move(playRow))
{
}

int CueGoSequencer::presetRow()
{
    return CueGridState::presetRowIndex();
}

int CueGoSequencer::activeRow()
{
    return CueGridState::activeRow();
}

CueGoSequencer::RowGuard::RowGuard()
{
    // m_entered records which guard set the flag, so a nested guard that was refused does not
    // clear it when it ends.
    if (s_goRowBusy)
        return;
    s_goRowBusy = true;
    m_entered = true;
}

CueGoSequencer::RowGuard::~RowGuard()
{
    if (m_entered)
        s_goRowBusy = false;
}

bool CueGoSequencer::isRowBusy()
{
    return s_goRowBusy;
}

// The row becomes the preset even when it is not shown and the result is false.
bool CueGoSequencer::beginRow(int row)
{
    CueGridState::setPresetRow(row);
    return m_order.visualRowOf(row) >= 0;
}

// With rows shown in the order 2, 0, 1, playing row 0 presets row 1, and playing row 1, the last
// shown, presets row 2 at the top. A row that is not shown leads to the top as well.
void CueGoSequencer::rowPlayed(int row)
{
    CueGridState::setActiveRow(row);
    const int visual = m_order.visualRowOf(row);
    if (visual >= 0 && visual < m_order.rowCount() - 1)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual + 1));
    else
        CueGridState::setPresetRow(m_order.logicalRowAt(0));
}

void CueGoSequencer::play(int row)
{
    if (m_playRow)
        m_playRow(row);
}

void CueGoSequencer::goBack()
{
    const int visual = m_order.visualRowOf(activeRow());
    if (visual > 0)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual - 1));
    else
        CueGridState::setPresetRow(0);
    // In an empty table the fallback row 0 has no place on screen, and nothing is played.
    if (m_order.visualRowOf(presetRow()) < 0)
        return;
    play(presetRow());
}

void CueGoSequencer::goNext()
{
    const int rows = m_order.rowCount();
    const int visual = m_order.visualRowOf(activeRow());
    if (visual < 0)
        CueGridState::setPresetRow(m_order.logicalRowAt(0));
    else if (visual < rows - 1)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual + 1));
    if (activeRow() == rows - 1)
        CueGridState::setPresetRow(activeRow());

    play(presetRow());

    CueGridState::setActiveRow(presetRow());
    const int active = activeRow();
    if (m_order.visualRowOf(active) != rows - 1) {
        const int next = active + 1;
        CueGridState::setPresetRow(next >= 0 && next < rows ? next : -1);
    }
}

// From screen place 5 this plays place 3, where goBack would play place 4; places 0 and 1 lead to
// the top row. If the active row is not shown, the preset is played as it stands.
void CueGoSequencer::goPrevious()
{
    const int rows = m_order.rowCount();
    const int visual = m_order.visualRowOf(activeRow());
    if (visual >= 2 && visual <= rows - 1)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual - 2));
    else if (visual == 0 || visual == 1)
        CueGridState::setPresetRow(m_order.logicalRowAt(0));

    play(presetRow());

    CueGridState::setActiveRow(presetRow());
    const int next = activeRow() + 1;
    CueGridState::setPresetRow(next >= 0 && next < rows ? next : -1);
}

void CueGoSequencer::goReplay()
{
    play(activeRow());
}

// Stops at the last row shown, where rowPlayed would go round to the top.
void CueGoSequencer::presetNext()
{
    const int visual = m_order.visualRowOf(presetRow());
    if (visual < 0)
        CueGridState::setPresetRow(m_order.logicalRowAt(0));
    else if (visual < m_order.rowCount() - 1)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual + 1));
}

void CueGoSequencer::presetBack()
{
    const int visual = m_order.visualRowOf(presetRow());
    if (visual > 0)
        CueGridState::setPresetRow(m_order.logicalRowAt(visual - 1));
}

bool CueGoSequencer::setPresetAt(int row)
{
    if (row < 0 || row > m_order.rowCount())
        return false;
    CueGridState::setPresetRow(row);
    return true;
}
