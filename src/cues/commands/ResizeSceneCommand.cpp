/*
 * Applies a row height to the cue table and the master table, and folds successive resizes of one
 * row into a single step. The first command keeps its old size; the final size is read back from
 * the header when undo() runs.
 */
#include "cues/commands/ResizeSceneCommand.h"

#include "cues/TableMaster.h"
#include "cues/TableauCue.h"

#include <QHeaderView>

ResizeSceneCommand::ResizeSceneCommand(TableauCue *table, QPointer<TableMaster> tableMaster, int logicalIndex,
                                       int oldSize, int newSize, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_table(table)
    , m_tableMaster(tableMaster)
    , m_logicalIndex(logicalIndex)
    , m_oldSize(oldSize)
    , m_newSize(newSize)
{
}

ResizeSceneCommand::~ResizeSceneCommand() = default;

void ResizeSceneCommand::redo()
{
    resizeTo(m_newSize);
}

void ResizeSceneCommand::undo()
{
    // The size shown now is the last of a merged series: redo restores it.
    if (m_tableMaster)
        m_newSize = m_tableMaster->verticalHeader()->sectionSize(m_logicalIndex);
    else if (m_table)
        m_newSize = m_table->verticalHeader()->sectionSize(m_logicalIndex);
    // Must follow the reading above, or redo() would get the old height back.
    resizeTo(m_oldSize);
}

bool ResizeSceneCommand::mergeWith(const QUndoCommand *other)
{
    const auto *resize = dynamic_cast<const ResizeSceneCommand *>(other);
    // Nothing is copied from the other command: after 30 to 40 and 40 to 55, m_oldSize is still
    // 30, and undo() reads 55 for the next redo(). The cast gives null for another command type.
    return resize && resize->m_logicalIndex == m_logicalIndex;
}

void ResizeSceneCommand::resizeTo(int size)
{
    if (!m_table)
        return;
    QHeaderView *masterHeader = m_tableMaster ? m_tableMaster->verticalHeader() : nullptr;
    // Keeps the master resize below from reaching changeSceneHeight().
    if (masterHeader)
        QObject::disconnect(masterHeader, SIGNAL(sectionResized(int,int,int)), m_table,
                            SLOT(changeSceneHeight(int,int,int)));
    m_table->verticalHeader()->resizeSection(m_logicalIndex, size);
    if (masterHeader) {
        masterHeader->resizeSection(m_logicalIndex, size);
        m_tableMaster->viewport()->update();
        QObject::connect(masterHeader, SIGNAL(sectionResized(int,int,int)), m_table,
                         SLOT(changeSceneHeight(int,int,int)), Qt::UniqueConnection);
    }
}
