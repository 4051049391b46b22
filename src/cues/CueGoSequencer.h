#pragma once

#include <functional>

class CueRowOrder;

// Preset and active rows of GO and the way GO, go back, next, previous,
// replay and the preset moves walk them in screen order. The rows are the
// process-wide ones of CueGridState; playing a row is left to the caller's
// function, which runs beginRow and, when the row was played, rowPlayed.
class CueGoSequencer
{
public:
    using PlayRow = std::function<void(int row)>;

    CueGoSequencer(const CueRowOrder &order, PlayRow playRow);

    static int presetRow();
    static int activeRow();

    // Re-entrancy guard of a row GO, process-wide: while one RowGuard that
    // entered lives, no other one enters.
    class RowGuard
    {
    public:
        RowGuard();
        ~RowGuard();
        RowGuard(const RowGuard &) = delete;
        RowGuard &operator=(const RowGuard &) = delete;
        bool entered() const { return m_entered; }

    private:
        bool m_entered = false;
    };
    static bool isRowBusy();

    // A row GO starts: the row becomes the preset. True when it is shown.
    bool beginRow(int row);
    // A row was played: it becomes active and the preset moves to the row
    // shown after it, or to the top after the last one.
    void rowPlayed(int row);

    void goBack();
    void goNext();
    void goPrevious();
    void goReplay();
    void presetNext();
    void presetBack();
    // 0 to rowCount (which names no row) become the preset; false otherwise.
    bool setPresetAt(int row);

private:
    void play(int row);

    const CueRowOrder &m_order;
    PlayRow m_playRow;
};
