/*
 * Looks up a clip by row and column on every call and writes one value into whichever of its four
 * time fields were flagged. redo() records the current times before writing and undo() writes them
 * back, so undo() depends on an earlier redo().
 */
#include "cues/commands/ChangeTimeCommand.h"

#include "cues/Clip.h"
#include "cues/DefaultTable.h"

ChangeTimeCommand::ChangeTimeCommand(DefaultTable *table, int row, int column, double value, bool setIntime,
                                     bool setOuttime, bool setDelayin, bool setDelayout, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_row(row)
    , m_column(column)
    , m_value(value)
    , m_setIntime(setIntime)
    , m_setOuttime(setOuttime)
    , m_setDelayin(setDelayin)
    , m_setDelayout(setDelayout)
{
}

ChangeTimeCommand::~ChangeTimeCommand() = default;

void ChangeTimeCommand::redo()
{
    // Found by cell each time, so a clip deleted and made again there is still reached; an empty
    // cell or a destroyed table makes this a no-op.
    const QPointer<Clip> clip = m_table ? m_table->clipAt(m_row, m_column) : QPointer<Clip>();
    if (!clip)
        return;
    // All four times are read before any write, though undo() restores only the flagged ones.
    m_oldIntime = clip->intime();
    m_oldOuttime = clip->outtime();
    m_oldDelayin = clip->delayin();
    m_oldDelayout = clip->delayout();
    if (m_setIntime)
        clip->setIntime(m_value);
    if (m_setOuttime)
        clip->setOuttime(m_value);
    if (m_setDelayin)
        clip->setDelayin(m_value);
    if (m_setDelayout)
        clip->setDelayout(m_value);
}

void ChangeTimeCommand::undo()
{
    const QPointer<Clip> clip = m_table ? m_table->clipAt(m_row, m_column) : QPointer<Clip>();
    if (!clip)
        return;
    if (m_setIntime)
        clip->setIntime(m_oldIntime);
    if (m_setOuttime)
        clip->setOuttime(m_oldOuttime);
    if (m_setDelayin)
        clip->setDelayin(m_oldDelayin);
    if (m_setDelayout)
        clip->setDelayout(m_oldDelayout);
}
